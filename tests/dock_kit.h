#pragma once
// What a docking test asks of the frames the docking manager made.
#include "ui/controls/DockFrame.h"
#include "ui/controls/PageControlHost.h"

#include <QStringList>
#include <QTabWidget>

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
