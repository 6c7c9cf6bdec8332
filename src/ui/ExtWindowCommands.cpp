/*
 * Builds the temporary panel, the jobs window and the news window as children of the main window,
 * and connects the menu items that show them. The panel's tick follows the panel's
 * VisibilityChanged signal. The ticks of the two news items follow the news window through
 * FollowNewsWindow, which runs at start, on each menu click, and on each Show or Hide event the
 * filter sees on that window. The dock handler's EndDock signal goes to KeepFloatingPanelOnTop,
 * which puts the panel's floating frame above other windows. The panel is placed floating beside
 * the main window the first time it is shown.
 */
#include "ui/ExtWindowCommands.h"

#include "base/FilmClass.h"
#include "ext/Jobs.h"
#include "ext/TempPanel.h"
#include "ext/WebNews.h"
#include "ui/Unit1.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"

#include <QAction>
#include <QEvent>

TExtWindowCommands::TExtWindowCommands(TForm1& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("ExtWindowCommands"));
    // Tool windows of the main window: they go with it.
    m_tempPanel = new TTempPanelForm(&form);
    m_tempPanel->setWindowFlags(Qt::Tool);
    // With no active base the panel draws its gradient; otherwise the active base's UseGradient
    // decides.
    m_tempPanel->UseGradient = [] { return !ActiveBase || ActiveBase->UseGradient != 0; };
    // When the panel asks its host to repaint, the main window's dock area is updated, if there is
    // one.
    m_tempPanel->OnRepaintHost = [this] {
        if (TDockPanel* area = m_form.DockArea())
            area->update();
    };
    m_jobs = new TJobsForm(&form);
    m_news = new TWEBNewsForm(&form);
    // The news window's Show and Hide events reach eventFilter, so the ticks follow the window
    // however it is opened or closed.
    m_news->installEventFilter(this);
    m_news->OnHideByMenu = [this] {
        if (QAction* item = m_form.Command(QStringLiteral("WebNews")))
            item->setChecked(false);
    };

    if (QAction* item = form.Command(QStringLiteral("mnuTempPanel"))) {
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, &TExtWindowCommands::mnuTempPanelClick);
        // When the panel is hidden by any other means, its own signal clears the tick.
        connect(m_tempPanel, &TTempPanelForm::VisibilityChanged, item, &QAction::setChecked);
    }
    if (QAction* item = form.Command(QStringLiteral("JobsMenuItem"))) {
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, &TExtWindowCommands::JobsMenuItemClick);
    }
    // Both items toggle the same window; an item not found on the menu is skipped.
    for (const char* name : {"UpdatesMenuItem", "WebNews"}) {
        if (QAction* item = form.Command(QString::fromLatin1(name))) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, this, &TExtWindowCommands::WebNewsClick);
        }
    }
    if (TDockHandler* docking = TDockHandler::Instance())
        connect(docking, &TDockHandler::EndDock, this, &TExtWindowCommands::KeepFloatingPanelOnTop);
    // Sets both ticks from the news window's visibility at start.
    FollowNewsWindow();
}

TTempPanelForm* TExtWindowCommands::TempPanelForm() const {
    return m_tempPanel;
}

TJobsForm* TExtWindowCommands::JobsForm() const {
    return m_jobs;
}

TWEBNewsForm* TExtWindowCommands::WEBNewsForm() const {
    return m_news;
}

void TExtWindowCommands::KeepFloatingPanelOnTop(QWidget* window) {
    TDockHandler* docking = TDockHandler::Instance();
    // Acts only on the temporary panel, and only while it floats after a dock ends.
    if (!docking || !m_tempPanel || window != m_tempPanel || !docking->IsFloating(window))
        return;
    TDockFrame* frame = docking->FrameOf(window);
    // A frame that already has the hint returns here, so the flag is set once per frame.
    if (!frame || (frame->windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Changing a widget's window flags hides it in Qt, so its visibility is saved before the
    // change and restored after it.
    const bool visible = frame->isVisible();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    frame->setVisible(visible);
}

void TExtWindowCommands::mnuTempPanelClick(bool checked) {
    if (!m_tempPanel)
        return;
    // m_panelPlaced makes the floating placement happen only on the first tick; later ticks only
    // show or hide the panel wherever it is.
    if (checked && !m_panelPlaced) {
        // First shown floating beside the main window; from there it is
        // dragged into the docking area like the other tool windows.
        m_panelPlaced = true;
        if (TDockHandler* docking = TDockHandler::Instance())
            docking->FloatWindow(m_tempPanel, m_form.geometry().topRight() + QPoint(8, 0));
    }
    m_tempPanel->setVisible(checked);
}

void TExtWindowCommands::JobsMenuItemClick() {
    if (!m_jobs)
        return;
    m_jobs->show();
    m_jobs->raise();
}

void TExtWindowCommands::WebNewsClick() {
    if (!m_news)
        return;
    // Toggles the window. The call after it updates the ticks at once, without waiting for the
    // Show or Hide event.
    m_news->setVisible(!m_news->isVisible());
    FollowNewsWindow();
}

void TExtWindowCommands::FollowNewsWindow() {
    const bool visible = m_news && m_news->isVisible();
    for (const char* name : {"UpdatesMenuItem", "WebNews"})
        if (QAction* item = m_form.Command(QString::fromLatin1(name)))
            item->setChecked(visible);
}

bool TExtWindowCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_news && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        FollowNewsWindow();
    // The event is never consumed; the filter only watches it.
    return QObject::eventFilter(watched, event);
}
