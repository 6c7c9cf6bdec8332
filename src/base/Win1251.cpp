#include "Win1251.h"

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

char16_t ToUnicode(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b < 0xC0)
        return kHigh[b - 0x80];
    return char16_t(0x0410 + (b - 0xC0));
}

const std::unordered_map<char16_t, unsigned char>& ReverseTable() {
    static const auto table = [] {
        std::unordered_map<char16_t, unsigned char> t;
        for (int b = 0x80; b < 0x100; ++b)
            t.emplace(ToUnicode(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

bool ToByte(char16_t c, unsigned char& out) {
    if (c < 0x80) {
        out = static_cast<unsigned char>(c);
        return true;
    }
    if (c >= 0x0410 && c <= 0x044F) {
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

} // namespace

namespace Win1251 {

QString Decode(const char* data, qsizetype size) {
    QString s(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = ToUnicode(static_cast<unsigned char>(data[i]));
    return s;
}

QString Decode(const QByteArray& bytes) {
    return Decode(bytes.constData(), bytes.size());
}

void EncodeTo(const QChar* text, qsizetype size, char* out) {
    const auto* in = reinterpret_cast<const char16_t*>(text);
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // Most stored text is ASCII: no table for it.
        if (c < 0x80) {
            out[i] = static_cast<char>(c);
            continue;
        }
        unsigned char b;
        out[i] = ToByte(c, b) ? static_cast<char>(b) : '?';
    }
}

QByteArray Encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    EncodeTo(text.constData(), text.size(), out.data());
    return out;
}

bool CanEncode(const QString& text) {
    unsigned char b;
    for (QChar c : text)
        if (!ToByte(c.unicode(), b))
            return false;
    return true;
}

unsigned char UpCaseByte(unsigned char b) {
    if (b >= 'a' && b <= 'z')
        return b - 32;
    if (b >= 0xE0)
        return b - 32;
    if (b == 0xB8)
        return 0xA8;
    return b;
}

QByteArray UpCase(const QByteArray& bytes) {
    QByteArray out = bytes;
    for (auto& c : out)
        c = static_cast<char>(UpCaseByte(static_cast<unsigned char>(c)));
    return out;
}

QString UpCase(const QString& text) {
    QString out = text;
    for (auto& c : out) {
        char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z'))
            c = QChar(u - 32);
        else if (u >= 0x0430 && u <= 0x044F)
            c = QChar(u - 32);
        else if (u == 0x0451)
            c = QChar(0x0401);
    }
    return out;
}

bool SameText(const QString& a, const QString& b) {
    return UpCase(a) == UpCase(b);
}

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
