/*
 * Cuts HTML into tag and text tokens and builds each token's object on request.
 * THTMLParser::Execute walks Lines once. It appends every byte except "<" and ">" to one buffer
 * and records each finished tag or text as an offset, a length and a tag bit. Gathered slices a
 * token back out, and Tag and Text pass that slice to THTMLTag::SetText or THTMLText::SetText.
 * Texts then have blanks reduced and references decoded through the entity table and MapChar.
 */
#include "HTMLPars.h"

#include <array>
#include <cstring>
#include <limits>

namespace {

// The 96 entity names of codes 160..255, in code order.
constexpr std::array<const char*, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct Entity {
    QByteArray name; // with "&" and ";"
    int code;        // its numeric reference
};

// The 100 entries in search order: quot, amp, lt, gt, then codes 160..255.
const std::vector<Entity>& EntityTable() {
    static const std::vector<Entity> table = [] {
        std::vector<Entity> t{{"&quot;", 34}, {"&amp;", 38}, {"&lt;", 60}, {"&gt;", 62}};
        for (int i = 0; i < 96; ++i)
            t.push_back({QByteArray("&") + kLatin1Names[size_t(i)] + ';', 160 + i});
        return t;
    }();
    return table;
}

// The whole reference, "&" and terminator included, is compared by length and bytes. Every name
// ends with ";", so a reference ended by a blank never matches.
int FindEntity(const char* ref, qsizetype size) {
    for (const Entity& e : EntityTable())
        if (e.name.size() == size && std::memcmp(e.name.constData(), ref, size_t(size)) == 0)
            return e.code;
    return -1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The body of a numeric reference (between "&#" and the terminator): decimal
// digits, or x/X and hex digits; at most three characters. -1 when it is not
// such a number.
int NumericCode(const char* s, qsizetype n) {
    // Three characters reach 255 in decimal ("255") or hex ("xFF"). A longer body, even "0065", is
    // refused.
    if (n < 1 || n > 3)
        return -1;
    int base = 10;
    qsizetype i = 0;
    if (s[0] == 'x' || s[0] == 'X') {
        base = 16;
        i = 1;
        if (n == 1)
            return -1;
    }
    int v = 0;
    for (; i < n; ++i) {
        const int d = HexDigit(s[i]);
        // HexDigit also accepts hex letters, so the base check refuses them in a decimal body:
        // "1a" gives -1.
        if (d < 0 || d >= base)
            return -1;
        v = v * base + d;
    }
    return v;
}

bool IsTerminator(char c) {
    return c == ';' || c == ' ';
}

// Line feeds to blanks, runs of blanks to one.
QByteArray ReduceBlanks(const QByteArray& s) {
    QByteArray out;
    out.reserve(s.size());
    bool blank = false;
    for (char c : s) {
        if (c == '\n')
            c = ' ';
        if (c == ' ' && blank)
            continue;
        blank = c == ' ';
        out.append(c);
    }
    return out;
}

// Decodes references in one scan; see THTMLText::SetText.
QByteArray DecodeReferences(const QByteArray& t) {
    QByteArray out;
    out.reserve(t.size());
    const char* p = t.constData();
    const qsizetype n = t.size();
    qsizetype start = -1; // the open reference's "&", or -1
    qsizetype i = 0;
    // While no reference is open, bytes are copied. After a "&", bytes are skipped until a ";" or
    // a blank ends the reference, which is then decoded or copied back.
    while (i < n) {
        const char c = p[i];
        if (c == '&') {
            if (start >= 0) // an open reference stays as it was
                out.append(p + start, i - start);
            start = i++;
            continue;
        }
        if (start < 0) {
            out.append(c);
            ++i;
            continue;
        }
        if (!IsTerminator(c)) {
            ++i;
            continue;
        }
        const qsizetype len = i - start + 1; // terminator included
        const char* ref = p + start;
        // The terminator of a numeric reference is consumed either way, even a blank: "&#65 b"
        // gives "Ab", while "&#999;" is copied as written.
        if (len >= 3 && ref[1] == '#') {
            const int code = NumericCode(ref + 2, len - 3);
            if (code >= 0 && code <= 255)
                out.append(HTMLPars::MapChar(code));
            else
                out.append(ref, len);
            start = -1;
            ++i;
            continue;
        }
        const int code = FindEntity(ref, len);
        if (code >= 0) {
            // The entity's numeric reference always decodes to its mapped byte.
            out.append(HTMLPars::MapChar(code));
            i = start + len;
        } else {
            out.append('&');
            // An unknown name gives back only its "&" and is rescanned from the next byte as plain
            // text, so "&nbsp x" stays "&nbsp x".
            i = start + 1;
        }
        start = -1;
    }
    if (start >= 0)
        out.append(p + start, n - start);
    return out;
}

} // namespace

namespace HTMLPars {

QByteArray UpperAscii(QByteArray s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Control codes 0..31 and code 160 become a blank. Every other code returns the byte of the same
// value, so "&eacute;" (233) yields byte 233.
char MapChar(int code) {
    if ((code >= 0 && code <= 31) || code == 160)
        return ' ';
    return char(static_cast<unsigned char>(code));
}

} // namespace HTMLPars

void THTMLParam::SetText(const QByteArray& s) {
    Text = s;
    Value.clear();
    // Only the first "=" splits: "a=b=c" gives key "A" and value "b=c". Quotes are stripped only
    // when both ends carry one, so a lone '"' value is kept.
    const qsizetype eq = s.indexOf('=');
    QByteArray key = s;
    if (eq >= 0) {
        key = s.left(eq);
        Value = s.mid(eq + 1);
        if (Value.size() > 1 && Value.startsWith('"') && Value.endsWith('"'))
            Value = Value.mid(1, Value.size() - 2);
    }
    Key = HTMLPars::UpperAscii(key);
}

void THTMLTag::SetText(const QByteArray& s) {
    Text = s;
    Params.clear();
    // The name ends at the first blank. Parameters split at blanks outside double quotes, and
    // empty pieces from blank runs are dropped: 'a  href="x y" b' gives name "A", HREF with value
    // "x y", and B.
    qsizetype blank = s.indexOf(' ');
    if (blank < 0)
        blank = s.size();
    Name = HTMLPars::UpperAscii(s.left(blank));
    const qsizetype n = s.size();
    qsizetype i = blank;
    while (i < n) {
        const qsizetype from = i;
        bool quoted = false;
        while (i < n && (quoted || s[i] != ' ')) {
            if (s[i] == '"')
                quoted = !quoted;
            ++i;
        }
        if (i > from) {
            THTMLParam p;
            p.SetText(s.mid(from, i - from));
            Params.append(p);
        }
        if (i < n)
            ++i; // the one separating blank
    }
}

void THTMLText::SetText(const QByteArray& s) {
    Raw = s;
    // References are decoded after blanks are reduced, so blanks they produce ("&nbsp;", codes
    // below 32) are kept as they come.
    Text = DecodeReferences(ReduceBlanks(s));
}

void THTMLParser::FlushText() {
    if (InTag || m_buf.size() == m_pendingStart)
        return;
    m_tokens.push_back({uint32_t(m_pendingStart), uint32_t(m_buf.size() - m_pendingStart), 0});
    m_pendingStart = m_buf.size();
}

void THTMLParser::FlushTag() {
    InTag = false;
    m_tokens.push_back({uint32_t(m_pendingStart), uint32_t(m_buf.size() - m_pendingStart), 1});
    m_pendingStart = m_buf.size();
}

void THTMLParser::Execute() {
    // Offsets are 32-bit with 31-bit lengths: a larger page is cut there.
    constexpr qsizetype kMax = std::numeric_limits<int32_t>::max() - 1;
    InTag = false;
    m_pendingStart = m_buf.size();
    for (const QByteArray& line : Lines) {
        for (const char c : line) {
            // Past the cap every further byte is skipped, brackets included, so offsets and
            // lengths fit the token's 32- and 31-bit fields.
            if (m_buf.size() >= kMax)
                break;
            if (c == '<') {
                FlushText();
                InTag = true;
            } else if (c == '>') {
                // A pending text can only exist outside a tag; a ">" there
                // adds an empty tag and the text stays pending after it.
                if (!InTag && m_buf.size() > m_pendingStart) {
                    m_tokens.push_back({uint32_t(m_buf.size()), 0, 1});
                } else {
                    // In a tag this closes it; outside one with no pending text it adds an empty
                    // tag token.
                    FlushTag();
                }
                InTag = false;
            } else {
                m_buf.append(c);
            }
        }
        // A line end becomes "\n" only inside a text already begun. A text never starts with one,
        // and a tag spanning lines is joined without a separator.
        if (!InTag && m_buf.size() > m_pendingStart && m_buf.size() < kMax)
            m_buf.append('\n');
    }
    if (InTag) {
        // An unclosed tag is kept only if it gathered something. A "<" at the very end adds no
        // token and leaves InTag set.
        if (m_buf.size() > m_pendingStart)
            FlushTag();
    } else {
        FlushText();
    }
}

QByteArray THTMLParser::Gathered(qsizetype i) const {
    const Token& t = m_tokens[size_t(i)];
    return m_buf.mid(qsizetype(t.offset), qsizetype(t.length));
}

THTMLTag THTMLParser::Tag(qsizetype i) const {
    THTMLTag tag;
    tag.SetText(Gathered(i));
    return tag;
}

THTMLText THTMLParser::Text(qsizetype i) const {
    THTMLText text;
    text.SetText(Gathered(i));
    return text;
}

QByteArray THTMLParser::PendingText() const {
    return InTag ? QByteArray() : m_buf.mid(m_pendingStart);
}

QByteArray THTMLParser::PendingTag() const {
    return InTag ? m_buf.mid(m_pendingStart) : QByteArray();
}
