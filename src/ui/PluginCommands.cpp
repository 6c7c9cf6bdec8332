/*
 * Makes the export, import and planner windows as children of the main window and ties five named
 * commands to them. Each command the main window has is marked as built and then connected, and a
 * name it lacks is skipped. Export and import run modally, and only while a base is active. The
 * planner is not modal: its first showing places it over the main window, and while it is visible
 * a click raises it instead of showing it again.
 */
#include "ui/PluginCommands.h"

#include "base/FilmClass.h"
#include "ext/SetupPlanner.h"
#include "ext/Unit12.h"
#include "ext/Unit14.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QScreen>

TPluginCommands::TPluginCommands(TForm1& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("PluginCommands"));
    m_export = new TExportPluginsForm(&form, &form, &form.Prompts());
    m_import = new TImportPluginsForm(&form, &form, &form.Prompts());
    m_planner = new TPlannerSetupForm(&form, &form.Prompts());
    const struct {
        const char* Name;
        void (TPluginCommands::*Handler)();
    } commands[] = {
        {"ExportButton", &TPluginCommands::ExportMenuItemClick},
        {"ExportMenuItem", &TPluginCommands::ExportMenuItemClick},
        {"ImportButton", &TPluginCommands::ImportMenuItemClick},
        {"ImportMenuItem", &TPluginCommands::ImportMenuItemClick},
        {"PluginsMenuItem", &TPluginCommands::PluginsMenuItemClick},
    };
    for (const auto& c : commands) {
        const QString name = QString::fromLatin1(c.Name);
        // A missing action gets no connection and is not marked as built.
        if (QAction* item = form.Command(name)) {
            form.MarkCommandBuilt(name);
            // The button and the menu item of one command share a handler.
            connect(item, &QAction::triggered, this, c.Handler);
        }
    }
    // The manager needs no base; the other two follow the active base.
    if (QAction* item = form.Command(QStringLiteral("PluginsMenuItem")))
        item->setEnabled(true);
}

TExportPluginsForm* TPluginCommands::ExportPluginsForm() const {
    return m_export;
}

TImportPluginsForm* TPluginCommands::ImportPluginsForm() const {
    return m_import;
}

TPlannerSetupForm* TPluginCommands::PlannerSetupForm() const {
    return m_planner;
}

void TPluginCommands::ExportMenuItemClick() {
    if (ActiveBase && m_export)
        m_export->exec();
}

void TPluginCommands::ImportMenuItemClick() {
    if (ActiveBase && m_import)
        m_import->exec();
}

namespace {

// The frame a window manager adds, as far as it is known before the first
// showing: a title bar and thin borders.
constexpr QMargins FrameAllowance(8, 30, 8, 8);

// Centred on the main window, the whole frame inside the main window's
// screen.
void PlaceOverMainWindow(QWidget& window, const QWidget& main) {
    const QScreen* screen = main.screen();
    // Without a screen the window keeps its current position.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // geometry() covers only the client area, so the allowance widens it to an estimated frame
    // before clamping.
    QRect frame = window.geometry().marginsAdded(FrameAllowance);
    frame.moveCenter(main.frameGeometry().center());
    // The frame is kept inside the screen. For example, with an area from 0 to 1919 and a frame
    // 800 wide, a centred left of -100 becomes 0 and a left of 1500 becomes 1920 - 800 = 1120.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    // move() on a top-level window places the frame's corner, so the clamped frame's corner is
    // passed as it stands.
    window.move(frame.topLeft());
}

} // namespace

void TPluginCommands::PluginsMenuItemClick() {
    if (!m_planner)
        return;
    // A second click while the planner is open brings it forward without moving it.
    if (m_planner->isVisible()) {
        m_planner->raise();
        m_planner->activateWindow();
        return;
    }
    // Later showings keep wherever the user last left the window.
    if (!m_plannerPlaced) {
        PlaceOverMainWindow(*m_planner, m_form);
        m_plannerPlaced = true;
    }
    m_planner->show();
}
