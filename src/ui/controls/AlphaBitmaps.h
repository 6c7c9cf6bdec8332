#pragma once
// Blending of 32-bit icons with an alpha channel onto 24-bit drawing buffers.
// A 24-bit picture is a QImage of Format_BGR888 or Format_RGB888; a 32-bit
// picture is one of Format_ARGB32 or Format_RGB32 (straight, not
// premultiplied alpha).
#include <QImage>
#include <optional>

// Blends the rectangle of Src that starts at (SrcX, SrcY) onto Dst at
// (DstX, DstY), at most Width x Height pixels, clipped to both pictures.
// Each colour byte becomes d + (((s - d) * a) >> 8), so alpha 0 leaves the
// destination alone and alpha 255 lands one step short of a brighter source.
// False when Dst is not 24-bit, Src not 32-bit, or nothing lies in range.
bool AlphaDraw(QImage& Dst, int DstX, int DstY, int Width, int Height, const QImage& Src, int SrcX,
               int SrcY);

// The grey picture of a disabled icon: every pixel (r + g + b) / 12 + 128 in
// all three channels, alpha kept. Empty when Src is missing or not 32-bit.
std::optional<QImage> MakeDisabledDIB(const QImage& Src);

// A new 24-bit picture of the given size (what the drawing buffers use).
QImage MakeBuffer24(int width, int height);
// Fills a rectangle of a 24-bit or 32-bit picture, clipped to it.
void FillRect(QImage& image, const QRect& rect, QColor color);
