#pragma once
// A small, forgiving HTML tokenizer: it cuts the page at "<" and ">" into an
// ordered list of tags and texts, splits a tag into its name and parameters
// and decodes character references in texts. It knows no element names,
// nesting, comments or scripts. Texts are Windows-1251 bytes.
//
// Tokens are kept as offsets into one gathered buffer rather than as one heap
// object each, so that even a page made only of ">" costs a few bytes per
// token; THTMLParser::Tag and THTMLParser::Text build the token objects on
// demand.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <vector>

// One parameter of a tag as written ("key=value", "key", "key=\"v w\"").
class THTMLParam {
public:
    QByteArray Text;  // as written
    QByteArray Key;   // upper-cased (ASCII letters only)
    QByteArray Value; // case kept; empty without "="

    void SetText(const QByteArray& s);
};

class THTMLTag {
public:
    QByteArray Name; // upper-cased; a closing tag keeps its leading "/"
    QByteArray Text; // the whole tag text, without "<" and ">"
    QList<THTMLParam> Params;

    void SetText(const QByteArray& s);
};

class THTMLText {
public:
    QByteArray Text; // blanks reduced, references decoded
    QByteArray Raw;  // as gathered

    void SetText(const QByteArray& s);
};

class THTMLParser {
public:
    // The input, one entry per line (without line ends).
    QList<QByteArray> Lines;
    bool InTag = false;

    // Tokenizes Lines and appends the tokens to the list below.
    void Execute();

    qsizetype Count() const { return qsizetype(m_tokens.size()); }
    bool IsTag(qsizetype i) const { return m_tokens[size_t(i)].tag; }
    // The token's text as gathered (a tag without its angle brackets).
    QByteArray Gathered(qsizetype i) const;
    // Token i made into its object; Tag for a tag token, Text for a text.
    THTMLTag Tag(qsizetype i) const;
    THTMLText Text(qsizetype i) const;

    // Text gathered since the last tag, and the tag being gathered.
    QByteArray PendingText() const;
    QByteArray PendingTag() const;

private:
    struct Token {
        uint32_t offset;
        uint32_t length : 31;
        uint32_t tag : 1;
    };
    void FlushText();
    void FlushTag();

    QByteArray m_buf;             // every gathered character, in order
    std::vector<Token> m_tokens;  // the tokens in page order
    qsizetype m_pendingStart = 0; // the pending text or tag is m_buf from here
};

// Entity table and character map, shared with the script binding.
namespace HTMLPars {
// Upper-cases ASCII letters only.
QByteArray UpperAscii(QByteArray s);
// The byte a numeric reference of code 0..255 stands for.
char MapChar(int code);
} // namespace HTMLPars
