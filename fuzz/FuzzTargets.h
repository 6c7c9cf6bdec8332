#pragma once
// The bodies of the fuzz targets. The libFuzzer entry points in fuzz_*.cpp
// call them, and tests/tst_fuzzinputs.cpp replays the stored findings and
// seeds through the same functions in the normal test build. Each body
// accepts the errors a reader is designed to raise on bad input; anything
// else (another exception, a crash, a sanitizer report) is a finding.
#include "base/BaseReader.h"
#include "base/CodecInfo.h"
#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/Description.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/OldBases.h"
#include "base/RtfReader.h"
#include "base/Settings305d.h"
#include "base/Stream.h"
#include "base/ZCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// A file in a folder of this process, removed at exit; in memory where the
// system has a memory file system, so the syncs of a save cost nothing.
inline QString TempFile(const char* name) {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/kino-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/kino-fuzz-XXXXXX"));
    if (!dir.isValid())
        Fail("no temporary folder");
    return dir.filePath(QString::fromLatin1(name));
}

inline void WriteFile(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write a temporary file");
}

inline QByteArray ReadFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        Fail("cannot read a temporary file");
    return f.readAll();
}

// Compressed blocks: unpacking any bytes either works or raises the codec's
// error; packing any bytes unpacks to the same bytes.
inline int ZCodec(const uint8_t* data, size_t size) {
    const QByteArray in = Bytes(data, size);
    try {
        DecompressBlock(in);
    } catch (const EZDecompressionError&) {
    }
    try {
        DecompressBuf(in);
    } catch (const EZDecompressionError&) {
    }
    const QByteArray block = CompressBlock(in);
    if (DecompressBlock(block) != in)
        Fail("a packed block does not unpack to its input");
    return 0;
}

// TConfig streams: loading any bytes either works or raises the loader's
// read error; what loaded saves to a stream that loads again and saves to
// the same bytes.
inline int Config(const uint8_t* data, size_t size) {
    TMemoryStream in(Bytes(data, size));
    TConfig config;
    try {
        config.LoadFromStream(in, 0);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream first;
    config.SaveToStream(first, 0);
    TConfig again;
    try {
        again.LoadFromStream(first, 0);
    } catch (const EReadError&) {
        Fail("a saved store does not load");
    }
    TMemoryStream second;
    again.SaveToStream(second, 0);
    if (first.Data() != second.Data())
        Fail("a loaded store saves differently after a second load");
    return 0;
}

// The user of a damaged base: agrees to convert, skips every damaged record
// and has the diagnostic extract of the first ones written, as the
// read-error dialog's button does.
class TSkipPrompts : public TPrompts {
public:
    int ReadErrors = 0;
    QStringList Texts;
    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons buttons) override {
        Texts << text;
        return (buttons & mbYes) ? TModalResult::Yes : TModalResult::OK;
    }
    TReadErrorChoice ReadError(const TReadErrorReport& report) override {
        // A damaged file may call for hundreds of choices; the first few
        // extracts cover the extract writer.
        if (++ReadErrors > 3)
            return TReadErrorChoice::Skip;
        try {
            WriteReadErrorExtract(report.Info, TempFile("extract.bin"));
        } catch (const EStreamError&) {
        }
        return TReadErrorChoice::Skip;
    }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    bool SettingsLost() const {
        return Texts.filter(QStringLiteral("настройки программы")).size() > 0;
    }
};

// Base files: reading any bytes never crashes, hangs or allocates wildly,
// whatever the read-error dialog is asked; every description it found is
// readable. A base read without damage saves to a file that reads back
// without damage, and saving that again gives the same bytes.
inline int Base(const uint8_t* data, size_t size) {
    const QString file = TempFile("base.mvk");
    WriteFile(file, Bytes(data, size));
    THost host;
    TSkipPrompts prompts;
    std::unique_ptr<TFilmClass> read;
    try {
        read = std::make_unique<TFilmClass>(file, true, file, &host, &prompts);
    } catch (const ENotABase&) {
        if (ReadFile(file) != Bytes(data, size))
            Fail("a file refused as no base was changed");
        return 0;
    }
    TFilmClass& base = *read;
    try {
        base.LoadAllDescriptions();
    } catch (const EStreamError&) {
        Fail("a description the reader accepted cannot be read");
    }
    if (prompts.ReadErrors > 0 || base.Films.empty() || base.FileName != file)
        return 0;

    // Each save is read back whole. Reading settings expires the new-film
    // marks, which a base read without its settings kept; from the second
    // save on, saving what was read gives the same bytes.
    std::unique_ptr<TFilmClass> current;
    QByteArray previous;
    for (int round = 1; round <= 3; ++round) {
        TFilmClass& from = current ? *current : base;
        const size_t films = from.Films.size();
        const QString saved = TempFile(round == 1   ? "first.mvk"
                                       : round == 2 ? "second.mvk"
                                                    : "third.mvk");
        QFile::remove(saved);
        from.SaveBase(saved);
        TSkipPrompts readBack;
        current = std::make_unique<TFilmClass>(saved, true, saved, &host, &readBack);
        if (readBack.ReadErrors > 0 || readBack.SettingsLost() ||
            current->ReadState != TFilmClass::TReadState::Whole)
            Fail("a saved base does not read back whole");
        if (current->Films.size() != films)
            Fail("a saved base reads back with another number of films");
        const QByteArray bytes = ReadFile(saved);
        if (round == 3 && bytes != previous)
            Fail("a saved base saves to other bytes after reading it back");
        previous = bytes;
    }
    return 0;
}

// Codec information files: loading any bytes either works or raises the
// loader's read error and changes nothing; every picture can be asked for
// its image; what loaded saves and loads back the same.
inline bool SameEntry(const TCodecInfoStruc& a, const TCodecInfoStruc& b) {
    return a.Name == b.Name && a.FormatTag == b.FormatTag && a.IANAName == b.IANAName &&
           a.Comment == b.Comment && a.WebAddress == b.WebAddress && a.Id == b.Id &&
           a.Audio == b.Audio && a.PictureIndex == b.PictureIndex;
}

inline int Codec(const uint8_t* data, size_t size) {
    const QString file = TempFile("codec.lmp");
    WriteFile(file, Bytes(data, size));
    TCodecInfoList infos(1);
    infos[0].Name = QStringLiteral("kept");
    TCodecPictureList pictures;
    try {
        LoadCodecFile(file, infos, pictures);
    } catch (const EReadError&) {
        if (infos.size() != 1 || infos[0].Name != QStringLiteral("kept") || !pictures.empty())
            Fail("a damaged codec file changed the entries");
        return 0;
    }
    for (const TCodecPicture& p : pictures)
        p.ToImage();
    const QString copy = TempFile("copy.lmp");
    SaveCodecFile(copy, infos, pictures);
    TCodecInfoList infos2;
    TCodecPictureList pictures2;
    try {
        LoadCodecFile(copy, infos2, pictures2);
    } catch (const EReadError&) {
        Fail("a saved codec file does not load");
    }
    // Without entries the file is left empty, and pictures go with it.
    if (infos.empty()) {
        if (!infos2.empty() || !pictures2.empty())
            Fail("a codec file without entries loads with some");
        return 0;
    }
    if (infos2.size() != infos.size() || pictures2 != pictures)
        Fail("a saved codec file loads back different");
    for (size_t i = 0; i < infos.size(); ++i)
        if (!SameEntry(infos[i], infos2[i]))
            Fail("a saved codec entry loads back different");
    return 0;
}

// Descriptions: any bytes either load or are refused with a message and
// leave the document empty; the same bytes as the body of an RTF text too.
// What loaded stores as a container that loads again with the same text and
// pictures, and stores to the same bytes from then on.
inline int Description(const uint8_t* data, size_t size) {
    const QByteArray in = Bytes(data, size);
    QTextDocument doc;
    QString error;
    bool loaded = LoadDescription(in, doc, &error);
    if (!loaded && (error.isEmpty() || !doc.isEmpty()))
        Fail("a refused description left text or gave no message");
    if (!loaded) {
        loaded = ReadRtf("{\\rtf1 " + in, doc, &error);
        if (!loaded && (error.isEmpty() || !doc.isEmpty()))
            Fail("a refused RTF text left text or gave no message");
    }
    if (!loaded)
        return 0;
    const QByteArray first = SaveDescription(doc);
    QTextDocument again;
    if (!LoadDescription(first, again, &error))
        Fail("a stored description does not load");
    // Storing may settle a trailing empty paragraph of a read RTF text once;
    // the text itself must come back whole.
    const auto text = [](const QTextDocument& d) {
        QString t = d.toPlainText();
        while (t.endsWith(QLatin1Char('\n')))
            t.chop(1);
        return t;
    };
    if (text(again) != text(doc)) {
        fprintf(stderr, "before: %s\nafter:  %s\n",
                qPrintable(text(doc).toUtf8().toPercentEncoding(" ")),
                qPrintable(text(again).toUtf8().toPercentEncoding(" ")));
        Fail("a stored description loads with another text");
    }
    if (DescriptionPictureNames(again) != DescriptionPictureNames(doc))
        Fail("a stored description loads with other pictures");
    const QByteArray second = SaveDescription(again);
    QTextDocument third;
    if (!LoadDescription(second, third, &error) || SaveDescription(third) != second)
        Fail("a loaded description stores differently after a second load");
    return 0;
}

// A host that converts older versions.
class TConvertingHost : public THost {
public:
    TOldBaseConverter* OldBaseConverter() override { return &Reader; }
    TOldBaseReader Reader;
};

// Older base files: the fuzz input is the file, with one of the converted
// versions or 3.05d in its header as the first byte chooses. Converting any
// bytes never crashes, hangs or allocates wildly; a converted file reads
// back as a base of the current format with as many films, and the copy of
// the original is the input.
inline int OldBase(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const int32_t versions[] = {0x304A, 0x305E, 0x305F, 0x306A, 0x305D};
    static const char* const copies[] = {"old.mvk.3.04a.bak", "old.mvk.3.05e.bak",
                                         "old.mvk.3.05f.bak", "old.mvk.3.06a.bak",
                                         "old.mvk.3.05d.bak"};
    const size_t kind = data[0] % std::size(versions);
    QByteArray bytes = Bytes(data + 1, size - 1);
    if (bytes.size() >= 12)
        std::memcpy(bytes.data() + 8, &versions[kind], 4);
    const QString file = TempFile("old.mvk");
    for (const char* copy : copies)
        QFile::remove(TempFile(copy));
    QFile::remove(TempFile("old.mvk.bak"));
    WriteFile(file, bytes);
    // Whatever happens to the file, the original is not lost: once the file
    // differs from it, the version's copy beside it holds it byte for byte
    // (as does the backup copy, where one is made).
    const auto originalKept = [&] {
        const QString copy = TempFile(copies[kind]);
        if (QFile::exists(copy) && ReadFile(copy) != bytes)
            Fail("the kept copy of an old base differs from the original");
        const QString backup = TempFile("old.mvk.bak");
        if (QFile::exists(backup) && ReadFile(backup) != bytes)
            Fail("the backup copy of an old base differs from the original");
        if (ReadFile(file) != bytes && !QFile::exists(copy))
            Fail("an old base was changed without a copy of the original");
    };
    SetSettings305dReader(ReadSettings305d);
    TConvertingHost host;
    TSkipPrompts prompts;
    std::unique_ptr<TFilmClass> read;
    try {
        read = std::make_unique<TFilmClass>(file, true, file, &host, &prompts);
    } catch (const ENotABase&) {
        originalKept();
        return 0;
    }
    originalKept();
    if (read->ReadState != TFilmClass::TReadState::Whole)
        return 0;
    try {
        read->SaveSettingsOnly();
    } catch (const EStreamError&) {
        Fail("a converted base cannot write its settings");
    }
    originalKept();
    THost plain;
    TSkipPrompts again;
    TFilmClass back(file, true, file, &plain, &again);
    if (back.Films.size() != read->Films.size() || again.ReadErrors > 0)
        Fail("a converted base reads back with other films");
    return 0;
}

// 3.05d settings blocks: parsing any bytes never crashes or allocates
// wildly, and stops within the bytes given.
inline int Settings305d(const uint8_t* data, size_t size) {
    TMemoryStream in(Bytes(data, size));
    TBaseSettings current;
    const TSettings305d block = ParseSettings305d(in, current);
    if (in.Position() > in.Size() || block.Parts < 0 || block.Parts > p305Sort)
        Fail("a 3.05d block read past its bytes");
    return 0;
}

} // namespace fuzz
