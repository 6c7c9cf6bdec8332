/*
 * Keeps the pane's activation and caption style in its "Tag" property and, while the pane floats
 * in a top-level window of its own, watches that window's moves so it can be snapped against the
 * main window's frame. Each showing checks which top-level window holds the pane, so docking or
 * undocking between showings moves the filter. The m_snapping flag stops the filter from snapping
 * the move it makes itself.
 */
#include "ui/PaneWindow.h"

#include "base/FilmClass.h"
#include "base/MyUtils.h"
#include "base/PaneTexts.h"
#include "ui/Unit1.h"

#include <QEvent>

TPaneWindow::TPaneWindow(QWidget* parent) : QWidget(parent) {
    // Tag 1 is the deactivated state with gradient captions, which holds until the first focus
    // change.
    setProperty("Tag", 1);
}

void TPaneWindow::FormActivate() {
    setProperty("Tag", GradientCaptionTag(2, !ActiveBase || ActiveBase->UseGradient != 0));
    if (OnRepaintHost)
        OnRepaintHost();
}

void TPaneWindow::FormDeactivate() {
    setProperty("Tag", GradientCaptionTag(1, !ActiveBase || ActiveBase->UseGradient != 0));
}

void TPaneWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    WatchTopLevel();
    emit VisibilityChanged(true);
}

void TPaneWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit VisibilityChanged(false);
}

void TPaneWindow::WatchTopLevel() {
    QWidget* top = window();
    // The same window as before needs no new filter, so repeated showings install it only once.
    if (top == m_topLevel)
        return;
    if (m_topLevel)
        m_topLevel->removeEventFilter(this);
    m_topLevel = top;
    // Docked, the pane lies in the main window and does not snap.
    if (top && top != MainForm)
        top->installEventFilter(this);
    else
        m_topLevel = nullptr;
}

bool TPaneWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_topLevel && event->type() == QEvent::Move && !m_snapping && MainForm &&
        m_topLevel->isWindow()) {
        const QRect frame = m_topLevel->frameGeometry();
        const QPoint snapped = SnapPane(frame, MainForm->frameGeometry());
        if (snapped != frame.topLeft()) {
            // The flag is set around the move so that a Move event arriving during it is not
            // snapped again.
            m_snapping = true;
            m_topLevel->move(snapped);
            m_snapping = false;
        }
    }
    // The base filter does not consume the event, so the window still gets its move.
    return QWidget::eventFilter(watched, event);
}
