/*
 * Converts stored numbers to display text and back: versions, times, resolutions, four-character
 * codes, padded and grouped numbers, and stored style numbers to font and pen styles. Parsers go
 * through StrToInt64, which throws EConvertError with one shared message. They pair with the
 * formatters: TimeStrToSeconds reads what SecondsToTimeStr writes, and StrToResolution reads what
 * ResolutionToStr writes. Four-character codes are handled lowest byte first and translated
 * through Win1251.
 */
#include "MyUtils.h"

#include "Errors.h"
#include "Win1251.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>

// Bits 12 and up become hex, then bits 4 to 11 become two hex digits, then the low four bits
// follow: 0x1234 gives "1.234".
QString VersionToStr(int version) {
    return QString::number(uint32_t(version) >> 12, 16).toUpper() + QLatin1Char('.') +
           QStringLiteral("%1").arg((version >> 4) & 0xFF, 2, 16, QLatin1Char('0')).toUpper() +
           QString::number(version & 0xF, 16);
}

QString SplitToLines(const QString& text, const QString& separator) {
    if (separator.isEmpty() || !text.contains(separator))
        return text;
    const QStringList pieces = text.split(separator);
    QStringList lines;
    for (int i = 0; i < pieces.size(); ++i) {
        const bool first = i == 0;
        const bool last = i == pieces.size() - 1;
        // Only an empty first or last piece is dropped, so a separator at either end adds no blank
        // line while inner empty pieces stay: "a;b;" with ";" gives "a\r\nb".
        if ((first || last) && pieces[i].isEmpty())
            continue;
        lines << pieces[i];
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString PadRight(const QString& text, int length) {
    if (text.size() >= length)
        return text;
    // The spaces go before the text, so "7" with length 3 gives "  7".
    return QString(length - text.size(), QLatin1Char(' ')) + text;
}

QString PadZero2(const QString& text) {
    return text.size() == 1 ? QStringLiteral("0") + text : text;
}

QString AbbreviateMiddle(const QString& text, int maxLength, int head, const QString& filler) {
    if (text.size() <= maxLength)
        return text;
    // head leading and maxLength - head trailing characters surround a space-wrapped triple
    // filler: 20 characters, maxLength 10, head 4 and filler "." give 4 + 5 + 6 = 15 characters.
    const int tail = std::max(0, maxLength - head);
    return text.left(head) + QLatin1Char(' ') + filler.repeated(3) + QLatin1Char(' ') +
           text.right(tail);
}

QString GroupDigits(uint64_t value, const QString& separator) {
    const QString digits = QString::number(value);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three: 1234567 with " " gives "1 234 567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString SecondsToTimeStr(int64_t seconds) {
    const bool negative = seconds < 0;
    const uint64_t s = negative ? uint64_t(0) - uint64_t(seconds) : uint64_t(seconds);
    const uint64_t h = s / 3600, m = (s / 60) % 60, sec = s % 60;
    QString text;
    if (h > 0)
        text = QStringLiteral("%1:%2:%3")
                   .arg(h)
                   .arg(m, 2, 10, QLatin1Char('0'))
                   .arg(sec, 2, 10, QLatin1Char('0'));
    else
        text = QStringLiteral("0:%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
    return negative ? QStringLiteral("-") + text : text;
}

int64_t StrToInt64(const QString& text) {
    bool ok = false;
    // Text with leading or trailing white space becomes empty here, so toLongLong fails and it
    // throws; the message quotes the original text.
    const QString t = text.trimmed() == text ? text : QString();
    qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

int32_t StrToInt(const QString& text) {
    const int64_t v = StrToInt64(text);
    if (v < INT32_MIN || v > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int32_t(v);
}

QString TakeTimePart(QString& text) {
    const int pos = text.lastIndexOf(QLatin1Char(':'));
    if (pos < 0) {
        QString whole = text;
        text.clear();
        return whole;
    }
    QString part = text.mid(pos);
    text.truncate(pos);
    return part;
}

int64_t TimeStrToSeconds(const QString& source) {
    QString text = source;
    if (text.isEmpty())
        return 0;
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    static const int64_t factors[] = {1, 60, 3600};
    int64_t total = 0;
    for (int64_t factor : factors) {
        // Parts are taken from the right: seconds first, then minutes and hours only while text
        // remains. "1:02:05" gives 5 + 2*60 + 1*3600 = 3725, and minutes above 59 are simply
        // added.
        if (text.isEmpty() && factor != 1)
            break;
        QString part = TakeTimePart(text);
        if (part.startsWith(QLatin1Char(':')))
            part.remove(0, 1);
        total += int64_t(StrToInt(part)) * factor;
    }
    return negative ? -total : total;
}

int64_t StrToResolution(const QString& text) {
    const int x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    const int64_t w = StrToInt(text.left(x));
    const int64_t h = StrToInt(text.mid(x + 1));
    // "720x576" gives 720*65536 + 576 = 47186496, and ResolutionToStr splits the high and low 16
    // bits back apart.
    return w * 65536 + h;
}

QString ResolutionToStr(int32_t value) {
    return QString::number(uint32_t(value) >> 16) + QLatin1Char('x') +
           QString::number(uint32_t(value) & 65535u);
}

QString FourCCToStr(int32_t code, QChar filler) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((uint32_t(code) >> (8 * i)) & 0xFF);
    QString text = Win1251::Decode(bytes);
    for (int i = 0; i < 4; ++i)
        if (static_cast<unsigned char>(bytes[i]) < 31)
            text[i] = filler;
    return text;
}

namespace {

int32_t FourCCFromBytes(const QByteArray& bytes) {
    uint32_t code = 0;
    // At most four bytes are read, lowest first; missing bytes stay zero.
    for (int i = 0; i < std::min<int>(4, int(bytes.size())); ++i)
        code |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return int32_t(code);
}

} // namespace

int32_t StrToFourCC(const QString& text) {
    return FourCCFromBytes(Win1251::Encode(text.left(4)));
}

int32_t StrToFourCC(const TPackedText& text) {
    return FourCCFromBytes(Win1251::Encode(text));
}

int GradientCaptionTag(int tag, bool useGradient) {
    switch (tag) {
    case 1:
    case 3:
        // Tags 1 and 3 form one pair and 2 and 4 another; useGradient picks 1 or 2, otherwise 3 or
        // 4, and any other tag gives 1.
        return useGradient ? 1 : 3;
    case 2:
    case 4:
        return useGradient ? 2 : 4;
    default:
        return 1;
    }
}

uint8_t FontStyleToByte(const TFontStyles& style) {
    // Bit 0 holds Bold and bit 1 Italic; ByteToFontStyle ignores the other bits.
    return uint8_t((style.Bold ? 1 : 0) | (style.Italic ? 2 : 0));
}

TFontStyles ByteToFontStyle(uint8_t value) {
    TFontStyles s;
    s.Bold = value & 1;
    s.Italic = value & 2;
    return s;
}

Qt::PenStyle LineStyleToPenStyle(int index) {
    switch (index) {
    case 0:
        return Qt::SolidLine;
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::NoPen;
    }
}
