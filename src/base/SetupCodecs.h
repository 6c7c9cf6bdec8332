#pragma once
// The codec page of the settings dialog without its widgets: the texts of
// the codec lists, the two linked id edits, the plain-text codec lists that
// can be imported, and keeping picture indexes right when a picture goes.
#include "base/CodecInfo.h"

#include <QByteArray>
#include <QString>
#include <optional>

// An entry as a list item: its name, or its id (audio: 8 hexadecimal
// digits; video: four characters, control characters as spaces).
QString CodecListText(const TCodecInfoStruc& entry, bool showNames);

// The id as 8 hexadecimal digits, capitals.
QString CodecIdHex(int32_t id);
// The text of the id edit as a number: up to 8 hexadecimal digits, blanks
// around them allowed; none otherwise.
std::optional<int32_t> ParseCodecIdHex(const QString& text);
// What the character edit shows for the text of the id edit: the id's four
// characters (FourCCToStr, lowest byte first, control characters as "_"),
// empty when the text is not a number.
QString CodecIdEditToChars(const QString& hexText);
// What the id edit shows for the text of the character edit: the character
// codes c1..c4 (Windows-1251, a missing one 0) as c1 + 256 c2 + 65536 c3 +
// c4 << 24 in 8 hexadecimal digits.
QString CodecCharsToIdHex(const QString& chars);

// A plain-text codec list larger than this is refused.
inline constexpr qint64 MaxCodecListBytes = 16 * 1024 * 1024;
// The entries of a plain-text codec list (Windows-1251): records of a name
// line, an id line (video: its first four characters as a four-character
// code; audio: a hexadecimal number, a record without one is dropped), an
// IANA line, a format-tag line and comment lines up to a line beginning
// with "---" or the end, joined with CR LF. Every entry gets no picture.
// Raises EReadError for data with NUL bytes or over MaxCodecListBytes.
TCodecInfoList ParseCodecList(const QByteArray& data, bool audio, const QString& fileName);

// Removes picture Index; entries that showed it show none, entries showing
// a later picture keep it under its new index. Nothing for an index outside
// the list.
void DeleteCodecPicture(TCodecInfoList& infos, TCodecPictureList& pictures, int index);

// The codec file name a base stores for a file opened through the page: the
// bare file name when the file lies in the base's folder, else the path.
QString StoredCodecFileName(const QString& fileName, const QString& baseDir);
