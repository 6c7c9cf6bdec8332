/*
 * Splits script source bytes into tokens one at a time on demand, tracking the row and column of
 * each. Next skips blanks and the three comment forms, then reads an identifier, an integer
 * (decimal or $hex), a real, a string literal built from quoted pieces and #codes, or a one- or
 * two-character symbol. Lexical faults come back as a Tok::Error token with a message and position
 * rather than as an exception. Identifiers carry both their source spelling and an uppercased form
 * for case-insensitive matching.
 */
#include "ScriptLexer.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace kscript {

namespace {
bool IsLetter(char c) {
    // Only ASCII letters and the underscore count, so bytes of 0x80 and up outside strings and
    // comments become "Invalid character".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    // Called only after IsHex; OR-ing 0x20 lowercases a letter, so 'C' becomes 'c' and yields 12.
    return (c | 0x20) - 'a' + 10;
}
} // namespace

bool IsReservedWord(const QByteArray& w) {
    static const std::set<QByteArray> words = {
        "AND",    "ARRAY",  "BEGIN",  "CASE",    "CONST", "DIV",     "DO",        "DOWNTO",
        "ELSE",   "END",    "EXCEPT", "FINALLY", "FOR",   "FORWARD", "FUNCTION",  "IF",
        "IN",     "MOD",    "NIL",    "NOT",     "OF",    "OR",      "PROCEDURE", "PROGRAM",
        "RECORD", "REPEAT", "SET",    "SHL",     "SHR",   "THEN",    "TO",        "TRY",
        "TYPE",   "UNTIL",  "VAR",    "WHILE",   "XOR",   "USES"};
    // The words are uppercase, so callers pass the uppercased token text.
    return words.count(w) != 0;
}

void Lexer::Advance() {
    // Only '\n' starts a new row; '\r' counts as one column, so CRLF and LF files give the same
    // rows.
    if (m_pos < m_src.size() && m_src[m_pos] == '\n') {
        ++m_row;
        m_col = 1;
    } else {
        ++m_col;
    }
    ++m_pos;
}

bool Lexer::SkipBlanksAndComments(Token& error) {
    for (;;) {
        const char c = Peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (m_pos < m_src.size() && Peek() != '\n')
                Advance();
        } else if (c == '{' || (c == '(' && Peek(1) == '*')) {
            const bool brace = c == '{';
            // The position is taken at the comment's opening, so an unterminated comment is
            // reported where it began.
            error.row = m_row;
            error.col = m_col;
            Advance();
            if (!brace)
                Advance();
            for (;;) {
                if (m_pos >= m_src.size()) {
                    error.kind = Tok::Error;
                    error.text = "Unterminated comment";
                    return false;
                }
                // Comments do not nest: a brace comment ends at the first '}', and a "(*" comment
                // at the first "*)".
                if (brace && Peek() == '}') {
                    Advance();
                    break;
                }
                if (!brace && Peek() == '*' && Peek(1) == ')') {
                    Advance();
                    Advance();
                    break;
                }
                Advance();
            }
        } else {
            return true;
        }
    }
}

Token Lexer::Next() {
    Token t;
    if (!SkipBlanksAndComments(t))
        return t;
    t.row = m_row;
    t.col = m_col;
    const qsizetype start = m_pos;
    const char c = Peek();
    if (m_pos >= m_src.size()) {
        t.kind = Tok::End;
        return t;
    }
    if (IsLetter(c)) {
        while (IsLetter(Peek()) || IsDigit(Peek()))
            Advance();
        t.kind = Tok::Ident;
        t.raw = m_src.mid(start, m_pos - start);
        t.text = t.raw.toUpper();
        return t;
    }
    // A '$' starts a number only when a hex digit follows; a lone '$' ends up as an invalid
    // character.
    if (IsDigit(c) || (c == '$' && IsHex(Peek(1)))) {
        t.kind = Tok::Int;
        if (c == '$') {
            Advance();
            uint64_t v = 0;
            int digits = 0;
            while (IsHex(Peek())) {
                v = (v << 4) | uint64_t(HexValue(Peek()));
                // Reading goes on past 16 digits, so the whole literal is one error token instead
                // of splitting in two.
                if (++digits > 16) {
                    t.kind = Tok::Error;
                    t.text = "Number out of range";
                }
                Advance();
            }
            // The 64 bits are taken as signed, so $FFFFFFFFFFFFFFFF reads as -1.
            t.ival = int64_t(v);
            return t;
        }
        while (IsDigit(Peek()))
            Advance();
        bool real = false;
        // A dot is taken only before a digit, so "1..5" lexes as 1, "..", 5 for a range.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            real = true;
            Advance();
            while (IsDigit(Peek()))
                Advance();
        }
        // An exponent needs a digit after the optional sign, so "2e" is the integer 2 followed by
        // the identifier "E".
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            real = true;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            while (IsDigit(Peek()))
                Advance();
        }
        t.raw = m_src.mid(start, m_pos - start);
        if (real) {
            t.kind = Tok::Real;
            t.rval = std::strtod(t.raw.constData(), nullptr);
            // Overflowing reals such as 1e999 give infinity and are rejected.
            if (!std::isfinite(t.rval)) {
                t.kind = Tok::Error;
                t.text = "Number out of range";
            }
            return t;
        }
        bool ok = false;
        t.ival = t.raw.toLongLong(&ok);
        // toLongLong fails on values past the int64 range, so 9223372036854775808 is an error.
        if (!ok) {
            t.kind = Tok::Error;
            t.text = "Number out of range";
        }
        return t;
    }
    if (c == '\'' || c == '#') {
        // A run of quoted pieces and #nn / #$hh characters is one literal.
        t.kind = Tok::String;
        for (;;) {
            if (Peek() == '\'') {
                Advance();
                for (;;) {
                    if (m_pos >= m_src.size() || Peek() == '\n' || Peek() == '\r') {
                        t.kind = Tok::Error;
                        t.text = "Unterminated string";
                        return t;
                    }
                    if (Peek() == '\'') {
                        // A doubled quote inside a quoted piece stands for one quote character.
                        if (Peek(1) == '\'') {
                            t.text.append('\'');
                            Advance();
                            Advance();
                            continue;
                        }
                        Advance();
                        break;
                    }
                    t.text.append(Peek());
                    Advance();
                }
            } else if (Peek() == '#') {
                Advance();
                int64_t v = 0;
                if (Peek() == '$' && IsHex(Peek(1))) {
                    Advance();
                    // Digits stop being read once the value reaches 0x10000, which keeps v from
                    // overflowing; the range check below then rejects it, so #300 is an error
                    // while #65 gives 'A'.
                    while (IsHex(Peek()) && v < 0x10000) {
                        v = v * 16 + HexValue(Peek());
                        Advance();
                    }
                } else if (IsDigit(Peek())) {
                    while (IsDigit(Peek()) && v < 0x10000) {
                        v = v * 10 + (Peek() - '0');
                        Advance();
                    }
                } else {
                    t.kind = Tok::Error;
                    t.text = "Invalid character code";
                    return t;
                }
                if (v > 255) {
                    t.kind = Tok::Error;
                    t.text = "Invalid character code";
                    return t;
                }
                t.text.append(char(v));
            } else {
                break;
            }
        }
        t.raw = m_src.mid(start, m_pos - start);
        return t;
    }
    t.kind = Tok::Symbol;
    // Two-character symbols are tried first, so ":=" is not split into ':' and '='.
    static const char* const two[] = {":=", "<>", "<=", ">=", ".."};
    for (const char* s : two) {
        if (c == s[0] && Peek(1) == s[1]) {
            Advance();
            Advance();
            t.text = s;
            t.raw = t.text;
            return t;
        }
    }
    if (QByteArray("+-*/=<>()[],;:.^@").contains(c)) {
        Advance();
        t.text = QByteArray(1, c);
        t.raw = t.text;
        return t;
    }
    // The offending byte is consumed, so the next call moves on instead of repeating the same
    // error.
    Advance();
    t.kind = Tok::Error;
    t.text = "Invalid character";
    return t;
}

} // namespace kscript
