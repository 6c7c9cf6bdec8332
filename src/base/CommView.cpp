/*
 * Writes and reads the seven detail-row font and colour records and the film list's background
 * texture through a TConfig, and builds the records for a new base. Each record's fields go under
 * index-suffixed keys in the "CommView" section. The texture's width, height, bit depth and pixels
 * go to the "Texture" section. Reading derives the buffer size from the dimensions through
 * RowBytes and BufferBytes, so a texture read back always has Pix sized to match them, whatever
 * the stored "Pix" holds.
 */
#include "base/CommView.h"

#include "base/ConfigClass.h"
#include "base/SettingsKeys.h"

#include <cstdlib>

namespace {
const char* const CommSection = "CommView";
const char* const TextureSection = "Texture";
constexpr int32_t DefaultRowHeight = 14;
} // namespace

void WriteCommColors(TConfig& config, const TCommColors& colors) {
    for (int i = 0; i < 7; ++i) {
        const TCommColor& c = colors[i];
        config.WriteString(CommSection, IndexedKey("F_Name", i), c.F_Name);
        config.WriteInteger(CommSection, IndexedKey("F_Color", i), c.F_Color);
        config.WriteInteger(CommSection, IndexedKey("B_Color", i), c.B_Color);
        config.WriteByte(CommSection, IndexedKey("F_Style", i), c.F_Style);
        config.WriteInteger(CommSection, IndexedKey("F_Size", i), c.F_Size);
        config.WriteInteger(CommSection, IndexedKey("F_Height", i), c.F_Height);
    }
}

void ReadCommColors(const TConfig& config, TCommColors& colors) {
    for (int i = 0; i < 7; ++i) {
        TCommColor& c = colors[i];
        c.F_Name = CfgReadString(config, CommSection, IndexedKey("F_Name", i), QString());
        c.F_Color = CfgReadInteger(config, CommSection, IndexedKey("F_Color", i), 0);
        c.B_Color = CfgReadInteger(config, CommSection, IndexedKey("B_Color", i), 0);
        c.F_Style = CfgReadByte(config, CommSection, IndexedKey("F_Style", i), 0);
        c.F_Size = CfgReadInteger(config, CommSection, IndexedKey("F_Size", i), 14);
        c.F_Height = CfgReadInteger(config, CommSection, IndexedKey("F_Height", i), 0);
        // Only an out-of-range height is replaced: 55 from a damaged store becomes 14, while 0,
        // the read default, is kept as it is.
        if (c.F_Height < 0 || c.F_Height > 40)
            c.F_Height = DefaultRowHeight;
    }
}

TCommColors DefaultCommColors() {
    TCommColors colors;
    for (int i = 0; i < 7; ++i) {
        TCommColor& c = colors[i];
        c.F_Name = QStringLiteral("MS Sans Serif");
        // Records 0..2 get one text colour and records 3..6 another; every record shares the same
        // background, font and size.
        c.F_Color = i < 3 ? 0xFFFFFF : 0x808080;
        c.B_Color = 0x404000;
        c.F_Style = 0;
        c.F_Size = 8;
        c.F_Height = DefaultRowHeight;
    }
    return colors;
}

qint64 TTexture::RowBytes() const {
    switch (Bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return -1;
    }
    if (Width <= 0)
        return -1;
    // Each row is padded to a whole number of 32-bit words. Bpp 24 and Width 10 give (240 + 31) /
    // 32 = 8 words, so 32 bytes; Bpp 1 and Width 1 give 1 word, so 4 bytes.
    return (qint64(Bpp) * Width + 31) / 32 * 4;
}

qint64 TTexture::BufferBytes() const {
    const qint64 row = RowBytes();
    // A zero height and INT32_MIN are refused; any other height counts by its magnitude, so -20
    // and 20 both mean 20 rows.
    if (row < 0 || Height == 0 || Height == INT32_MIN)
        return -1;
    const qint64 rows = std::llabs(qint64(Height));
    // The limit is tested by division so that the test itself cannot overflow. With 4-byte rows at
    // most 16,777,216 rows fit in 64 MiB, so 20,000,000 rows return -1.
    if (row > MaxTextureBytes || rows > MaxTextureBytes / row)
        return -1;
    return row * rows;
}

void WriteTexture(TConfig& config, const std::optional<TTexture>& texture) {
    if (!texture)
        return;
    config.WriteInteger(TextureSection, QStringLiteral("Width"), texture->Width);
    config.WriteInteger(TextureSection, QStringLiteral("Height"), texture->Height);
    config.WriteInteger(TextureSection, QStringLiteral("Bpp"), texture->Bpp);
    config.WriteBinary(TextureSection, QStringLiteral("Pix"), texture->Pix);
}

std::optional<TTexture> ReadTexture(const TConfig& config) {
    TTexture texture;
    texture.Width = CfgReadInteger(config, TextureSection, QStringLiteral("Width"), -1);
    // An absent "Width" reads as the -1 default, so "no key" and "stored -1" both mean no texture.
    if (texture.Width == -1)
        return std::nullopt;
    texture.Height = CfgReadInteger(config, TextureSection, QStringLiteral("Height"), -1);
    texture.Bpp = CfgReadInteger(config, TextureSection, QStringLiteral("Bpp"), -1);
    const qint64 size = texture.BufferBytes();
    // This also catches the -1 that RowBytes and BufferBytes return for an unusable bit depth,
    // width, height or size.
    if (size <= 0)
        return std::nullopt;
    const QByteArray stored = CfgReadBinary(config, TextureSection, QStringLiteral("Pix"));
    // The buffer is sized from the dimensions, not from the stored bytes: a longer "Pix" is cut
    // off and a shorter one leaves zero bytes at the end.
    texture.Pix = QByteArray(size, '\0');
    std::copy_n(stored.constData(), std::min<qint64>(size, stored.size()), texture.Pix.data());
    return texture;
}
