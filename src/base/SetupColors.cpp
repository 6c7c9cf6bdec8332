/*
 * Converts between Qt images and the base's stored background bitmap, loads bitmap files for the
 * background, and computes font and row heights for the detail colours. TextureOfImage writes
 * 32-bit bottom-up rows that ImageOfTexture reads back. StoreColorsPage commits the page's edits
 * into the base.
 */
#include "base/SetupColors.h"

#include "base/Errors.h"
#include "base/FilmClass.h"

#include <QFile>
#include <QImageReader>
#include <cmath>
#include <cstdlib>
#include <cstring>

int32_t FontHeightOfPoints(int points) {
    // 10 points give 13.33, rounded to 13 and stored as -13; 12 points give -16.
    return -int32_t(std::lround(points * 96.0 / 72.0));
}

int CommRowHeight(const TCommColor& color) {
    // A height of -16 or 16 gives an 18-pixel row.
    return std::abs(color.F_Height) + 2;
}

std::optional<TTexture> TextureOfImage(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    TTexture t;
    t.Width = image.width();
    t.Height = image.height();
    t.Bpp = 32;
    const qint64 bytes = t.BufferBytes();
    // The size is checked before the buffer is allocated.
    if (bytes < 0 || bytes > MaxTextureBytes)
        return std::nullopt;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    t.Pix = QByteArray(qsizetype(bytes), Qt::Uninitialized);
    const qint64 rowBytes = t.RowBytes();
    // A positive height: the last row of the picture comes first. On a
    // little-endian machine QRgb 0xAARRGGBB is stored blue, green, red, alpha.
    for (int y = 0; y < t.Height; ++y) {
        // Buffer row Height - 1 - y receives picture row y, and the fourth byte of each pixel is
        // set to 0.
        char* row = t.Pix.data() + rowBytes * (t.Height - 1 - y);
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < t.Width; ++x) {
            row[4 * x] = char(qBlue(src[x]));
            row[4 * x + 1] = char(qGreen(src[x]));
            row[4 * x + 2] = char(qRed(src[x]));
            row[4 * x + 3] = char(0);
        }
    }
    return t;
}

QImage ImageOfTexture(const std::optional<TTexture>& texture) {
    if (!texture)
        return {};
    const TTexture& t = *texture;
    const qint64 rowBytes = t.RowBytes();
    const qint64 bytes = t.BufferBytes();
    if (rowBytes < 0 || bytes < 0 || t.Width <= 0 || (t.Bpp != 24 && t.Bpp != 32) ||
        t.Pix.size() < bytes)
        return {};
    // Rows are counted from the buffer size. A positive Height reads the rows bottom up; zero or
    // negative reads them top down.
    const int height = int(bytes / rowBytes);
    QImage image(t.Width, height, QImage::Format_RGB32);
    const bool bottomUp = t.Height > 0;
    // Each pixel takes 3 bytes at 24 bits and 4 at 32, and its bytes are blue, green, red.
    const int step = t.Bpp / 8;
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uchar*>(t.Pix.constData()) +
                          rowBytes * (bottomUp ? height - 1 - y : y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < t.Width; ++x, src += step)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

QImage LoadBackgroundPicture(const QString& fileName) {
    QImageReader reader(fileName, "bmp");
    // The format is judged by the content, so a bitmap under another suffix still loads and a
    // non-bitmap named .bmp is refused.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || reader.format() != "bmp")
        throw EReadError(QStringLiteral("Файл ") + fileName +
                         QStringLiteral(" не является рисунком в формате BMP."));
    const QSize size = reader.size();
    // The size is checked from the header before decoding, at 4 bytes a pixel as TextureOfImage
    // stores it.
    if (!size.isValid() || qint64(size.width()) * size.height() * 4 > MaxTextureBytes)
        throw EReadError(QStringLiteral("Рисунок ") + fileName +
                         QStringLiteral(" слишком велик для фона списка фильмов."));
    QImage image = reader.read();
    if (image.isNull())
        throw EReadError(QStringLiteral("Не удалось прочитать рисунок ") + fileName +
                         QStringLiteral(": ") + reader.errorString());
    return image.convertToFormat(QImage::Format_RGB32);
}

void StoreColorsPage(TFilmClass& base, const TBackgroundEdit& background, TColorValue backColor) {
    // A touched but cleared picture is null and so removes the background; an untouched picture
    // keeps the base's.
    if (background.Touched)
        base.Texture = TextureOfImage(background.Picture);
    base.BackColor = backColor;
    base.CommColors = base.EditCommColors;
}
