/*
 * Writes old-format bases for conversion benchmarks. A 3.05f file is built in memory here, and the
 * settings offset in its header is patched once the records' length is known. A 3.06a file gets
 * compressed RTF descriptions, is written by WriteGeneratedBase, and then has its count and
 * version overwritten in place. Both kinds are written under a .part name and renamed at the end.
 * CachedOldBase reuses a file whose name records count, seed, generator version and format
 * version.
 */
#include "common/OldBaseGenerator.h"

#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/Errors.h"
#include "base/FileLayer.h"
#include "base/FilmClass.h"
#include "base/Stream.h"
#include "base/Win1251.h"
#include "base/ZCodec.h"
#include "common/BaseGenerator.h"
#include "common/FilmGenerator.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

namespace {

// One small photograph-like JPEG for every picture: decoding it costs what
// a real cover costs.
const QByteArray& CoverJpeg() {
    // Built once on first use from its own random source seeded 7, so every description holds the
    // same picture bytes whatever generator the caller passes.
    static const QByteArray bytes = [] {
        QImage image(96, 72, QImage::Format_RGB32);
        TBenchRandom random(7);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgb((x * 3 + int(random.Below(40))) & 0xFF,
                                    (y * 3 + int(random.Below(40))) & 0xFF,
                                    int(random.Below(256))));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // Saved as JPEG at quality 85 into out through the buffer.
        image.save(&buffer, "JPEG", 85);
        return out;
    }();
    return bytes;
}

// Text as RTF: Windows-1251 bytes above 127 as "\'hh", the RTF specials
// escaped.
QByteArray RtfText(const QString& text) {
    // Each byte of the Windows-1251 text becomes one RTF token. A byte 0xE0 becomes \'e0 and '{'
    // becomes \{. Four bytes per input byte covers the longest token.
    const QByteArray bytes = Win1251::Encode(text);
    QByteArray out;
    out.reserve(bytes.size() * 4);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
        } else {
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += c;
        }
    }
    return out;
}

QString PlotSentence(TBenchRandom& random) {
    static const QStringList words =
        QStringLiteral("герой город ночь дорога тайна прошлое семья друг враг война любовь "
                       "судьба письмо поезд остров деревня детектив капитан находит теряет "
                       "встречает скрывает узнаёт спасает старый молодой странный опасный "
                       "неожиданно снова однажды наконец история погоня загадка надежда")
            .split(QLatin1Char(' '));
    // 6 to 17 words. Since n is at least 6, s[0] exists to be capitalised; the sentence ends with
    // a period and a space.
    const int n = 6 + int(random.Below(12));
    QStringList sentence;
    for (int i = 0; i < n; ++i)
        sentence << words[int(random.Below(uint32_t(words.size())))];
    QString s = sentence.join(QLatin1Char(' '));
    s[0] = s[0].toUpper();
    return s + QStringLiteral(". ");
}

void WriteList(TStream& s, const TStrList& list) {
    list.SaveToStream(s);
}

// A 3.05f record: the fixed part, then disks, files and streams without
// tags. The reader puts each stream at the head of its chain, so the chains
// are written in reverse to come back as they are.
template <class Stream> std::vector<const Stream*> Reversed(const Stream* first) {
    // Inserting at the front reverses the chain: A->B comes out as [B, A].
    std::vector<const Stream*> all;
    for (const Stream* s = first; s; s = s->Next.get())
        all.insert(all.begin(), s);
    return all;
}

// Writes the fixed part, then for each disk its number, label, file system, serial and file count,
// then each file's video and audio streams, size and name. The title and detail lists follow, then
// the description bytes unchanged.
void WriteRecord305f(TStream& s, const TFilmType& film, const QByteArray& description) {
    s.WriteBytes(WriteFixedPart(film));
    for (const auto& disk : film.Disks) {
        s.WriteInt32(disk->Number);
        WriteStr(s, disk->VolumeLabel);
        WriteStr(s, disk->FileSystem);
        s.WriteInt32(disk->Serial);
        // The file count is written as one less than the number of files.
        s.WriteInt32(int32_t(disk->Files.size()) - 1);
        for (const auto& file : disk->Files) {
            const auto videos = Reversed(file->FirstVideo.get());
            s.WriteInt32(int32_t(videos.size()));
            for (const TVideoStream* v : videos) {
                s.WriteInt32(v->Resolution);
                s.WriteByte(v->BitCount);
                s.WriteInt32(v->Duration);
                s.WriteDouble(v->FrameRate);
                WriteStr(s, v->Codec);
            }
            const auto audios = Reversed(file->FirstAudio.get());
            s.WriteInt32(int32_t(audios.size()));
            for (const TAudioStream* a : audios) {
                s.WriteInt32(a->SampleRate);
                s.WriteByte(a->Channels);
                s.WriteInt32(a->BitRate);
                s.WriteInt32(a->Duration);
                s.WriteInt32(a->FormatTag);
            }
            // The 3.05f record holds the size in 32 bits; int32_t keeps the low 32 bits of the
            // 64-bit size.
            s.WriteInt32(int32_t(file->Size));
            WriteStr(s, file->Name);
        }
    }
    WriteList(s, film.TranslatedTitles);
    WriteList(s, film.OriginalTitles);
    WriteList(s, film.Details);
    s.WriteBytes(description);
}

void PutInt32(QByteArray& bytes, int at, int32_t value) {
    qToLittleEndian<int32_t>(value, bytes.data() + at);
}

// Header: the film count (not minus one), the settings offset, the version;
// the records; the settings block of a new base.
void Write305f(const TFilmList& films, const QString& fileName) {
    TMemoryStream s;
    // The header holds the film count itself, then the settings offset, left 0 until the records
    // are written, then the version 0x305F.
    s.WriteInt32(int32_t(films.size()));
    s.WriteInt32(0);
    s.WriteInt32(0x305F);
    for (const auto& film : films)
        WriteRecord305f(s, *film, film->Description);
    // The settings start where the last record ends. That position is patched into bytes 4-7 after
    // the settings are saved.
    const qint64 settings = s.Position();
    // A base object made only to produce the default settings of a new base, which are stored into
    // a TConfig and saved at that offset.
    TFilmClass base(QString(), false, QStringLiteral("genbase"));
    SetDefaultSettings(base);
    TConfig config;
    StoreBaseSettings(base, config);
    config.SaveToStream(s, settings);
    QByteArray bytes = s.Data();
    PutInt32(bytes, 4, int32_t(settings));
    QFile out(fileName);
    // A failed open or a short write raises EWriteError. The .part file is removed at the start of
    // the next WriteOldBase.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("The base was not written: ") + fileName);
}

} // namespace

QByteArray GenerateRtfDescription(TBenchRandom& random, const QString& title) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 "
                     "Arial;}{\\f1\\froman\\fcharset204 Times New Roman;}}"
                     "{\\colortbl ;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
                     "\\viewkind4\\uc1\\pard\\qc\\f0\\fs32\\b ";
    rtf += RtfText(title) + "\\b0\\par\\pard\\f1\\fs20 ";
    // 2 to 5 paragraphs of 3 to 8 sentences each; each paragraph ends with \par and CRLF.
    const int paragraphs = 2 + int(random.Below(4));
    for (int p = 0; p < paragraphs; ++p) {
        const int sentences = 3 + int(random.Below(6));
        for (int i = 0; i < sentences; ++i)
            rtf += RtfText(PlotSentence(random));
        rtf += "\\par\r\n";
    }
    rtf += "\\cf1\\i " + RtfText(QStringLiteral("Рейтинг: ")) +
           QByteArray::number(random.Below(10)) + "\\i0\\cf0\\par ";
    // 70% of descriptions embed the cover as hex, in lines of 128 hex digits (64 bytes).
    if (random.Chance(70)) {
        rtf += "{\\pict\\jpegblip\\picw96\\pich72\\picwgoal1440\\pichgoal1080 ";
        const QByteArray hex = CoverJpeg().toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            rtf += hex.mid(i, 128) + "\r\n";
        rtf += "}\\par ";
    }
    rtf += "}";
    // The whole RTF text is compressed as one block, and that block becomes the description.
    return CompressBlock(rtf);
}

void GiveRtfDescriptions(TFilmList& films, uint64_t seed) {
    // The descriptions get their own random sequence derived from Seed, so the same seed always
    // gives the same descriptions.
    TBenchRandom random(seed ^ 0x306A);
    for (auto& film : films) {
        // The first translated title is the bold heading. DescriptionSize follows the new
        // compressed bytes, and the offset is reset to 0.
        film->Description = GenerateRtfDescription(random, film->TranslatedTitles.Get(0));
        film->DescriptionSize = int32_t(film->Description.size());
        film->DescriptionOffset = 0;
    }
}

void WriteOldBase(int32_t version, TFilmList films, const QString& fileName, uint64_t seed) {
    // The file is written under a .part name, removed first, and renamed only at the end. A failed
    // run therefore leaves nothing under the final name for CachedOldBase to reuse.
    const QString temp = fileName + QStringLiteral(".part");
    FileLayer::Remove(temp);
    if (version == 0x305F) {
        Write305f(films, temp);
    } else {
        // 3.06a records are those of the current format; only the
        // descriptions and the header differ.
        GiveRtfDescriptions(films, seed);
        // The count is taken before films is moved into the writer.
        const int32_t count = int32_t(films.size());
        WriteGeneratedBase(std::move(films), temp);
        QFile file(temp);
        if (!file.open(QIODevice::ReadWrite))
            throw EWriteError(QStringLiteral("The base was not written: ") + temp);
        // Patches the header in place: the film count into bytes 0-3 and the version into bytes
        // 8-11. The offset in bytes 4-7 stays as the writer left it.
        QByteArray header(4, '\0');
        PutInt32(header, 0, count);
        file.write(header);
        file.seek(8);
        PutInt32(header, 0, version);
        file.write(header);
    }
    FileLayer::Rename(temp, fileName);
}

QString CachedOldBase(int32_t version, int count, uint64_t seed) {
    constexpr int GeneratorVersion = 1;
    // The name records count, seed, GeneratorVersion and the hex version, for example
    // films-1000-seed2004-v1.305f.mvk. Changing GeneratorVersion makes new names, so files cached
    // under the old value are not reused.
    const QString name = BenchDataDir() + QStringLiteral("/films-%1-seed%2-v%3.%4.mvk")
                                              .arg(count)
                                              .arg(seed)
                                              .arg(GeneratorVersion)
                                              .arg(QString::number(version, 16));
    // A file is generated only when the name is missing; an existing file is returned as it is,
    // whatever it holds.
    if (!QFileInfo::exists(name))
        WriteOldBase(version, GenerateBase(count, seed), name, seed);
    return name;
}
