/*
 * Draws the program's 16 x 16 state icons and its sort arrows with QPainter. Each image starts
 * from the transparent canvas made by Blank and is painted antialiased; the disc icons share the
 * Disc and Arrow pieces. StateIconImage and SortGlyphImage paint their images on the first request
 * into function-local statics. They return references that stay valid for the rest of the program.
 */
#include "base/gui/FilmArt.h"

#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace {

QImage Blank() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill leaves everything that is not painted clear.
    image.fill(Qt::transparent);
    return image;
}

// The gradient centre at (6, 6) sits up and to the left of the disc centre (8, 8), lighting that
// side; the white 4-pixel hole is drawn last, on top.
void Disc(QPainter& p, QColor tint) {
    QRadialGradient g(QPointF(6, 6), 9);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(0.6, tint.lighter(150));
    g.setColorAt(1, tint);
    p.setPen(QPen(tint.darker(160), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
}

// Draws a triangle in the lower-right quarter, x 9..16 and y 8..16; outward points right and
// inward points left. The pen is switched off so the outline pen set for the disc does not stroke
// it.
void Arrow(QPainter& p, bool outward, QColor color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPolygonF tri;
    if (outward)
        tri << QPointF(9, 8) << QPointF(16, 12) << QPointF(9, 16);
    else
        tri << QPointF(16, 8) << QPointF(9, 12) << QPointF(16, 16);
    p.drawPolygon(tri);
}

QImage Paint(TStateIcon icon) {
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A value with no case here gives the blank transparent image.
    switch (icon) {
    case TStateIcon::DVD: {
        Disc(p, QColor(120, 80, 200));
        QFont f;
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(60, 20, 120));
        // Bold 6-pixel text in the bottom 6 rows, over the lower part of the disc.
        p.drawText(QRectF(0, 10, 16, 6), Qt::AlignCenter, QStringLiteral("DVD"));
        break;
    }
    case TStateIcon::Subtitles: {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(255, 255, 220));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 2, 2);
        QPolygonF tail;
        // The tail hangs below the bubble's lower left and is drawn with the same pen and brush.
        tail << QPointF(4, 11) << QPointF(4, 15) << QPointF(8, 11);
        p.drawPolygon(tail);
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(4, 8.5), QPointF(10, 8.5));
        break;
    }
    case TStateIcon::Eye: {
        QPainterPath lid;
        lid.moveTo(1, 8);
        lid.quadTo(8, 1, 15, 8);
        lid.quadTo(8, 15, 1, 8);
        p.setPen(QPen(QColor(30, 30, 30), 1));
        p.setBrush(Qt::white);
        p.drawPath(lid);
        p.setBrush(QColor(40, 110, 200));
        p.drawEllipse(QRectF(5, 5, 6, 6));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(7, 7, 2, 2));
        break;
    }
    case TStateIcon::New: {
        QPolygonF star;
        // Ten points alternate between radius 7.5 and radius 3.2 every 36 degrees, starting
        // straight up: i = 0 gives (8, 1), and i = 1 gives an inner point 36 degrees to the right.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.2 : 7.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.setPen(QPen(QColor(170, 90, 0), 1));
        p.setBrush(QColor(255, 200, 30));
        p.drawPolygon(star);
        break;
    }
    case TStateIcon::SendDisk:
        Disc(p, QColor(200, 90, 60));
        Arrow(p, true, QColor(200, 30, 30));
        break;
    case TStateIcon::Request: {
        p.setPen(QPen(QColor(20, 90, 20), 1));
        p.setBrush(QColor(120, 210, 120));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont f;
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case TStateIcon::FromMy:
        Disc(p, QColor(60, 140, 200));
        Arrow(p, false, QColor(20, 120, 40));
        break;
    case TStateIcon::BaseDel: {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(190, 195, 200));
        QPolygonF bin;
        bin << QPointF(3.5, 5) << QPointF(12.5, 5) << QPointF(11.5, 15) << QPointF(4.5, 15);
        p.drawPolygon(bin);
        p.drawRect(QRectF(2.5, 3, 11, 2));
        p.drawRect(QRectF(6.5, 1.5, 3, 1.5));
        p.drawLine(QPointF(6.5, 7), QPointF(6.5, 13));
        p.drawLine(QPointF(9.5, 7), QPointF(9.5, 13));
        break;
    }
    }
    // The painter must end before the image is converted and returned.
    p.end();
    // The icons are blended as straight alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage PaintSort(bool ascending) {
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF tri;
    if (ascending)
        tri << QPointF(8, 4) << QPointF(13, 11) << QPointF(3, 11);
    else
        tri << QPointF(3, 5) << QPointF(13, 5) << QPointF(8, 12);
    p.setPen(QPen(QColor(70, 70, 70), 1));
    // Blue for ascending and orange for descending, so the direction shows in colour as well as
    // shape.
    p.setBrush(ascending ? QColor(110, 160, 220) : QColor(220, 140, 90));
    p.drawPolygon(tri);
    // Returned in Blank's premultiplied format, unlike the state icons.
    p.end();
    return image;
}

} // namespace

const QImage& StateIconImage(TStateIcon icon) {
    // The array is filled once, on the first call, with thread-safe static initialisation; later
    // calls only index it.
    static const std::array<QImage, StateIconCount> icons = [] {
        std::array<QImage, StateIconCount> all;
        for (int i = 0; i < StateIconCount; ++i)
            all[size_t(i)] = Paint(TStateIcon(i));
        return all;
    }();
    // icon must lie in 0..StateIconCount-1.
    return icons[size_t(icon)];
}

const QImage& SortGlyphImage(bool ascending) {
    // The first call paints both glyphs, because control passes both static declarations before
    // the return.
    static const QImage up = PaintSort(true);
    static const QImage down = PaintSort(false);
    return ascending ? up : down;
}
