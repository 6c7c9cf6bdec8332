#pragma once
// Fonts and colours of the detail rows (section "CommView") and the
// background texture of the film list (section "Texture").
#include "base/FilmTypes.h"

#include <QByteArray>
#include <optional>

class TConfig;

// "F_Name" + i ... "F_Height" + i for the seven records.
void WriteCommColors(TConfig& config, const TCommColors& colors);
// Reads them back; a row height outside 0..40 reads as 14.
void ReadCommColors(const TConfig& config, TCommColors& colors);
// The fonts and colours of a new base.
TCommColors DefaultCommColors();

// The background bitmap of the film list as a device-independent bitmap
// keeps it: abs(Height) rows of ((Bpp * Width + 31) / 32) * 4 bytes each.
struct TTexture {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Bpp = 0;
    QByteArray Pix;

    // Bytes of one row and of the whole pixel buffer; -1 when the size is
    // not one a bitmap can have here.
    qint64 RowBytes() const;
    qint64 BufferBytes() const;
    bool operator==(const TTexture&) const = default;
};

// The largest pixel buffer a texture may claim (a damaged block must not make
// the reader allocate gigabytes).
inline constexpr qint64 MaxTextureBytes = 64 * 1024 * 1024;

// Writes nothing for no texture.
void WriteTexture(TConfig& config, const std::optional<TTexture>& texture);
// No texture when "Width" is absent or -1, and when width, height and bits
// per pixel do not describe a bitmap. The pixels are copied up to the size of
// the buffer; a shorter "Pix" leaves the rest zero.
std::optional<TTexture> ReadTexture(const TConfig& config);
