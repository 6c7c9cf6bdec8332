#pragma once
// Small conversions between numbers, times and their texts that every part
// of the program shares.
#include <QString>
#include <Qt>
#include <cstdint>

class TPackedText;

// Format version as text: 0x306C gives "3.06c".
QString VersionToStr(int version);

// The pieces of Text between separators joined with CR LF.
QString SplitToLines(const QString& text, const QString& separator);
// Spaces in front until the text has `length` characters.
QString PadRight(const QString& text, int length);
// A one-character text gets a leading "0".
QString PadZero2(const QString& text);
QString AbbreviateMiddle(const QString& text, int maxLength, int head, const QString& filler);
QString GroupDigits(uint64_t value, const QString& separator);

// "h:mm:ss" from one hour on, "0:m:ss" below; negative values get "-".
QString SecondsToTimeStr(int64_t seconds);
// [-][[h:]m:]s to seconds; raises EConvertError on a part that is not a
// 32-bit decimal integer.
int64_t TimeStrToSeconds(const QString& text);
// Removes and returns the part after the last ":" (with the colon).
QString TakeTimePart(QString& text);

// "640x480" to 640 * 65536 + 480, in 64 bits so that a typed width of 65536
// or more does not wrap onto small resolutions; raises EConvertError.
int64_t StrToResolution(const QString& text);
QString ResolutionToStr(int32_t value);

// Four-character codes, lowest byte first; codes below 31 become `filler`.
QString FourCCToStr(int32_t code, QChar filler);
int32_t StrToFourCC(const QString& text);
int32_t StrToFourCC(const TPackedText& text);

// Caption tag of a docked window after the gradient switch changed.
int GradientCaptionTag(int tag, bool useGradient);

// Stored font style: bit 0 bold, bit 1 italic.
struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TFontStyles&) const = default;
};
uint8_t FontStyleToByte(const TFontStyles& style);
TFontStyles ByteToFontStyle(uint8_t value);

// Grid line style 0..4 to a pen style; any other index draws no line.
Qt::PenStyle LineStyleToPenStyle(int index);

// Decimal integer as the class library reads it; raises EConvertError.
int64_t StrToInt64(const QString& text);
int32_t StrToInt(const QString& text);
