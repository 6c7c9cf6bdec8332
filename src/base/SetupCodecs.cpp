/*
 * Turns codec ids into list and edit texts and back, imports plain-text codec lists as entries,
 * and keeps picture indexes in step when a picture is removed. It also chooses how a codec file
 * name is stored. The functions share no state; the two edit conversions both pass through the
 * 8-digit hexadecimal form.
 */
#include "base/SetupCodecs.h"

#include "base/Errors.h"
#include "base/MyUtils.h"
#include "base/Win1251.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString CodecListText(const TCodecInfoStruc& entry, bool showNames) {
    if (showNames)
        return entry.Name;
    return entry.Audio ? CodecIdHex(entry.Id) : FourCCToStr(entry.Id, QLatin1Char(' '));
}

QString CodecIdHex(int32_t id) {
    // The cast to unsigned makes a negative id print as eight digits: -1 gives FFFFFFFF, and 255
    // gives 000000FF.
    return QStringLiteral("%1").arg(uint32_t(id), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<int32_t> ParseCodecIdHex(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    for (const QChar c : digits)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F)
            return std::nullopt;
    // Eight hexadecimal digits always fit an unsigned 32-bit value; FFFFFFFF comes back as -1.
    return int32_t(digits.toUInt(nullptr, 16));
}

QString CodecIdEditToChars(const QString& hexText) {
    const std::optional<int32_t> id = ParseCodecIdHex(hexText);
    return id ? FourCCToStr(*id, QLatin1Char('_')) : QString();
}

QString CodecCharsToIdHex(const QString& chars) {
    return CodecIdHex(StrToFourCC(chars));
}

TCodecInfoList ParseCodecList(const QByteArray& data, bool audio, const QString& fileName) {
    if (data.size() > MaxCodecListBytes)
        throw EReadError(QStringLiteral("Файл ") + fileName +
                         QStringLiteral(" слишком велик для списка кодеков."));
    if (data.contains('\0'))
        throw EReadError(QStringLiteral("Файл ") + fileName +
                         QStringLiteral(" не является текстовым списком кодеков."));
    QString text = Win1251::Decode(data);
    // CR LF and a lone CR both become LF before the split, so all three line-ending styles give
    // the same lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not begin another.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    TCodecInfoList entries;
    qsizetype at = 0;
    // Past the last line, next gives an empty string, so a record cut short gets empty fields
    // instead of failing.
    const auto next = [&]() { return at < lines.size() ? lines[at++] : QString(); };
    while (at < lines.size()) {
        TCodecInfoStruc entry;
        entry.Name = next();
        const QString idLine = next();
        entry.IANAName = next();
        entry.FormatTag = next();
        QStringList comment;
        while (at < lines.size()) {
            const QString line = next();
            if (line.startsWith(QStringLiteral("---")))
                break;
            comment << line;
        }
        entry.Comment = comment.join(QStringLiteral("\r\n"));
        entry.Audio = audio ? 1 : 0;
        entry.PictureIndex = -1;
        if (audio) {
            const std::optional<int32_t> id = ParseCodecIdHex(idLine);
            // An audio record whose id line is not hexadecimal is dropped after its lines are
            // consumed, so the next record still starts in the right place.
            if (!id)
                continue;
            entry.Id = *id;
        } else {
            entry.Id = StrToFourCC(idLine.left(4));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void DeleteCodecPicture(TCodecInfoList& infos, TCodecPictureList& pictures, int index) {
    if (index < 0 || index >= int(pictures.size()))
        return;
    pictures.erase(pictures.begin() + index);
    for (TCodecInfoStruc& entry : infos) {
        // With pictures 0..3 and 1 deleted, entries on 1 lose their picture, those on 3 move to 2,
        // and those on 0 stay.
        if (entry.PictureIndex == index)
            entry.PictureIndex = -1;
        else if (entry.PictureIndex > index)
            --entry.PictureIndex;
    }
}

QString StoredCodecFileName(const QString& fileName, const QString& baseDir) {
    if (fileName.isEmpty() || baseDir.isEmpty())
        return fileName;
    const QFileInfo file(fileName);
    // canonicalPath is empty for a folder that does not exist, so a missing folder never matches.
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    const QString base = QDir(baseDir).canonicalPath();
    if (!folder.isEmpty() && folder == base)
        return file.fileName();
    return fileName;
}
