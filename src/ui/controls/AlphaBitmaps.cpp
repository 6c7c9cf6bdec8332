/*
 * Implements the pixel routines for the toolbar buttons: straight-alpha blending of a 32-bit
 * picture onto a 24-bit one, a grey copy of a 32-bit picture, and creating and filling of buffers.
 * The 24-bit routines work on raw scan-line bytes. They find the byte positions of blue, green and
 * red through ChannelsOf24, so the same loops handle both byte orders. Given a picture in any
 * other format, a routine returns false, returns an empty result, or does nothing.
 */
#include "ui/controls/AlphaBitmaps.h"

#include <algorithm>

namespace {

bool Is24(const QImage& image) {
    return image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_RGB888;
}

bool Is32(const QImage& image) {
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

// Byte offsets of blue, green and red within a pixel of a 24-bit picture.
struct Channels {
    int b, g, r;
};

// BGR888 stores blue first in memory and RGB888 stores red first, so the offsets are reversed.
Channels ChannelsOf24(const QImage& image) {
    if (image.format() == QImage::Format_BGR888)
        return {0, 1, 2};
    return {2, 1, 0};
}

// s is the source byte, d the destination byte and a the alpha from 0 to 255; for example, s 200,
// d 100 and a 128 give 100 + (12800 >> 8) = 150.
inline uint8_t Blend(int s, int d, int a) {
    // Arithmetic shift of a possibly negative product, as the drawing code
    // has always done; the result always lies within 0..255.
    return uint8_t(d + (((s - d) * a) >> 8));
}

} // namespace

bool AlphaDraw(QImage& Dst, int DstX, int DstY, int Width, int Height, const QImage& Src, int SrcX,
               int SrcY) {
    // Only a 24-bit destination with a 32-bit source is handled.
    if (!Is24(Dst) || !Is32(Src))
        return false;

    // A negative source offset moves the destination start right and shrinks the width by the same
    // amount; for example, SrcX -3 with DstX 2 and Width 10 becomes DstX 5, Width 7 and SrcX 0.
    if (SrcX < 0) {
        DstX -= SrcX;
        Width += SrcX;
        SrcX = 0;
    }
    // In the same way, a negative destination start skips that many source columns.
    if (DstX < 0) {
        SrcX -= DstX;
        Width += DstX;
        DstX = 0;
    }
    if (DstX >= Dst.width() || SrcX >= Src.width())
        return false;

    if (SrcY < 0) {
        DstY -= SrcY;
        Height += SrcY;
        SrcY = 0;
    }
    if (DstY < 0) {
        SrcY -= DstY;
        Height += DstY;
        DstY = 0;
    }
    if (DstY > Dst.height() || SrcY >= Src.height())
        return false;

    // Width and height are cut to what remains in both pictures after the offsets.
    Width = std::min({Width, Dst.width() - DstX, Src.width() - SrcX});
    Height = std::min({Height, Dst.height() - DstY, Src.height() - SrcY});
    if (Width < 1)
        return false;

    const Channels c = ChannelsOf24(Dst);
    // RGB32 carries no usable alpha, so its pixels are treated as fully opaque.
    const bool srcHasAlpha = Src.format() == QImage::Format_ARGB32;
    for (int y = 0; y < Height; ++y) {
        // Each destination pixel is three bytes wide, and each source pixel is one four-byte QRgb.
        uint8_t* d = Dst.scanLine(DstY + y) + DstX * 3;
        const QRgb* s = reinterpret_cast<const QRgb*>(Src.constScanLine(SrcY + y)) + SrcX;
        for (int x = 0; x < Width; ++x, d += 3, ++s) {
            const int a = srcHasAlpha ? qAlpha(*s) : 255;
            d[c.b] = Blend(qBlue(*s), d[c.b], a);
            d[c.g] = Blend(qGreen(*s), d[c.g], a);
            d[c.r] = Blend(qRed(*s), d[c.r], a);
        }
    }
    return true;
}

std::optional<QImage> MakeDisabledDIB(const QImage& Src) {
    if (Src.isNull() || !Is32(Src))
        return std::nullopt;
    // The result is ARGB32, so the alpha carries over whichever 32-bit format came in.
    QImage result(Src.size(), QImage::Format_ARGB32);
    const bool srcHasAlpha = Src.format() == QImage::Format_ARGB32;
    for (int y = 0; y < Src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(Src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < Src.width(); ++x) {
            // The channel sum over 12, plus 128: black gives 128 and white gives 765 / 12 = 63 +
            // 128 = 191, so every grey falls between 128 and 191.
            const int g = (qRed(s[x]) + qGreen(s[x]) + qBlue(s[x])) / 12 + 128;
            d[x] = qRgba(g, g, g, srcHasAlpha ? qAlpha(s[x]) : 255);
        }
    }
    return result;
}

QImage MakeBuffer24(int width, int height) {
    // Negative sizes are clamped to zero and give an empty picture; the fill sets every byte of
    // the new picture.
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
    image.fill(Qt::black);
    return image;
}

void FillRect(QImage& image, const QRect& rect, QColor color) {
    // The rectangle is clipped first, so the loops below stay inside the picture.
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return;
    if (Is24(image)) {
        const Channels c = ChannelsOf24(image);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            uint8_t* d = image.scanLine(y) + r.left() * 3;
            // For 24-bit pictures, bytes are written one pixel at a time, again through the
            // channel offsets.
            for (int x = r.left(); x <= r.right(); ++x, d += 3) {
                d[c.b] = uint8_t(color.blue());
                d[c.g] = uint8_t(color.green());
                d[c.r] = uint8_t(color.red());
            }
        }
        return;
    }
    if (!Is32(image))
        return;
    // For 32-bit pictures, the colour is written as one QRgb, including its alpha, a whole run per
    // row.
    const QRgb value = color.rgba();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(d + r.left(), d + r.right() + 1, value);
    }
}
