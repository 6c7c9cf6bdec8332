#include "ScriptFile.h"

#include "base/Win1251.h"

#include <QByteArrayView>
#include <algorithm>

namespace ScriptFile {

namespace {
const QByteArray kBom("\xEF\xBB\xBF", 3);
} // namespace

TText Decode(const QByteArray& bytes) {
    if (bytes.startsWith(kBom))
        return {QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3), TEncoding::Utf8Bom};
    // Windows-1251 Cyrillic text is almost never valid UTF-8, so valid UTF-8
    // with a non-ASCII byte is taken for UTF-8; pure ASCII reads alike.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && QByteArrayView(bytes).isValidUtf8())
        return {QString::fromUtf8(bytes), TEncoding::Utf8};
    return {Win1251::Decode(bytes), TEncoding::Win1251};
}

QByteArray Encode(const QString& text, TEncoding encoding) {
    switch (encoding) {
    case TEncoding::Utf8Bom:
        return kBom + text.toUtf8();
    case TEncoding::Utf8:
        return text.toUtf8();
    case TEncoding::Win1251:
        break;
    }
    return Win1251::Encode(text);
}

bool CanEncode(const QString& text, TEncoding encoding) {
    return encoding != TEncoding::Win1251 || Win1251::CanEncode(text);
}

} // namespace ScriptFile
