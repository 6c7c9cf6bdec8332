#include "HostText.h"

#include "base/Win1251.h"

#include <array>
#include <cstring>

namespace HostText {
namespace {

struct Entity {
    const char* name;
    const char* replacement;
};

// The Latin-1 entities in code order (160..255); the replacements fit the
// Windows-1251 code page.
const std::array<Entity, 96> kEntities = {{
    {"&nbsp;", " "},      {"&iexcl;", "?"},     {"&cent;", "?"},      {"&pound;", "?"},
    {"&curren;", "\xA4"}, {"&yen;", "?"},       {"&brvbar;", "\xA6"}, {"&sect;", "\xA7"},
    {"&uml;", "?"},       {"&copy;", "\xA9"},   {"&ordf;", "?"},      {"&laquo;", "\xAB"},
    {"&not;", "\xAC"},    {"&shy;", " "},       {"&reg;", "\xAE"},    {"&macr;", "?"},
    {"&deg;", "\xB0"},    {"&plusmn;", "\xB1"}, {"&sup2;", "2"},      {"&sup3;", "3"},
    {"&acute;", "'"},     {"&micro;", "\xB5"},  {"&para;", "\xB6"},   {"&middot;", "\xB7"},
    {"&cedil;", ","},     {"&sup1;", "1"},      {"&ordm;", "?"},      {"&raquo;", "\xBB"},
    {"&frac14;", "1/4"},  {"&frac12;", "1/2"},  {"&frac34;", "3/4"},  {"&iquest;", "?"},
    {"&Agrave;", "A"},    {"&Aacute;", "A"},    {"&Acirc;", "A"},     {"&Atilde;", "A"},
    {"&Auml;", "A"},      {"&Aring;", "A"},     {"&AElig;", "AE"},    {"&Ccedil;", "C"},
    {"&Egrave;", "E"},    {"&Eacute;", "E"},    {"&Ecirc;", "E"},     {"&Euml;", "E"},
    {"&Igrave;", "I"},    {"&Iacute;", "I"},    {"&Icirc;", "I"},     {"&Iuml;", "I"},
    {"&ETH;", "D"},       {"&Ntilde;", "N"},    {"&Ograve;", "O"},    {"&Oacute;", "O"},
    {"&Ocirc;", "O"},     {"&Otilde;", "O"},    {"&Ouml;", "O"},      {"&times;", "x"},
    {"&Oslash;", "O"},    {"&Ugrave;", "U"},    {"&Uacute;", "U"},    {"&Ucirc;", "U"},
    {"&Uuml;", "U"},      {"&Yacute;", "Y"},    {"&THORN;", "P"},     {"&szlig;", "B"},
    {"&agrave;", "a"},    {"&aacute;", "a"},    {"&acirc;", "a"},     {"&atilde;", "a"},
    {"&auml;", "a"},      {"&aring;", "a"},     {"&aelig;", "ae"},    {"&ccedil;", "c"},
    {"&egrave;", "e"},    {"&eacute;", "e"},    {"&ecirc;", "e"},     {"&euml;", "e"},
    {"&igrave;", "i"},    {"&iacute;", "i"},    {"&icirc;", "i"},     {"&iuml;", "i"},
    {"&eth;", "?"},       {"&ntilde;", "n"},    {"&ograve;", "o"},    {"&oacute;", "o"},
    {"&ocirc;", "o"},     {"&otilde;", "o"},    {"&ouml;", "o"},      {"&divide;", "?"},
    {"&oslash;", "o"},    {"&ugrave;", "u"},    {"&uacute;", "u"},    {"&ucirc;", "u"},
    {"&uuml;", "u"},      {"&yacute;", "y"},    {"&thorn;", "?"},     {"&yuml;", "y"},
}};

// Replacing the first occurrence again and again, until none is left, gives
// what one pass gives that replaces each occurrence as soon as its last byte
// is written: every occurrence is as long as the name, so the one that ends
// first is the first one, and what lies before it holds none.
QByteArray ReplaceRepeatedly(const QByteArray& text, const char* name, const char* replacement) {
    const qsizetype nameLen = qsizetype(std::strlen(name));
    if (text.indexOf(name) < 0)
        return text;
    QByteArray out;
    out.reserve(text.size());
    const char last = name[nameLen - 1];
    auto push = [&](char c) {
        out.append(c);
        if (c == last && out.size() >= nameLen &&
            std::memcmp(out.constData() + out.size() - nameLen, name, size_t(nameLen)) == 0)
            return true;
        return false;
    };
    for (const char c : text) {
        if (!push(c))
            continue;
        // The replacement may end the name again ("&&Eacute;acute;").
        bool again = true;
        while (again) {
            out.chop(nameLen);
            again = false;
            for (const char* r = replacement; *r; ++r)
                again = push(*r);
        }
    }
    return out;
}

} // namespace

QByteArray HTMLDecode(const QByteArray& value) {
    QByteArray text = value;
    for (const Entity& e : kEntities)
        text = ReplaceRepeatedly(text, e.name, e.replacement);
    return text;
}

QByteArray StringReplace(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText,
                         const std::function<void(qint64)>& reserve) {
    if (oldText.isEmpty())
        return s;
    const QByteArray upper = Win1251::UpCase(s);
    const QByteArray needle = Win1251::UpCase(oldText);
    // A short Old and a long New can make the result many times S: its size
    // is known, and refused if need be, before a byte of it is built.
    qint64 count = 0;
    for (qsizetype at = upper.indexOf(needle); at >= 0;
         at = upper.indexOf(needle, at + needle.size()))
        ++count;
    if (count == 0)
        return s;
    const qint64 size = qint64(s.size()) + count * (qint64(newText.size()) - needle.size());
    if (reserve)
        reserve(size);
    QByteArray out;
    out.reserve(qsizetype(size));
    qsizetype from = 0;
    for (qsizetype at = upper.indexOf(needle); at >= 0; at = upper.indexOf(needle, from)) {
        out.append(s.constData() + from, at - from);
        out.append(newText);
        from = at + needle.size();
    }
    out.append(s.constData() + from, s.size() - from);
    return out;
}

QByteArray CodingURL(const QByteArray& url) {
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(url.size() * 3);
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        }
    }
    return out;
}

} // namespace HostText
