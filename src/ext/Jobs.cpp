/*
 * Draws a fixed picture once, when the widget is built, and keeps it in the widget; each paint
 * only copies that image to the corner. The widget is a frameless tool window that stays on top,
 * so a left press anywhere on its body asks the window system to start moving it, in place of a
 * caption.
 */
#include "ext/Jobs.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

// The window's fixed picture, drawn here: a clock beside a short list.
QImage DrawJobsPicture() {
    // The image size matches setFixedSize in the constructor; with opaque painting, any part of
    // the widget the image does not cover is left unpainted.
    QImage image(128, 43, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 43);
    back.setColorAt(0, QColor(0x3A, 0x5F, 0x9E));
    back.setColorAt(1, QColor(0x14, 0x2A, 0x55));
    p.fillRect(image.rect(), back);
    p.setPen(QPen(QColor(0x9F, 0xB8, 0xE0), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the one-pixel border on pixel centres, so antialiasing draws it
    // sharp instead of spreading it over two rows.
    p.drawRect(QRectF(0.5, 0.5, 127, 42));
    // Clock.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(0x24, 0x44, 0x7A));
    p.drawEllipse(QPointF(22, 21.5), 14, 14);
    p.drawLine(QPointF(22, 21.5), QPointF(22, 12));
    p.drawLine(QPointF(22, 21.5), QPointF(29, 25));
    // Jobs waiting.
    for (int i = 0; i < 3; ++i) {
        // The rows sit at y = 11, 21.5 and 32, and each bar ends 14 pixels sooner: at 118, 104 and
        // 90.
        const qreal y = 11 + i * 10.5;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(0xFF, 0xC0, 0x30) : QColor(0xC8, 0xD6, 0xF0));
        p.drawEllipse(QPointF(46, y), 3, 3);
        p.setPen(QPen(QColor(0xC8, 0xD6, 0xF0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(54, y), QPointF(118 - i * 14, y));
    }
    return image;
}

} // namespace

TJobsForm::TJobsForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(DrawJobsPicture()) {
    setObjectName(QStringLiteral("JobsForm"));
    setFixedSize(128, 43);
    // The picture covers the whole widget, so Qt need not clear the background before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TJobsForm::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, m_picture);
}

void TJobsForm::mousePressEvent(QMouseEvent* event) {
    // The body is the caption: pressing it starts moving the window.
    if (event->button() == Qt::LeftButton)
        if (QWindow* window = windowHandle())
            window->startSystemMove();
    QWidget::mousePressEvent(event);
}
