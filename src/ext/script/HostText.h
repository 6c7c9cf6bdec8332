#pragma once
// Text routines the look-up scripts call: entity decoding, replacing without
// regard to case and the query-string encoding of addresses. All work on the
// scripts' Windows-1251 bytes.
#include <QByteArray>
#include <functional>

namespace HostText {
// Decodes the 96 named entities of the Latin-1 range ("&Eacute;" gives "E"),
// each name in turn, as often as it occurs, also where a replacement makes it
// occur again; other references stay as they are.
QByteArray HTMLDecode(const QByteArray& value);
// S with every occurrence of Old replaced by New, compared under the
// Windows-1251 upper-casing; an empty Old gives S. Reserve, when set, is
// told the result's size before it is built, and may throw to refuse it.
QByteArray StringReplace(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText,
                         const std::function<void(qint64)>& reserve = {});
// Latin letters and digits stay, a blank becomes "+", every other byte "%"
// and two lower-case hexadecimal digits.
QByteArray CodingURL(const QByteArray& url);
} // namespace HostText
