/*
 * Provides the pieces of pane windows that dock and float. TDockFrame wraps a pane window under a
 * TDockGrabber caption bar. Drag handles, meaning the grabber or any widget passed to
 * MakeDockHandle, turn mouse drags into calls on the TDockHandler instance. A TDockDragTracker
 * remembers the press point: a move beyond the start-drag distance starts a drag, using the press
 * offset from the frame's corner, later moves follow the pointer, and the release drops the pane.
 * The caption takes its colours from the window's Tag property, and the frame reports its own
 * destruction to the handler.
 */
#include "ui/controls/DockFrame.h"

#include "ui/controls/DockHandler.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

// Reads the Tag property; a missing window, or a missing property, gives 0.
int DockTag(const QWidget* window) {
    return window ? window->property("Tag").toInt() : 0;
}

// ---------------------------------------------------------------- grabber

TDockGrabber::TDockGrabber(TDockFrame* frame) : QWidget(frame), m_frame(frame) {
    setObjectName(QStringLiteral("DockGrabber"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TDockGrabber::sizeHint() const {
    // The height is one text line plus 6 pixels; the width follows the layout.
    return {60, fontMetrics().height() + 6};
}

QRect TDockGrabber::CloseRect() const {
    // A square close box inset 3 pixels from the top, bottom and right; for example, a 20-pixel
    // caption gives a 14 x 14 box at x = width - 17.
    const int side = height() - 6;
    return QRect(width() - side - 3, 3, side, side);
}

void TDockGrabber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QWidget* window = m_frame->Window();
    const int tag = DockTag(window);
    // Tags 2 and 4 draw in the active highlight colour, and tags 1 and 2 fade into the window
    // colour; any other tag, 0 and 3 included, gives a plain inactive caption.
    const bool active = tag == 2 || tag == 4;
    const bool gradient = tag == 1 || tag == 2;
    const QPalette& pal = palette();
    const QColor start = active ? pal.color(QPalette::Active, QPalette::Highlight)
                                : pal.color(QPalette::Inactive, QPalette::Dark);
    if (gradient) {
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, start);
        fill.setColorAt(1, pal.color(QPalette::Window));
        p.fillRect(rect(), fill);
    } else {
        p.fillRect(rect(), start);
    }
    p.setPen(active ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
    // The title area stops 8 pixels short of the close box, and a title that is too long is cut
    // with an ellipsis.
    const QRect text = rect().adjusted(4, 0, -(CloseRect().width() + 8), 0);
    const QString title = window ? window->windowTitle() : QString();
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    // The close box is a small button of its own: whatever the caption's
    // colours (a gradient ends in the window colour), its cross shows.
    const QRect box = CloseRect();
    p.fillRect(box, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(QPen(pal.color(QPalette::ButtonText), 1.5));
    // The cross is inset 3 pixels inside the box.
    const QRect x = box.adjusted(3, 3, -3, -3);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void TDockGrabber::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint local = event->position().toPoint();
    // A press on the close box is remembered and never starts a drag.
    m_onClose = CloseRect().contains(local);
    if (!m_onClose)
        m_tracker.Press(local);
}

void TDockGrabber::mouseMoveEvent(QMouseEvent* event) {
    // The tracker ignores moves until a press has been recorded, so hovering alone does nothing.
    m_tracker.Move(this, m_frame->Window(), event->position().toPoint(),
                   event->globalPosition().toPoint());
}

void TDockGrabber::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A release that ends a drag does not also count as a click on the close box.
    if (m_tracker.Release(event->globalPosition().toPoint()))
        return;
    // The window closes only when both the press and the release fall on the close box.
    if (m_onClose && CloseRect().contains(event->position().toPoint()) && m_frame->Window())
        m_frame->Window()->close();
    m_onClose = false;
}

// ---------------------------------------------------------------- drag handles

bool TDockDragTracker::Move(QWidget* handle, QWidget* window, const QPoint& local,
                            const QPoint& global) {
    // Without a press, a handler or a window nothing moves, and returning false lets the event
    // pass on.
    TDockHandler* handler = TDockHandler::Instance();
    if (!m_pressed || !handler || !window)
        return false;
    if (!handler->Dragging()) {
        // Moves shorter than the platform's drag distance are ignored, so a plain click stays a
        // click.
        if ((local - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return false;
        // The grab offset is measured from the window's frame when the handler has one, and from
        // the window itself otherwise.
        const QWidget* frame = handler->FrameOf(window);
        const QPoint pressGlobal = handle->mapToGlobal(m_pressPos);
        handler->StartDrag(window, pressGlobal,
                           pressGlobal - (frame ? frame : window)->mapToGlobal(QPoint(0, 0)));
    }
    // Every move from the start of the drag on, including the move that started it, goes to
    // DragMove.
    handler->DragMove(global);
    return true;
}

bool TDockDragTracker::Release(const QPoint& global) {
    // The press flag is cleared on every release, so a later move cannot resume a finished drag.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    TDockHandler* handler = TDockHandler::Instance();
    if (!wasPressed || !handler || !handler->Dragging())
        return false;
    handler->Drop(global);
    return true;
}

namespace {

class TDockHandleFilter : public QObject {
public:
    // Parented to the handle, so it is deleted with the handle; the window is held through
    // QPointer.
    TDockHandleFilter(QWidget* handle, QWidget* window) : QObject(handle), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* handle = qobject_cast<QWidget*>(watched);
        if (!handle)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_tracker.Press(mouse->position().toPoint());
            // Presses pass on, so the handle still receives them.
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A move is consumed only once the tracker is driving a drag; before that, moves reach
            // the handle.
            return m_tracker.Move(handle, m_window, mouse->position().toPoint(),
                                  mouse->globalPosition().toPoint());
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release is consumed only when it drops a drag.
            return mouse->button() == Qt::LeftButton &&
                   m_tracker.Release(mouse->globalPosition().toPoint());
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_window;
    TDockDragTracker m_tracker;
};

} // namespace

void MakeDockHandle(QWidget* handle, QWidget* window) {
    handle->installEventFilter(new TDockHandleFilter(handle, window)); // owned by the handle
}

// ---------------------------------------------------------------- frame

TDockFrame::TDockFrame(QWidget* window, TDockHandler* handler)
    : m_window(window), m_handler(handler), m_grabber(new TDockGrabber(this)) {
    setObjectName(QStringLiteral("DockFrame"));
    // The frame starts with the window's title.
    setWindowTitle(window->windowTitle());
    // The frame takes its layout once the layout is filled: a layout made on
    // the frame names itself the frame's layout before its own making can
    // fail, and the frame's destruction then frees it a second time.
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grabber);
    // Reparenting hides a widget, so the window's visibility is saved first and restored after the
    // move.
    const bool hidden = window->isHidden();
    window->setParent(this);
    window->setVisible(!hidden);
    // Stretch 1 gives the window all of the height beyond the grabber.
    layout->addWidget(window, 1);
    setLayout(layout.release()); // the frame's from here on, whatever fails
}

TDockFrame::~TDockFrame() {
    // Tells the handler that this frame, and the window it held, are going.
    if (m_handler)
        m_handler->FrameGone(this, m_window);
}

void TDockFrame::SetGrabberVisible(bool visible) {
    // A window marked with the DockOwnCaption property never shows the grabber, whatever is asked.
    m_grabber->setVisible(visible && !(m_window && m_window->property("DockOwnCaption").toBool()));
}

void TDockFrame::ShareActions(const QList<QAction*>& actions) {
    // Actions shared before are removed first; the QPointer list skips any action deleted since.
    for (const QPointer<QAction>& action : std::as_const(m_shared))
        if (action)
            removeAction(action);
    m_shared.clear();
    // Only a top-level frame keeps shared actions; a frame inside another widget ends with none.
    if (!isWindow())
        return;
    for (QAction* action : actions) {
        addAction(action);
        m_shared.append(action);
    }
}

bool TDockFrame::event(QEvent* event) {
    // When the frame is placed inside another widget, its shared actions are dropped.
    if (event->type() == QEvent::ParentChange && !isWindow())
        ShareActions({});
    return QWidget::event(event);
}

void TDockFrame::closeEvent(QCloseEvent* event) {
    // A frame without its window or its handler simply closes.
    if (!m_window || !m_handler) {
        event->accept();
        return;
    }
    // The frame follows its window: it hides when the window closes, and
    // stays when the window refuses or a group has pages left to show.
    m_window->close();
    // The frame's own close is accepted only if closing the window has already hidden the frame.
    event->setAccepted(isHidden());
}
