#pragma once
// Tokens of the script language. Identifiers compare without regard to case;
// source and string literals are Windows-1251 bytes.
#include <QByteArray>
#include <cstdint>

namespace kscript {

enum class Tok : uint8_t {
    End,
    Ident, // text upper-cased, raw as written
    Int,
    Real,
    String, // text holds the bytes
    Symbol, // text holds the symbol: + - * / = <> < > <= >= := ( ) [ ] , ; : . ..
    Error,  // text holds the message
};

struct Token {
    Tok kind = Tok::End;
    QByteArray text;
    QByteArray raw;
    int64_t ival = 0;
    double rval = 0;
    int row = 1, col = 1;

    bool Is(const char* symbolOrWord) const {
        return (kind == Tok::Symbol || kind == Tok::Ident) && text == symbolOrWord;
    }
};

class Lexer {
public:
    explicit Lexer(const QByteArray& source) : m_src(source) {}
    Token Next();

private:
    bool SkipBlanksAndComments(Token& error);
    char Peek(int ahead = 0) const {
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0';
    }
    void Advance();

    QByteArray m_src;
    qsizetype m_pos = 0;
    int m_row = 1, m_col = 1;
};

bool IsReservedWord(const QByteArray& upper);

} // namespace kscript
