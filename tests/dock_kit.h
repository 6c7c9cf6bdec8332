#pragma once
// What a docking test asks of the frames the docking manager made.
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/PageControlHost.h"

#include <QStringList>
#include <QTabWidget>
#include <memory>

// The frames below Root that show but hold nothing to see: a closed or gone
// window, or a group whose page shown is closed or gone. Each is named by
// its window's name, "?" when the window is gone.
inline QStringList EmptyDockFrames(const QWidget& root) {
    QStringList out;
    for (const TDockFrame* frame : root.findChildren<TDockFrame*>()) {
        if (!frame->isVisible())
            continue;
        const QWidget* window = frame->Window();
        if (const auto* host = qobject_cast<const TPageControlHost*>(window)) {
            const int shown = host->PageControl()->currentIndex();
            window = host->PageControl()->isTabVisible(shown) ? host->PageWindow(shown) : nullptr;
        }
        if (!window || !window->isVisible())
            out << (frame->Window() ? frame->Window()->objectName() : QStringLiteral("?"));
    }
    return out;
}

// A window of the main window's for the manager to dock: named and titled,
// 200 x 150, shown.
inline QWidget* NewDockWindow(QWidget* main, const QString& name) {
    auto* w = new QWidget(main, Qt::Window);
    w->setObjectName(name);
    w->setWindowTitle(name);
    w->resize(200, 150);
    w->show();
    return w;
}

// A main window 500 x 300 whose left 400 x 300 is the docking area.
struct TDockArea {
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    TDockPanel* panel = nullptr;
    TDockHandler* handler = nullptr;

    TDockArea() {
        main->resize(500, 300);
        panel = new TDockPanel(main.get());
        panel->setGeometry(0, 0, 400, 300);
        handler = DockHandler(main.get());
        main->show();
    }
};
