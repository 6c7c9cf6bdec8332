#include "ui/controls/DockFrame.h"

#include "ui/controls/DockHandler.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

int DockTag(const QWidget* window) {
    return window ? window->property("Tag").toInt() : 0;
}

// ---------------------------------------------------------------- grabber

TDockGrabber::TDockGrabber(TDockFrame* frame) : QWidget(frame), m_frame(frame) {
    setObjectName(QStringLiteral("DockGrabber"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TDockGrabber::sizeHint() const {
    return {60, fontMetrics().height() + 6};
}

QRect TDockGrabber::CloseRect() const {
    const int side = height() - 6;
    return QRect(width() - side - 3, 3, side, side);
}

void TDockGrabber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QWidget* window = m_frame->Window();
    const int tag = DockTag(window);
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
    const QRect text = rect().adjusted(4, 0, -(CloseRect().width() + 8), 0);
    const QString title = window ? window->windowTitle() : QString();
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    const QRect x = CloseRect().adjusted(2, 2, -2, -2);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void TDockGrabber::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    m_onClose = CloseRect().contains(m_pressPos);
}

void TDockGrabber::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || m_onClose)
        return;
    TDockHandler* handler = m_frame->Handler();
    if (!handler || !m_frame->Window())
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!handler->Dragging()) {
        if ((event->position().toPoint() - m_pressPos).manhattanLength() <
            QApplication::startDragDistance())
            return;
        handler->StartDrag(m_frame->Window(), mapToGlobal(m_pressPos), mapTo(m_frame, m_pressPos));
    }
    handler->DragMove(global);
}

void TDockGrabber::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    TDockHandler* handler = m_frame->Handler();
    if (handler && handler->Dragging()) {
        handler->Drop(event->globalPosition().toPoint());
        return;
    }
    if (m_onClose && CloseRect().contains(event->position().toPoint()) && m_frame->Window())
        m_frame->Window()->close();
}

// ---------------------------------------------------------------- frame

TDockFrame::TDockFrame(QWidget* window, TDockHandler* handler)
    : m_window(window), m_handler(handler), m_grabber(new TDockGrabber(this)) {
    setObjectName(QStringLiteral("DockFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_grabber);
    const bool hidden = window->isHidden();
    window->setParent(this);
    window->setVisible(!hidden);
    layout->addWidget(window, 1);
}

TDockFrame::~TDockFrame() {
    if (m_handler)
        m_handler->FrameGone(this, m_window);
}

void TDockFrame::SetGrabberVisible(bool visible) {
    m_grabber->setVisible(visible);
}
