/*
 * Finds the TMyForm around a focus widget by walking up its parents. Failing that, if the focus
 * widget's top-level window is a TDockFrame, it returns the form that frame shows, using the
 * current page when the frame hosts a page control.
 */
#include "ui/BaseWindowFocus.h"

#include "base/gui/MyForm.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/PageControlHost.h"

TMyForm* BaseWindowOfFocus(QWidget* focus) {
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TMyForm*>(w))
            return form;
    const auto* frame = focus ? qobject_cast<const TDockFrame*>(focus->window()) : nullptr;
    if (!frame)
        return nullptr;
    QWidget* shown = frame->Window();
    if (const auto* host = qobject_cast<const TPageControlHost*>(shown))
        shown = host->PageWindow(host->PageControl()->currentIndex());
    return qobject_cast<TMyForm*>(shown);
}
