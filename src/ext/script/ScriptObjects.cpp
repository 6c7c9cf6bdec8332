/*
 * Implements TScriptStringList: a list of byte-string lines with a Sorted flag, using
 * case-insensitive Windows-1251 comparison throughout. Find is a binary search, so while Sorted is
 * set Add and IndexOf depend on Lines really being in order; Sort, SetText and SetCommaText
 * restore that order. Text and CommaText turn the list into one string, and SetText and
 * SetCommaText parse one back, replacing every line. Bytes estimates the size as each line's bytes
 * plus kLineBytes.
 */
#include "ScriptObjects.h"

#include "base/Win1251.h"

#include <algorithm>

namespace kscript {

int64_t TScriptStringList::Bytes() const {
    int64_t total = 0;
    for (const QByteArray& l : Lines)
        total += l.size() + kLineBytes;
    return total;
}

int TScriptStringList::Add(const QByteArray& s) {
    if (!Sorted) {
        Lines.append(s);
        return int(Lines.size()) - 1;
    }
    int index;
    Find(s, index);
    // Find's index is the first line not less than s, so a new duplicate goes before its existing
    // equals.
    Lines.insert(index, s);
    return index;
}

bool TScriptStringList::Find(const QByteArray& s, int& index) const {
    // This is a lower-bound search. For ["a","c"] and "b", mid 0 moves lo to 1, then mid 1 moves
    // hi to 0; the result is index 1 and not found.
    int lo = 0, hi = int(Lines.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Win1251::CompareText(Lines[mid], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    index = lo;
    return found;
}

int TScriptStringList::IndexOf(const QByteArray& s) const {
    if (Sorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    // An unsorted list is searched linearly, and the first case-insensitive match wins.
    for (int i = 0; i < Lines.size(); ++i)
        if (Win1251::CompareText(Lines[i], s) == 0)
            return i;
    return -1;
}

void TScriptStringList::Sort() {
    // A stable sort keeps lines that compare equal in their prior order.
    std::stable_sort(Lines.begin(), Lines.end(), [](const QByteArray& a, const QByteArray& b) {
        return Win1251::CompareText(a, b) < 0;
    });
}

QByteArray TScriptStringList::Text() const {
    QByteArray out;
    for (const QByteArray& l : Lines)
        out += l + "\r\n";
    return out;
}

void TScriptStringList::SetText(const QByteArray& text) {
    Lines.clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
        Lines.append(text.mid(start, i - start));
        // CR, LF and CRLF each end a line, while LF followed by CR ends two. A final break adds no
        // empty line, so "a\r\nb\n" gives ["a","b"], and empty text gives an empty list.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n')
            ++i;
        start = i;
    }
    if (Sorted)
        Sort();
}

QByteArray TScriptStringList::CommaText() const {
    QByteArray out;
    for (int i = 0; i < Lines.size(); ++i) {
        if (i)
            out += ',';
        const QByteArray& l = Lines[i];
        // A line is quoted when it is empty or holds a comma, a quote or any byte at or below
        // space; embedded quotes are doubled. ["a b","x"] gives "\"a b\",x".
        bool quote = l.isEmpty();
        for (char c : l)
            if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= ' ')
                quote = true;
        if (!quote) {
            out += l;
            continue;
        }
        out += '"';
        for (char c : l) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void TScriptStringList::SetCommaText(const QByteArray& text) {
    Lines.clear();
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QByteArray item;
        // Blanks split unquoted items just as commas do. A quoted item keeps its blanks and reads
        // "" as one quote, and an unterminated quote runs to the end.
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != ',' && static_cast<unsigned char>(text[i]) > ' ')
                item += text[i++];
        }
        Lines.append(item);
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            // A trailing comma yields a final empty item, so 'a, "b ""c""",' gives ["a", "b
            // \"c\"", ""].
            if (i >= n)
                Lines.append(QByteArray());
        }
    }
    if (Sorted)
        Sort();
}

} // namespace kscript
