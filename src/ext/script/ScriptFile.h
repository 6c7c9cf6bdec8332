#pragma once
// The text of a script file. Scripts were written in Windows-1251; one saved
// as UTF-8 (with a byte-order mark, or valid UTF-8 with non-ASCII bytes) is
// read as UTF-8, and saved back the way it was read.
#include <QByteArray>
#include <QString>

namespace ScriptFile {

enum class TEncoding { Win1251, Utf8, Utf8Bom };

struct TText {
    QString Text;
    TEncoding Encoding = TEncoding::Win1251;
};

TText Decode(const QByteArray& bytes);
// Win1251 writes "?" for a character the code page lacks (see CanEncode).
QByteArray Encode(const QString& text, TEncoding encoding);
bool CanEncode(const QString& text, TEncoding encoding);

} // namespace ScriptFile
