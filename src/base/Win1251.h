#pragma once
// The one Windows-1251 codec of the program. Every file, plug-in and script
// boundary goes through it. All 256 byte values survive a round trip: 0x98,
// unassigned in Windows-1251, maps to U+0098 and back.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

class TPackedText;

namespace Win1251 {

// Bytes to text.
QString Decode(const char* data, qsizetype size);
QString Decode(const QByteArray& bytes);
// Text to bytes; a character the code page cannot hold becomes "?".
QByteArray Encode(const QString& text);
// The same into Out, which has room for Size bytes: one byte per character.
void EncodeTo(const QChar* text, qsizetype size, char* out);
void EncodeTo(QLatin1StringView text, char* out);
// A packed text's bytes without building a QString on the way.
QByteArray Encode(const TPackedText& text);
// True when every character of the text has a Windows-1251 byte.
bool CanEncode(const QString& text);

// Upper-casing of stored names and filter keywords, the system's upper-casing
// of the code page: Latin letters and every Cyrillic lower-case letter it
// holds (а-я, ё, ђ ѓ љ њ ќ ћ џ ў ј ґ є ѕ і ї) to its capital, nothing else.
unsigned char UpCaseByte(unsigned char byte);
// The same as a table of the 256 bytes, for loops over many.
const unsigned char* UpCaseTable();
QByteArray UpCase(const QByteArray& bytes);
void UpCaseInPlace(char* bytes, qsizetype size);
QString UpCase(const QString& text);
// Comparison without regard to case under the same table.
bool SameText(const QString& a, const QString& b);
int CompareText(const QByteArray& a, const QByteArray& b);

} // namespace Win1251
