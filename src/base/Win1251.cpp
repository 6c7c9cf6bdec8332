/*
 * Converts between Windows-1251 bytes and Qt text, and upper-cases in that code page. Decoding
 * maps each byte to one UTF-16 unit through ToUnicode: ASCII and the 0xC0..0xFF block by
 * arithmetic, the 64 bytes between them by kHigh. Encoding reverses this with the same arithmetic
 * plus a lazily built reverse map, and writes "?" for units that have no byte. UpTable upper-cases
 * bytes, and the QString and comparison functions go through it so the byte and text forms fold
 * case alike. Every function keeps one byte per character, so output sizes equal input sizes.
 */
#include "Win1251.h"

#include "PackedText.h"

#include <array>
#include <unordered_map>

namespace {

// Unicode code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// There are three ranges: below 0x80 unchanged, 0x80..0xBF by table, 0xC0..0xFF by offset; for
// example 0xC1 gives 0x0410 + 1 = U+0411.
char16_t ToUnicode(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b < 0xC0)
        return kHigh[b - 0x80];
    return char16_t(0x0410 + (b - 0xC0));
}

// The map is built once, on first use, from ToUnicode over the 128 high bytes, so it inverts
// exactly that mapping; initialising a function-local static is thread-safe in C++11.
const std::unordered_map<char16_t, unsigned char>& ReverseTable() {
    static const auto table = [] {
        std::unordered_map<char16_t, unsigned char> t;
        // ASCII is not in the map, but the 0xC0..0xFF block is, even though ToByte answers that
        // block before looking the map up.
        for (int b = 0x80; b < 0x100; ++b)
            t.emplace(ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

// Returns false and leaves out untouched for a unit outside the code page; callers then write "?"
// or reject the text.
bool ToByte(char16_t c, unsigned char& out) {
    if (c < 0x80) {
        out = static_cast<unsigned char>(c);
        return true;
    }
    if (c >= 0x0410 && c <= 0x044F) {
        // This is the inverse of the offset in ToUnicode: U+0411 gives 0xC0 + 1 = 0xC1.
        out = static_cast<unsigned char>(0xC0 + (c - 0x0410));
        return true;
    }
    const auto& t = ReverseTable();
    auto it = t.find(c);
    if (it == t.end())
        return false;
    out = it->second;
    return true;
}

// The system's upper-casing of the code page: Latin letters, and every
// Cyrillic lower-case letter to its capital (а-я, ё, ђ ѓ љ њ ќ ћ џ ў ј ґ є ѕ
// і ї); nothing else (µ stays).
const std::array<unsigned char, 256>& UpTable() {
    // The table starts as the identity, so every byte the steps below do not name maps to itself.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = static_cast<unsigned char>(i);
        for (int i = 'a'; i <= 'z'; ++i)
            t[size_t(i)] = static_cast<unsigned char>(i - 32);
        // Bytes 0xE0..0xFF are the lower half of the linear Cyrillic block, each 32 above its
        // capital in 0xC0..0xDF.
        for (int i = 0xE0; i <= 0xFF; ++i)
            t[size_t(i)] = static_cast<unsigned char>(i - 32);
        static const unsigned char pairs[][2] = {
            {0xB8, 0xA8}, // ё
            {0x90, 0x80}, // ђ
            {0x83, 0x81}, // ѓ
            {0x9A, 0x8A}, // љ
            {0x9C, 0x8C}, // њ
            {0x9D, 0x8D}, // ќ
            {0x9E, 0x8E}, // ћ
            {0x9F, 0x8F}, // џ
            {0xA2, 0xA1}, // ў
            {0xBC, 0xA3}, // ј
            {0xB4, 0xA5}, // ґ
            {0xBA, 0xAA}, // є
            {0xBE, 0xBD}, // ѕ
            {0xB3, 0xB2}, // і
            {0xBF, 0xAF}, // ї
        };
        // The remaining lower-case letters sit apart from their capitals, so each pair is set by
        // hand.
        for (const auto& p : pairs)
            t[p[0]] = p[1];
        return t;
    }();
    return table;
}

} // namespace

namespace Win1251 {

QString Decode(const char* data, qsizetype size) {
    // There is one UTF-16 unit per byte and the loop writes all of them, so the uninitialised
    // buffer ends up filled completely.
    QString s(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = ToUnicode(static_cast<unsigned char>(data[i]));
    return s;
}

QString Decode(const QByteArray& bytes) {
    return Decode(bytes.constData(), bytes.size());
}

// Out must have room for size bytes; no terminator is written.
void EncodeTo(const QChar* text, qsizetype size, char* out) {
    const auto* in = reinterpret_cast<const char16_t*>(text);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // Most stored text is ASCII: no table for it.
        if (c < 0x80) {
            out[i] = static_cast<char>(c);
            continue;
        }
        if (c >= 0x0410 && c <= 0x044F) {
            out[i] = static_cast<char>(0xC0 + (c - 0x0410));
            continue;
        }
        // This fallback handles units outside both fast ranges, through the reverse map.
        unsigned char b;
        out[i] = ToByte(c, b) ? static_cast<char>(b) : '?';
    }
}

QByteArray Encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    EncodeTo(text.constData(), text.size(), out.data());
    return out;
}

// Each unit of a Latin-1 view is one byte 0..0xFF; the high ones are taken as code points
// U+0080..U+00FF and looked up like any other character, and a point missing from the map becomes
// "?".
void EncodeTo(QLatin1StringView text, char* out) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i].toLatin1());
        unsigned char b;
        out[i] = c < 0x80 ? static_cast<char>(c) : ToByte(c, b) ? static_cast<char>(b) : '?';
    }
}

QByteArray Encode(const TPackedText& text) {
    // Visit hands the lambda either a UTF-16 view or a Latin-1 view; if constexpr picks the
    // matching EncodeTo at compile time, and both paths size the output to the view.
    return text.Visit([](auto view) {
        QByteArray out(view.size(), Qt::Uninitialized);
        if constexpr (std::is_same_v<decltype(view), QStringView>)
            EncodeTo(view.constData(), view.size(), out.data());
        else
            EncodeTo(view, out.data());
        return out;
    });
}

// An empty text returns true; the first unit without a byte ends the scan with false.
bool CanEncode(const QString& text) {
    unsigned char b;
    for (QChar c : text)
        if (!ToByte(c.unicode(), b))
            return false;
    return true;
}

unsigned char UpCaseByte(unsigned char b) {
    return UpTable()[b];
}

const unsigned char* UpCaseTable() {
    return UpTable().data();
}

QByteArray UpCase(const QByteArray& bytes) {
    // Works on a copy, so the input is left as it is.
    QByteArray out = bytes;
    UpCaseInPlace(out.data(), out.size());
    return out;
}

void UpCaseInPlace(char* bytes, qsizetype size) {
    const auto& table = UpTable();
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(table[static_cast<unsigned char>(bytes[i])]);
}

// Gives the same result as encoding, upper-casing the bytes and decoding, except that characters
// outside the code page are copied unchanged instead of turning into "?".
QString UpCase(const QString& text) {
    QString out = text;
    for (auto& c : out) {
        const char16_t u = c.unicode();
        // Latin and basic Cyrillic lower case sit 32 above their capitals in Unicode too, so they
        // skip the table.
        if (u >= 'a' && u <= 'z')
            c = QChar(u - 32);
        else if (u >= 0x0430 && u <= 0x044F)
            c = QChar(u - 32);
        else if (u >= 0x80) {
            // The other Cyrillic letters of the code page, through its bytes.
            unsigned char b;
            // A unit with no byte is left unchanged.
            if (ToByte(u, b))
                c = QChar(ToUnicode(UpTable()[b]));
        }
    }
    return out;
}

bool SameText(const QString& a, const QString& b) {
    // Builds two upper-cased copies, so the cost is linear in both lengths; texts of different
    // lengths are never equal.
    return UpCase(a) == UpCase(b);
}

// Returns the difference of the first differing upper-cased bytes, or else -1, 0 or 1 by length;
// for example "abc" against "ABD" gives 0x43 - 0x44 = -1, and "ab" against "ABC" gives -1.
int CompareText(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        int x = UpCaseByte(static_cast<unsigned char>(a[i]));
        int y = UpCaseByte(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x - y;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

} // namespace Win1251
