// Reading bases from hand-built files: the version table, damaged blocks with
// "skip" and "stop", counts that do not fit the file, the settings block and
// the diagnostic extract.
#include "basefile_kit.h"

#include "base/BaseReader.h"
#include "base/ConfigClass.h"
#include "base/Errors.h"
#include "base/FilmTexts.h"
#include "base/MyUtils.h"

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <set>

namespace {

// Writes the blocks of a base file by hand, independent of the writer.
class TBuilder {
public:
    // The whole file is built in this memory stream. Film() seeks back inside it to patch a
    // record's end, and the fixtures take the finished bytes from Data().
    TMemoryStream S;
    // Besides the four-letter tags, Film() stores field positions under the names "end", "fixed",
    // "lastfile", "videos", "audios" and "titles", so tests can patch a single field of a record.
    QMap<QByteArray, qint64> TagAt; // first place of each tag in the last record

    // Only the first position of a tag is kept. The tag is written as exactly four bytes of t,
    // with no terminator.
    void Tag(const char* t) {
        if (!TagAt.contains(t))
            TagAt[t] = S.Position();
        S.WriteBytes(QByteArray(t, 4));
    }
    void Int(int32_t v) { S.WriteInt32(v); }
    // Strings and string lists use the base's own stream helpers, so their encoding matches what
    // the reader expects.
    void Str(const QString& t) { WriteStr(S, t); }
    void List(const QStringList& lines) { TStrList::FromStringList(lines).SaveToStream(S); }

    // A film of one disk numbered DiskNumber holding one file with one video
    // and one audio stream; TagAt marks where each of its tags stands.
    qint64 Film(int32_t prev, const QString& title, const QByteArray& desc, uint8_t status = 0,
                int32_t diskNumber = 1) {
        // Cleared per record so that TagAt holds only this record's positions; ThreeFilms copies
        // it after each call.
        TagAt.clear();
        const qint64 start = S.Position();
        Tag("_RId");
        Int(prev);
        // The record's end is not known yet, so -1 is written here and overwritten once the
        // description has been written.
        TagAt["end"] = S.Position();
        Int(-1);
        // The fixed block is 78 bytes of zeros except the fields set below; tests reach its fields
        // as TagAt["fixed"] plus an offset (4 for the disk count, 8 for the description size).
        QByteArray fixed(78, '\0');
        fixed[0] = char(status);
        fixed[1] = char(255);
        PutIntAt(fixed, 4, 0); // one disk
        // The description size is taken from the bytes actually written, so an empty description
        // gives 0.
        PutIntAt(fixed, 8, int32_t(desc.size()));
        // The low byte comes first: 0xCF + 0x07 * 256 = 1999, which readsEveryBlock reads back as
        // Year.
        fixed[32] = char(0xCF); // year 1999
        fixed[33] = char(0x07);
        PutIntAt(fixed, 74, -1);
        TagAt["fixed"] = S.Position();
        S.WriteBytes(fixed);
        Tag("_DId");
        Int(diskNumber);
        Str(QStringLiteral("МЕТКА"));
        Str(QStringLiteral("CDFS"));
        Int(0x55AA);
        // countsBeyondTheFile patches this word and expects the damage to be reported as the file
        // information.
        TagAt["lastfile"] = S.Position();
        Int(0);
        Tag("_FId");
        // One video block follows; countsBeyondTheFile overwrites this count to test counts the
        // file cannot hold.
        TagAt["videos"] = S.Position();
        Int(1);
        Tag("_VId");
        // 720 goes in the high 16 bits and 576 in the low 16 bits of one word: (720 << 16) | 576.
        Int((720 << 16) | 576);
        S.WriteByte(24);
        // 6000 and the 25.0 that follows come back as the video's Duration and FrameRate in
        // readsEveryBlock.
        Int(6000);
        S.WriteDouble(25.0);
        Str(QStringLiteral("DX50"));
        TagAt["audios"] = S.Position();
        Int(1);
        Tag("_AId");
        Int(44100);
        S.WriteByte(2);
        Int(192);
        Int(6000);
        Int(0x55);
        // The file size, read back as 650000000 in readsEveryBlock.
        Int(650000000);
        Str(QStringLiteral("D:/кино.avi"));
        Tag("_SId");
        TagAt["titles"] = S.Position();
        List({title});
        Tag("_OId");
        List({QStringLiteral("Original")});
        Tag("_UId");
        // Eight entries. readsEveryBlock finds entries 0, 3 and 7 in the host's genre, country and
        // language lookups; the empty ones add nothing.
        List({QStringLiteral("Комедия"), QString(), QString(), QStringLiteral("Италия"), QString(),
              QString(), QString(), QStringLiteral("итальянский")});
        Tag("_CId");
        // The description bytes go straight after "_CId". An empty description leaves that tag as
        // the record's last four bytes.
        S.WriteBytes(desc);
        const qint64 end = S.Position();
        // Writes the real end offset into the slot reserved above, then returns to the end so that
        // the next record follows directly.
        S.SetPosition(TagAt["end"]);
        Int(int32_t(end));
        S.SetPosition(end);
        return start;
    }
};

struct TFixture {
    QByteArray Bytes;
    // Records[i] is also the Prev value written into record i + 1.
    QList<qint64> Records;                // where each record begins
    QList<QMap<QByteArray, qint64>> Tags; // where the tags of each record stand
    // The settings block follows the last record directly; its offset is also the third film's
    // RecordEnd and the header word at 4.
    qint64 Settings = 0;
};

// Three films; the second has no description so that its "_CId" tag is the
// last four bytes of its record.
TFixture ThreeFilms(int32_t version = 0x306C) {
    TBuilder b;
    TFixture fx;
    // The header's first word is the number of films minus one: 2 for three films, as headerCounts
    // shows (-1 gives no films, 1 gives two).
    b.Int(2);
    // The settings offset is unknown until the records are written; it is patched at position 4
    // below.
    b.Int(0);
    b.Int(version);
    const QByteArray descs[3] = {CompressBlock("first description"), QByteArray(),
                                 CompressBlock("third")};
    for (int i = 0; i < 3; ++i) {
        // Each record links to the start of the one before it. The third film gets status 1, which
        // readsEveryBlock finds in the recycle bin, and the disk numbers run 1 to 3.
        fx.Records << b.Film(i == 0 ? -1 : int32_t(fx.Records.last()),
                             QStringLiteral("Фильм %1").arg(i), descs[i], i == 2 ? 1 : 0, i + 1);
        fx.Tags << b.TagAt;
    }
    fx.Settings = b.S.Position();
    TConfig config;
    // A default TConfig is written as the settings block at its own offset.
    config.SaveToStream(b.S, fx.Settings);
    b.S.SetPosition(4);
    b.Int(int32_t(fx.Settings));
    fx.Bytes = b.S.Data();
    return fx;
}

} // namespace

class TestBaseFileReader : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test. init() deletes only base.mvk, so files such as .bak and
    // extract.bin can remain from earlier tests.
    QTemporaryDir m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;
    QString m_file;

    // The bytes are written first because the constructor reads the file at once; every question
    // asked while reading is answered from m_prompts' script.
    std::unique_ptr<TFilmClass> Open(const QByteArray& bytes) {
        WriteAll(m_file, bytes);
        return std::make_unique<TFilmClass>(m_file, true, m_file, &m_host, &m_prompts);
    }

    static QString Version(int32_t v) { return VersionToStr(v); }

private slots:
    // Host and prompts record everything a reading does, so they are reset before each test to
    // keep counts and texts per test.
    void init() {
        m_host = TRecordingHost();
        m_prompts = TScriptedPrompts();
        m_file = m_dir.filePath(QStringLiteral("base.mvk"));
        QFile::remove(m_file);
    }

    void readsEveryBlock() {
        const TFixture fx = ThreeFilms();
        auto base = Open(fx.Bytes);
        QVERIFY(m_prompts.Messages.empty());
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(int(base->Films.size()), 3);
        for (int i = 0; i < 3; ++i) {
            const TFilmType& f = *base->Films[i];
            QCOMPARE(f.FilmId, i);
            // RecordEnd is the start of the next record, or the settings offset for the last film,
            // as the builder patched it.
            QCOMPARE(f.RecordOffset, int32_t(fx.Records[i]));
            QCOMPARE(f.RecordEnd, int32_t(i < 2 ? fx.Records[i + 1] : fx.Settings));
            QCOMPARE(f.RecordDirty, uint8_t(0));
            QCOMPARE(f.TranslatedTitles.Get(0), QStringLiteral("Фильм %1").arg(i));
            QCOMPARE(f.Year, int16_t(1999));
            // Descriptions stay in the file. Only their offset and size are kept, and
            // DescriptionOffset points just past the "_CId" tag, even for film 1 whose description
            // is empty.
            QVERIFY(f.Description.isEmpty());
            QCOMPARE(f.DescriptionOffset, int32_t(fx.Tags[i]["_CId"] + 4));
        }
        const TFilmType& f = *base->Films[0];
        QCOMPARE(f.DescriptionSize, int32_t(CompressBlock("first description").size()));
        QCOMPARE(fx.Bytes.mid(f.DescriptionOffset, f.DescriptionSize),
                 CompressBlock("first description"));
        QCOMPARE(int(f.Disks.size()), 1);
        const TDiskInfo& d = *f.Disks[0];
        QCOMPARE(d.VolumeLabel, QStringLiteral("МЕТКА"));
        QCOMPARE(d.FileSystem, QStringLiteral("CDFS"));
        QCOMPARE(d.Serial, 0x55AA);
        const TVideoFile& file = *d.Files[0];
        QCOMPARE(file.Name, QStringLiteral("D:/кино.avi"));
        QCOMPARE(file.Size, int64_t(650000000));
        QCOMPARE(file.FirstVideo->Codec, QStringLiteral("DX50"));
        QCOMPARE(file.FirstVideo->FrameRate, 25.0);
        QCOMPARE(file.FirstVideo->Duration, 6000);
        QVERIFY(!file.FirstVideo->Next);
        QCOMPARE(file.FirstAudio->SampleRate, 44100);
        QCOMPARE(file.FirstAudio->FormatTag, 0x55);
        // The third film's status 1 makes it the one deleted film and the only entry of
        // RecycleBin.
        QCOMPARE(base->DeletedCount, 1);
        QCOMPARE(base->RecycleBin, std::vector<TFilmType*>{base->Films[2].get()});
        QCOMPARE(base->LastFilmId, 2);
        QCOMPARE(base->SettingsOffset, int32_t(fx.Settings));
        QCOMPARE(base->FullRewrite, uint8_t(0));
        // Only films in the collection are in the disk-number index.
        QCOMPARE(int(base->DiskIndex.size()), 2);
        // The lookups are filled from the detail list written under "_UId".
        QCOMPARE(m_host.Lookups[int(TLookupList::Genre)], QStringList{QStringLiteral("Комедия")});
        QCOMPARE(m_host.Lookups[int(TLookupList::Country)], QStringList{QStringLiteral("Италия")});
        QCOMPARE(m_host.Lookups[int(TLookupList::Language)],
                 QStringList{QStringLiteral("итальянский")});
        // The reading passes through these states in order and hides its progress when it is done.
        QCOMPARE(
            m_host.States,
            (QStringList{QStringLiteral("Чтение базы"), QStringLiteral("Построение связей"),
                         QStringLiteral("Чтение настроек"), QStringLiteral("Работа с базой")}));
        QVERIFY(!m_host.ProgressVisible);
    }

    void versions_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("films");
        // A non-zero value is the version word expected at 8 after opening, with every byte from
        // 12 onwards unchanged.
        QTest::addColumn<int>("versionAfter"); // 0: the file is unchanged
        QTest::addColumn<QString>("message");
        const int yes = int(TModalResult::Yes), no = int(TModalResult::No);
        // The current and a newer minor version open without any question.
        QTest::newRow("3.06c") << 0x306C << yes << false << 3 << 0 << QString();
        QTest::newRow("3.06d newer") << 0x306D << yes << false << 3 << 0 << QString();
        // Its binary settings block has no reader yet: the defaults, with the
        // message about wrong settings.
        QTest::newRow("3.05d") << 0x305D << yes << false << 3 << 0
                               << QStringLiteral("В этой базе записаны неверные настройки "
                                                 "программы. Будут использованы настройки по "
                                                 "умолчанию.");
        // 3.05b and 3.05c are converted in place on Yes: only the version word changes, to 3.06c.
        QTest::newRow("3.05b yes") << 0x305B << yes << true << 3 << 0x306C << QString();
        QTest::newRow("3.05c yes") << 0x305C << yes << true << 3 << 0x306C << QString();
        // Answering No reads no film and leaves the file alone.
        QTest::newRow("3.05b no") << 0x305B << no << true << 0 << 0 << QString();
        // Asked and read, but the file keeps its old version word.
        QTest::newRow("3.060 yes") << 0x3060 << yes << true << 3 << 0 << QString();
        QTest::newRow("3.04b yes") << 0x304B << yes << true << 3 << 0 << QString();
        const QString later = QStringLiteral(" пока не поддерживается. Файл базы не изменён.");
        // These versions are asked about and then refused as not yet supported, and no film is
        // read.
        for (int v : {0x304A, 0x305E, 0x305F, 0x306A})
            QTest::newRow(qPrintable(Version(v)))
                << v << yes << true << 0 << 0
                << QStringLiteral("Конвертирование баз версии ") + Version(v) + later;
        // 3.049 is below every handled version: the question is still asked, then refused with the
        // unsupported-format message.
        QTest::newRow("3.049 refused")
            << 0x3049 << yes << true << 0 << 0
            << QStringLiteral("Неподдерживаемый формат базы (версия 3.049). Обратитесь к "
                              "разработчику!");
        QTest::newRow("3.06a no") << 0x306A << no << true << 0 << 0 << QString();
    }
    void versions() {
        QFETCH(int, version);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, films);
        QFETCH(int, versionAfter);
        QFETCH(QString, message);
        const TFixture fx = ThreeFilms(version);
        m_prompts.Answers = {TModalResult(answer)};
        auto base = Open(fx.Bytes);
        QStringList expected;
        if (asked)
            expected << QStringLiteral("У вас старая версия базы фильмов (версия ") +
                            Version(version) +
                            QStringLiteral(").\rБаза будет переконвертирована в новый "
                                           "формат.\rПродолжить ?");
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(m_prompts.Texts(), expected);
        QCOMPARE(int(base->Films.size()), films);
        // When nothing was read, a full save must fail. Saving only the settings returns true but
        // writes nothing, which the comparison with fx.Bytes below shows.
        if (films == 0) {
            // A file that was not read is not written over.
            QVERIFY(!base->SaveBase(m_file));
            QVERIFY(base->SaveSettingsOnly());
        }
        const QByteArray after = ReadAll(m_file);
        if (versionAfter) {
            QCOMPARE(IntAt(after, 8), versionAfter);
            // Only the version word at 8 changes; the header words before it and all records and
            // settings after it stay byte for byte.
            QCOMPARE(after.mid(12), fx.Bytes.mid(12));
        } else {
            QCOMPARE(after, fx.Bytes);
        }
    }

    void olderVersionGoesToItsConverter() {
        // The fake converter handles only 3.06a and logs its calls: the version for Convert, 1 for
        // ShowWriting, 2 for ShowWritten.
        struct TFake : TOldBaseConverter {
            QList<int> Calls;
            bool Handles(int32_t v) const override { return v == 0x306A; }
            bool Convert(int32_t v, const QString&, TFilmClass& base) override {
                Calls << v;
                // The converter fills the base itself; the reader then writes that base out in
                // place of the old file.
                AddFilm(base, MakeFilm(QStringLiteral("Сконвертирован"), 1, 1,
                                       QStringLiteral("описание")));
                return true;
            }
            void ShowWriting() override { Calls << 1; }
            void ShowWritten() override { Calls << 2; }
        } converter;
        m_host.Converter = &converter;
        m_prompts.Answers = {TModalResult::Yes};
        auto base = Open(ThreeFilms(0x306A).Bytes);
        // Convert runs first, then the writing is shown, then its end.
        QCOMPARE(converter.Calls, (QList<int>{0x306A, 1, 2}));
        // After conversion the base is written whole: not marked for rewrite, not modified, header
        // count 0 for its one film, version 3.06c.
        QCOMPARE(base->FullRewrite, uint8_t(0));
        QVERIFY(!base->GetModified());
        const QByteArray after = ReadAll(m_file);
        QCOMPARE(IntAt(after, 0), 0);
        QCOMPARE(IntAt(after, 8), 0x306C);
        // With the converter removed, reopening shows that the written file is a plain 3.06c base.
        m_host.Converter = nullptr;
        auto again = std::make_unique<TFilmClass>(m_file, true, m_file, &m_host, &m_prompts);
        QCOMPARE(int(again->Films.size()), 1);
        QCOMPARE(again->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Сконвертирован"));
    }

    void damagedTag_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("skip");
        // Each tag is paired with the ending of the read-error message that names the damaged
        // part.
        const QList<QPair<QByteArray, QString>> tags = {
            {"_RId", QStringLiteral("контрольный блок фильма.")},
            {"_DId", QStringLiteral("информацию о дисках.")},
            {"_FId", QStringLiteral("информацию о файлах.")},
            {"_VId", QStringLiteral("видео-потоки.")},
            {"_AId", QStringLiteral("аудио-потоки.")},
            {"_SId", QStringLiteral("вторые названия фильма.")},
            {"_OId", QStringLiteral("оригинальные названия фильма.")},
            {"_UId", QStringLiteral("детальную информацию о фильме.")},
            {"_CId", QStringLiteral("описание фильма.")},
        };
        for (const auto& [tag, part] : tags) {
            QTest::newRow((tag + " stop").constData()) << tag << part << false;
            QTest::newRow((tag + " skip").constData()) << tag << part << true;
        }
    }
    // The first film is whole, the tag of the third film is damaged; "stop"
    // keeps the damaged film as far as it was read, "skip" looks for the
    // next record and finds none before the settings block.
    void damagedTag() {
        QFETCH(QByteArray, tag);
        QFETCH(QString, part);
        QFETCH(bool, skip);
        TFixture fx = ThreeFilms();
        // Only the third film's tag is damaged; "XXXX" matches no tag, so its block is read as
        // damaged.
        const qint64 at = fx.Tags[2][tag];
        fx.Bytes.replace(at, 4, "XXXX");
        if (skip)
            m_prompts.Choices = {TReadErrorChoice::Skip};
        auto base = Open(fx.Bytes);
        QVERIFY(!m_prompts.Errors.empty());
        const TReadErrorReport& r = m_prompts.Errors[0];
        QCOMPARE(r.PartText, part);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r.Info.Tag), 4), tag);
        // HeaderCount is the header's first word (2) and LoadedCount the films fully read before
        // the damage (2).
        QCOMPARE(r.Info.HeaderCount, 2);
        QCOMPARE(r.Info.LoadedCount, 2);
        QCOMPARE(r.Info.RecordOffset, int32_t(fx.Records[2]));
        QCOMPARE(r.Info.FileName, m_file);
        // The record header read last: the third film's, or the second's
        // when the third has none.
        const int last = tag == "_RId" ? 1 : 2;
        QCOMPARE(r.Info.PrevRecord, last == 1 ? int32_t(fx.Records[0]) : int32_t(fx.Records[1]));
        QCOMPARE(r.Info.RecordEnd, last == 1 ? int32_t(fx.Records[2]) : int32_t(fx.Settings));
        // Damage marks the base for a full rewrite and sets ReadState to Damaged.
        QCOMPARE(base->FullRewrite, uint8_t(1));
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        // A record with nothing read is not kept; a damaged one keeps what
        // was read, without a description, and will be written anew.
        QCOMPARE(int(base->Films.size()), tag == "_RId" ? 2 : 3);
        if (tag != "_RId") {
            const TFilmType& f = *base->Films[2];
            // A kept damaged film has no place in the file (-1) and is dirty, so the next full
            // save writes it as a new record.
            QCOMPARE(f.RecordOffset, -1);
            QCOMPARE(f.RecordDirty, uint8_t(1));
            QCOMPARE(f.DescriptionSize, 0);
            // The status comes from the fixed block, which precedes every damaged tag except
            // "_RId", so the film still lands in the recycle bin.
            QCOMPARE(f.Status, uint8_t(1));
            QCOMPARE(base->RecycleBin.size(), size_t(1));
            // Titles exist only when the "_SId" block was read, that is when a later tag is
            // damaged.
            if (tag == "_OId" || tag == "_UId" || tag == "_CId")
                QCOMPARE(f.TranslatedTitles.Get(0), QStringLiteral("Фильм 2"));
        }
        // Damage must not produce duplicate FilmIds, and LastFilmId must be at least the highest
        // id in use so new films get fresh ids.
        std::set<int32_t> ids;
        for (const auto& f : base->Films)
            ids.insert(f->FilmId);
        QCOMPARE(ids.size(), base->Films.size());
        QVERIFY(base->LastFilmId >= *ids.rbegin());
    }

    // A damaged block of the middle film: "skip" asks once and reads the
    // films behind it; "stop" reads none of them.
    void skipReadsTheFilmsBehindTheDamage_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("skip");
        for (const char* tag :
             {"_RId", "_DId", "_FId", "_VId", "_AId", "_SId", "_OId", "_UId", "_CId"}) {
            QTest::addRow("%s skip", tag) << QByteArray(tag) << true;
            QTest::addRow("%s stop", tag) << QByteArray(tag) << false;
        }
    }
    void skipReadsTheFilmsBehindTheDamage() {
        QFETCH(QByteArray, tag);
        QFETCH(bool, skip);
        TFixture fx = ThreeFilms();
        // Here the middle film is damaged, so the third record lies behind the damage.
        fx.Bytes.replace(fx.Tags[1][tag], 4, "XXXX");
        // A long queue of one choice: whatever the reader asks it gets the same answer, and the
        // test still expects exactly one question.
        m_prompts.Choices = std::deque<TReadErrorChoice>(100, skip ? TReadErrorChoice::Skip
                                                                   : TReadErrorChoice::Stop);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        QCOMPARE(m_prompts.Errors[0].Info.RecordOffset, int32_t(fx.Records[1]));
        QStringList titles;
        for (const auto& f : base->Films)
            titles << f->TranslatedTitles.Get(0);
        // The damaged film stays as far as it was read (its titles come
        // after the failed block, or not at all).
        const bool titlesRead = tag == "_OId" || tag == "_UId" || tag == "_CId";
        QStringList expected{QStringLiteral("Фильм 0")};
        // With "_RId" broken nothing of film 1 is kept; otherwise it stays, with its title or an
        // empty one.
        if (tag != "_RId")
            expected << (titlesRead ? QStringLiteral("Фильм 1") : QString());
        if (skip)
            expected << QStringLiteral("Фильм 2");
        QCOMPARE(titles, expected);
        if (skip) {
            const TFilmType& last = *base->Films.back();
            // Skip finds the third record at its real place, with its description readable from
            // the file and the settings offset unchanged.
            QCOMPARE(last.RecordOffset, int32_t(fx.Records[2]));
            QCOMPARE(DescriptionBytes(last, m_file), CompressBlock("third"));
            QCOMPARE(base->SettingsOffset, int32_t(fx.Settings));
        }
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        QCOMPARE(base->FullRewrite, uint8_t(1));
    }

    // 200 bytes of garbage over the middle of a base: one question, and the
    // films on both sides are read.
    void garbageStretchIsAskedAboutOnce() {
        TBuilder b;
        // Six films, so the header count is 5.
        b.Int(5);
        b.Int(0);
        b.Int(0x306C);
        QList<qint64> records;
        for (int i = 0; i < 6; ++i)
            records << b.Film(i == 0 ? -1 : int32_t(records.last()),
                              QStringLiteral("Фильм %1").arg(i),
                              CompressBlock(QByteArray(60, char('a' + i))));
        const qint64 settings = b.S.Position();
        TConfig config;
        config.SaveToStream(b.S, settings);
        b.S.SetPosition(4);
        b.Int(int32_t(settings));
        QByteArray bytes = b.S.Data();
        QByteArray garbage(200, '\0');
        // A fixed pattern, (i * 37 + 11) & 0xFF; the check below ensures that it contains no
        // record tag the reader could resynchronise on.
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 37 + 11) & 0xFF);
        QVERIFY(!garbage.contains("_RId"));
        // The garbage starts 40 bytes into film 2 and must end before film 4, so films 4 and 5 are
        // always readable.
        const qint64 at = records[2] + 40;
        QVERIFY(at + garbage.size() < records[4]);
        bytes.replace(at, garbage.size(), garbage);
        // Many Skip answers are queued, yet the whole stretch must cost only one question.
        m_prompts.Choices = std::deque<TReadErrorChoice>(1000, TReadErrorChoice::Skip);
        auto base = Open(bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        QStringList titles;
        for (const auto& f : base->Films)
            if (f->RecordOffset != -1)
                titles << f->TranslatedTitles.Get(0);
        // Film 2 is damaged; film 3 lost its start to the garbage.
        const int lost = at + garbage.size() > records[3] ? 3 : -1;
        QStringList expected;
        for (int i : {0, 1, 3, 4, 5})
            if (i != lost)
                expected << QStringLiteral("Фильм %1").arg(i);
        QCOMPARE(titles, expected);
        // The last film is film 5, whose description was 60 copies of 'a' + 5, that is 'f'.
        QCOMPARE(DescriptionBytes(*base->Films.back(), m_file), CompressBlock(QByteArray(60, 'f')));
    }

    // A base whose reading met damage keeps its file as it is until the
    // user saves it; that save writes a whole new file and keeps the old one
    // as the backup copy, whatever the backup setting.
    void damagedBaseIsWrittenOnlyByASaveWithBackup_data() {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("choice");
        QTest::newRow("skip") << QByteArray("_CId") << int(TReadErrorChoice::Skip);
        QTest::newRow("stop") << QByteArray("_DId") << int(TReadErrorChoice::Stop);
        // An empty tag means that the settings block is cut instead of a tag being broken.
        QTest::newRow("settings block cut") << QByteArray() << 0;
    }
    void damagedBaseIsWrittenOnlyByASaveWithBackup() {
        QFETCH(QByteArray, tag);
        QFETCH(int, choice);
        TFixture fx = ThreeFilms();
        if (tag.isEmpty())
            fx.Bytes.chop(2);
        else
            fx.Bytes.replace(fx.Tags[1][tag], 4, "XXXX");
        m_prompts.Choices = {TReadErrorChoice(choice)};
        auto base = Open(fx.Bytes);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        // Backups are turned off, yet the full save below still keeps the old file as .bak.
        base->UseBackup = 0;
        // Saving only the settings reports success but must leave a damaged file byte for byte as
        // it was.
        QVERIFY(base->SaveSettingsOnly());
        QCOMPARE(ReadAll(m_file), fx.Bytes);

        m_prompts.Messages.clear();
        // The full save writes a new file without any message, moves the old bytes to .bak and
        // makes the base whole again.
        QVERIFY(base->SaveBase(m_file));
        QVERIFY(m_prompts.Messages.empty());
        QCOMPARE(ReadAll(m_file + QStringLiteral(".bak")), fx.Bytes);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Whole);
        const int films = int(base->Films.size());
        m_prompts = TScriptedPrompts();
        auto again = std::make_unique<TFilmClass>(m_file, true, m_file, &m_host, &m_prompts);
        QVERIFY(m_prompts.Errors.empty());
        QVERIFY(m_prompts.Messages.empty());
        QCOMPARE(int(again->Films.size()), films);
        QCOMPARE(again->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Фильм 0"));
        // The first film's description, not kept in memory, is copied from the old file into the
        // new one.
        QCOMPARE(DescriptionBytes(*again->Films[0], m_file), CompressBlock("first description"));
        // Written whole, the base is like any other again.
        QVERIFY(again->SaveSettingsOnly());
    }

    // Files that cannot be bases are refused with one message and are
    // never written, whatever their version word asks for.
    void notABase_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray base = ThreeFilms().Bytes;
        QTest::newRow("text file") << QByteArray("notes about films to see\n");
        QTest::newRow("empty file") << QByteArray();
        // Six bytes are less than the 12-byte header.
        QTest::newRow("half a header") << base.left(6);
        QTest::newRow("header only") << base.left(12);
        QByteArray b = base;
        // -1 means no films, so any count below it cannot be a base.
        PutIntAt(b, 0, -2);
        QTest::newRow("count below -1") << b;
        b = base;
        PutIntAt(b, 4, -20);
        QTest::newRow("negative settings offset") << b;
        b = base;
        // An offset of 8 would put the settings inside the 12-byte header.
        PutIntAt(b, 4, 8);
        QTest::newRow("settings inside the header") << b;
        b = base;
        // "_RID" differs from "_RId" only in case, so no record starts at 12.
        b.replace(12, 4, "_RID");
        QTest::newRow("no record at 12") << b;
        // A version that would ask for conversion is still refused first: the test expects no
        // question at all.
        PutIntAt(b, 8, 0x305B);
        QTest::newRow("3.05b, no record at 12") << b;
        // Forty zero bytes with only a valid version word.
        b = QByteArray(40, '\0');
        PutIntAt(b, 8, 0x306C);
        QTest::newRow("zeros") << b;
    }
    void notABase() {
        QFETCH(QByteArray, bytes);
        // A Yes is queued so that a wrongly asked conversion question would go on and write; the
        // test requires that no message was shown and the file is unchanged.
        m_prompts.Answers = {TModalResult::Yes};
        WriteAll(m_file, bytes);
        try {
            // The constructor must throw ENotABase before asking anything, and its message names
            // the file.
            TFilmClass base(m_file, true, m_file, &m_host, &m_prompts);
            QFAIL("the file was taken for a base");
        } catch (const ENotABase& e) {
            QCOMPARE(e.Message(), QStringLiteral("Файл ") + m_file +
                                      QStringLiteral(" не является базой фильмов."));
        }
        QVERIFY(m_prompts.Messages.empty());
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(ReadAll(m_file), bytes);
    }

    // A header naming the end of its records as the settings offset: a base
    // without settings, read whole, with the defaults.
    void settingsOffsetAtTheEndOfTheFile() {
        const TFixture fx = ThreeFilms();
        // Cutting at the settings offset makes the header's offset equal to the file size.
        const QByteArray bytes = fx.Bytes.left(fx.Settings);
        auto base = Open(bytes);
        QCOMPARE(int(base->Films.size()), 3);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral(
                     "В этой базе не записаны настройки программы. Настройте программу и "
                     "запишите базу. Для работы программы будут использованы настройки по "
                     "умолчанию.")});
        QCOMPARE(m_prompts.Messages[0].Type, TMsgDlgType::Error);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Whole);
        QCOMPARE(base->FullRewrite, uint8_t(0));
        QCOMPARE(base->SettingsOffset, int32_t(fx.Settings));
        // With no settings block the defaults apply, such as this scan mask.
        QCOMPARE(base->ScanExt, QStringLiteral("*.avi, *.dat, *.divx, *.xvid"));
        // Saving adds the settings block behind the records.
        QVERIFY(base->SaveSettingsOnly());
        const QByteArray after = ReadAll(m_file);
        // SaveSettingsOnly appends a settings block behind the untouched records, after which the
        // base reopens silently.
        QCOMPARE(after.left(fx.Settings), bytes);
        QVERIFY(after.size() > bytes.size());
        m_prompts = TScriptedPrompts();
        TFilmClass again(m_file, true, m_file, &m_host, &m_prompts);
        QVERIFY(m_prompts.Messages.empty());
        QCOMPARE(int(again.Films.size()), 3);
    }

    // A file cut short (its records or its settings offset run past its end)
    // opens as damaged: the read-error question where a record breaks off,
    // the films before it, and the file is left as it is until a save.
    void cutFileOpensDamaged_data() {
        QTest::addColumn<int>("cut");      // bytes kept; 0: the whole file
        QTest::addColumn<int>("settings"); // the header's settings offset; -1 as built
        QTest::addColumn<bool>("asked");   // the read-error question
        QTest::addColumn<QStringList>("titles");
        const TFixture fx = ThreeFilms();
        const QString f0 = QStringLiteral("Фильм 0"), f1 = QStringLiteral("Фильм 1");
        // Cut 60 bytes in, the first record keeps nothing but an untitled film.
        QTest::newRow("inside the first record") << 60 << -1 << true << QStringList{QString()};
        // Cut six bytes into the second film's title list: film 0 is whole and film 1 untitled.
        QTest::newRow("inside the second record's titles")
            << int(fx.Tags[1]["titles"] + 6) << -1 << true << QStringList{f0, QString()};
        QTest::newRow("inside the third record")
            << int(fx.Records[2] + 40) << -1 << true << QStringList{f0, f1, QString()};
        // A settings offset one past the end: all three films are read without a question, yet the
        // base counts as damaged.
        QTest::newRow("settings offset past the end")
            << 0 << int(fx.Bytes.size() + 1) << false
            << QStringList{f0, f1, QStringLiteral("Фильм 2")};
        // An offset equal to the file size while a settings block lies before it is also damage.
        QTest::newRow("settings offset at the end behind the settings block")
            << 0 << int(fx.Bytes.size()) << false << QStringList{f0, f1, QStringLiteral("Фильм 2")};
    }
    void cutFileOpensDamaged() {
        QFETCH(int, cut);
        QFETCH(int, settings);
        QFETCH(bool, asked);
        QFETCH(QStringList, titles);
        QByteArray bytes = ThreeFilms().Bytes;
        if (cut > 0)
            bytes.truncate(cut);
        if (settings >= 0)
            PutIntAt(bytes, 4, settings);
        auto base = Open(bytes);
        QCOMPARE(int(m_prompts.Errors.size()), asked ? 1 : 0);
        QStringList read;
        for (const auto& f : base->Films)
            read << f->TranslatedTitles.Get(0);
        QCOMPARE(read, titles);
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        QCOMPARE(base->FullRewrite, uint8_t(1));
        // Closing writes nothing; the user's save writes a whole new file and
        // keeps the old one as its backup.
        base->UseBackup = 0;
        QVERIFY(base->SaveSettingsOnly());
        QCOMPARE(ReadAll(m_file), bytes);
        // The first full save keeps the old bytes as .bak although UseBackup is 0.
        QVERIFY(base->SaveBase(m_file));
        QCOMPARE(ReadAll(m_file + QStringLiteral(".bak")), bytes);
        m_prompts = TScriptedPrompts();
        TFilmClass again(m_file, true, m_file, &m_host, &m_prompts);
        QVERIFY(m_prompts.Errors.empty());
        QVERIFY(m_prompts.Messages.empty());
        // The reopened file holds every film that was read, untitled ones included.
        QCOMPARE(int(again.Films.size()), titles.size());
    }

    // A header counting fewer records than lie before its settings block:
    // the user is told, and the file is treated as damaged.
    void undercountingHeader() {
        TFixture fx = ThreeFilms();
        // Count 1 means two films, one fewer than the three records stored before the settings
        // block.
        PutIntAt(fx.Bytes, 0, 1);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(base->Films.size()), 2);
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("Заголовок базы ") + m_file +
                             QStringLiteral(" не совпадает с записанными в ней фильмами, часть "
                                            "файла не прочитана. Файл не будет изменён, пока Вы "
                                            "не запишете базу; при записи прежний файл "
                                            "сохранится в резервной копии ") +
                             m_file + QStringLiteral(".bak.")});
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        // Even with a changed flag, saving only the settings writes nothing to a damaged file.
        base->Films[0]->Viewed = 255;
        base->Films[0]->FixedDirty = 1;
        QVERIFY(base->SaveSettingsOnly());
        QCOMPARE(ReadAll(m_file), fx.Bytes);
        QVERIFY(base->SaveBase(m_file));
        QCOMPARE(ReadAll(m_file + QStringLiteral(".bak")), fx.Bytes);
        // The two films kept are written with the matching count 1.
        QCOMPARE(IntAt(ReadAll(m_file), 0), 1);
    }

    // Counts and lengths that the bytes left cannot hold are damage, found
    // before anything is allocated.
    void countsBeyondTheFile_data() {
        QTest::addColumn<QByteArray>("place");
        // Delta is added to the marked position, reaching a field inside the fixed block.
        QTest::addColumn<int>("delta");
        QTest::addColumn<int32_t>("value");
        QTest::addColumn<QString>("part");
        // Disk count at fixed + 4, both too large and negative.
        QTest::newRow("disk count")
            << QByteArray("fixed") << 4 << 0x7FFFFFFF << QStringLiteral("информацию о дисках.");
        QTest::newRow("negative disk count")
            << QByteArray("fixed") << 4 << -7 << QStringLiteral("информацию о дисках.");
        QTest::newRow("file count")
            << QByteArray("lastfile") << 0 << 0x10000000 << QStringLiteral("информацию о файлах.");
        QTest::newRow("video count")
            << QByteArray("videos") << 0 << 0x7FFFFFFF << QStringLiteral("видео-потоки.");
        QTest::newRow("audio count")
            << QByteArray("audios") << 0 << -2 << QStringLiteral("аудио-потоки.");
        // 0x7FFFFFF is smaller than the other huge values, yet the bytes left still cannot hold
        // it.
        QTest::newRow("title count")
            << QByteArray("titles") << 0 << 0x7FFFFFF << QStringLiteral("вторые названия фильма.");
        QTest::newRow("negative title count")
            << QByteArray("titles") << 0 << -1 << QStringLiteral("вторые названия фильма.");
        // Description size at fixed + 8.
        QTest::newRow("description size")
            << QByteArray("fixed") << 8 << 0x7FFFFFFF << QStringLiteral("описание фильма.");
        QTest::newRow("negative description size")
            << QByteArray("fixed") << 8 << -100 << QStringLiteral("описание фильма.");
    }
    void countsBeyondTheFile() {
        QFETCH(QByteArray, place);
        QFETCH(int, delta);
        QFETCH(int32_t, value);
        QFETCH(QString, part);
        TFixture fx = ThreeFilms();
        // Only the second film is patched; Skip must then read the third film behind it.
        PutIntAt(fx.Bytes, fx.Tags[1][place] + delta, value);
        m_prompts.Choices = std::deque<TReadErrorChoice>(200, TReadErrorChoice::Skip);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        QCOMPARE(m_prompts.Errors[0].PartText, part);
        QCOMPARE(m_prompts.Errors[0].Info.RecordOffset, int32_t(fx.Records[1]));
        QCOMPARE(base->Films[0]->TranslatedTitles.Get(0), QStringLiteral("Фильм 0"));
        QCOMPARE(base->Films.back()->TranslatedTitles.Get(0), QStringLiteral("Фильм 2"));
    }

    void headerCounts_data() {
        QTest::addColumn<int32_t>("count");
        QTest::addColumn<int>("films");
        QTest::addColumn<int>("errors");
        QTest::newRow("no films") << -1 << 0 << 0;
        QTest::newRow("fewer than stored") << 1 << 2 << 0;
        QTest::newRow("more than stored") << 5 << 3 << 1;
        // Counts above the stored three still yield three films and one error: reading ends at the
        // end of the file.
        QTest::newRow("huge") << 0x7FFFFFFF << 3 << 1;
    }
    // Whatever the header claims, reading ends at the end of the file, even
    // when every damaged record is skipped; a count that does not match the
    // records makes the base damaged.
    void headerCounts() {
        QFETCH(int32_t, count);
        QFETCH(int, films);
        QFETCH(int, errors);
        TFixture fx = ThreeFilms();
        PutIntAt(fx.Bytes, 0, count);
        // A very long Skip queue, so that a reader looping at the end of the file would show up as
        // many errors rather than running out of answers.
        m_prompts.Choices = std::deque<TReadErrorChoice>(100000, TReadErrorChoice::Skip);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(base->Films.size()), films);
        QCOMPARE(int(m_prompts.Errors.size()), errors);
        // The count never matches the three records, so every row ends damaged, even the one that
        // reads no films.
        QCOMPARE(base->ReadState, TFilmClass::TReadState::Damaged);
        std::set<int32_t> ids;
        for (const auto& f : base->Films)
            ids.insert(f->FilmId);
        QCOMPARE(ids.size(), base->Films.size());
    }

    void settingsBlock_data() {
        QTest::addColumn<int>("offset"); // -1: the real one
        QTest::addColumn<bool>("damage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        const QString missing = QStringLiteral(
            "В этой базе не записаны настройки программы. Настройте программу и запишите базу. "
            "Для работы программы будут использованы настройки по умолчанию.");
        const QString wrong = QStringLiteral("В этой базе записаны неверные настройки "
                                             "программы. Будут использованы настройки по "
                                             "умолчанию.");
        QTest::newRow("good") << -1 << false << QString() << 0;
        // Offset 0 counts as settings missing and is reported as an error.
        QTest::newRow("offset 0") << 0 << false << missing << int(TMsgDlgType::Error);
        // Unreadable settings ask for confirmation; both messages offer only OK.
        QTest::newRow("damaged") << -1 << true << wrong << int(TMsgDlgType::Confirmation);
    }
    void settingsBlock() {
        QFETCH(int, offset);
        QFETCH(bool, damage);
        QFETCH(QString, message);
        QFETCH(int, type);
        TFixture fx = ThreeFilms();
        if (offset == 0)
            PutIntAt(fx.Bytes, 4, 0);
        if (damage)
            fx.Bytes.append(QByteArray(4, char(0x7F)));
        // The first word of the settings block becomes 0x7FFFFFFF, which makes the block read as
        // wrong settings.
        if (damage)
            PutIntAt(fx.Bytes, int32_t(fx.Settings), 0x7FFFFFFF);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(base->Films.size()), 3);
        if (message.isEmpty()) {
            QVERIFY(m_prompts.Messages.empty());
        } else {
            QCOMPARE(m_prompts.Texts(), QStringList{message});
            QCOMPARE(int(m_prompts.Messages[0].Type), type);
            QCOMPARE(m_prompts.Messages[0].Buttons, TMsgDlgButtons(mbOK));
        }
    }

    void extract_data() {
        QTest::addColumn<int>("film");
        QTest::addColumn<QByteArray>("tag");
        // A non-zero value cuts that many bytes from the end of the file after the tag is broken.
        QTest::addColumn<int>("truncate"); // bytes cut from the end of the file
        QTest::newRow("middle film") << 1 << QByteArray("_DId") << 0;
        QTest::newRow("first film") << 0 << QByteArray("_SId") << 0;
        QTest::newRow("last film") << 2 << QByteArray("_CId") << 0;
        // The last film with 30 bytes cut makes its RecordEnd point past the end of the file.
        QTest::newRow("record end past the file") << 2 << QByteArray("_UId") << 30;
    }
    void extract() {
        QFETCH(int, film);
        QFETCH(QByteArray, tag);
        QFETCH(int, truncate);
        TFixture fx = ThreeFilms();
        fx.Bytes.replace(fx.Tags[film][tag], 4, "XXXX");
        // A cut file keeps its header, which names a place past its end.
        fx.Bytes.chop(truncate);
        auto base = Open(fx.Bytes);
        QCOMPARE(int(m_prompts.Errors.size()), 1);
        const TReadErrorInfo info = m_prompts.Errors[0].Info;
        const QString out = m_dir.filePath(QStringLiteral("extract.bin"));
        // The extract written from the error report is a 72-byte header followed by copies of the
        // previous, damaged and next records.
        WriteReadErrorExtract(info, out);
        const QByteArray x = ReadAll(out);

        // The header holds the tag at 0, the header count (2) at 4, the film's index at 8, the
        // RecordEnd, PrevRecord and RecordOffset from the report at 20, 24 and 28, and the places
        // of the copies at 56, 60 and 64.
        QCOMPARE(x.left(4), tag);
        QCOMPARE(IntAt(x, 4), 2);
        QCOMPARE(IntAt(x, 8), film);
        QCOMPARE(IntAt(x, 12), 0); // in-memory references
        QCOMPARE(IntAt(x, 16), 0);
        QCOMPARE(IntAt(x, 20), info.RecordEnd);
        QCOMPARE(IntAt(x, 24), info.PrevRecord);
        QCOMPARE(IntAt(x, 28), int32_t(fx.Records[film]));
        QCOMPARE(IntAt(x, 32), 0);
        for (int i = 36; i < 56; i += 4)
            QCOMPARE(IntAt(x, i), 0);
        QCOMPARE(IntAt(x, 68), 0);
        const int32_t nextAt = IntAt(x, 56), prevAt = IntAt(x, 60), damagedAt = IntAt(x, 64);
        const qint64 size = fx.Bytes.size();
        const qint64 start = fx.Records[film];
        const qint64 end = film < 2 ? fx.Records[film + 1] : fx.Settings;
        // The first film has no previous record, so its copy is absent (-1) and the damaged record
        // comes first, at 72.
        if (film == 0) {
            QCOMPARE(prevAt, -1);
            QCOMPARE(damagedAt, 72);
        } else {
            const qint64 prev = fx.Records[film - 1];
            QCOMPARE(prevAt, 72);
            // The previous record is copied with one byte more than its length. For prev = 12 and
            // start = 200 that is 189 bytes at 72, and the damaged copy starts at 261.
            QCOMPARE(x.mid(72, start - prev + 1), fx.Bytes.mid(prev, start - prev + 1));
            QCOMPARE(damagedAt, int32_t(72 + start - prev + 1));
        }
        // The damaged record up to and including the byte at its end, cut
        // to the file.
        const qint64 length = std::min(end - start + 1, size - start);
        QCOMPARE(x.mid(damagedAt, length), fx.Bytes.mid(start, length));
        if (film < 2) {
            // The next record is copied up to the record after it, or the settings block, without
            // the extra byte.
            const qint64 nextEnd = film + 2 < 3 ? fx.Records[film + 2] : fx.Settings;
            QCOMPARE(nextAt, int32_t(damagedAt + length));
            QCOMPARE(x.mid(nextAt), fx.Bytes.mid(end, nextEnd - end));
        } else {
            // The last film has no next record, so the extract ends with the damaged copy.
            QCOMPARE(nextAt, -1);
            QCOMPARE(x.size(), damagedAt + length);
        }
    }

    void extractOfGarbageFieldsStaysSmall() {
        TReadErrorInfo info;
        info.Tag = BaseTag::Record;
        info.FileName = m_file;
        info.RecordOffset = 20;
        // Absurd end and previous fields: the copy must be bounded by the 100-byte file. From
        // offset 20 that is 80 bytes, so the extract is 72 + 80.
        info.RecordEnd = 0x7FFFFFF0;
        info.PrevRecord = -0x7FFFFFF0;
        WriteAll(m_file, QByteArray(100, 'a'));
        const QString out = m_dir.filePath(QStringLiteral("extract.bin"));
        WriteReadErrorExtract(info, out);
        const QByteArray x = ReadAll(out);
        QCOMPARE(x.size(), 72 + 80);
        // With no previous record copied, the damaged copy starts right after the header.
        QCOMPARE(IntAt(x, 64), 72);
        // No previous record was copied.
        QCOMPARE(IntAt(x, 60), -1);
    }

    // Bases of at least FElemCount + 1 films warn when the recycled records
    // make up Fragment percent or more of the estimated size.
    void fragmentationWarning_data() {
        QTest::addColumn<int>("films");
        QTest::addColumn<int>("recycled");
        QTest::addColumn<int>("percent"); // -1: no warning
        // 301 of 1001 is about 30 %. 251 gives 25.07 %, reported as 25 and warned about because it
        // reaches the threshold; 240 gives 23.98 %, below the threshold, so there is no warning.
        QTest::newRow("1001 films, 30 %") << 1001 << 301 << 30;
        QTest::newRow("1001 films, just 25 %") << 1001 << 251 << 25;
        QTest::newRow("1001 films, 23 %") << 1001 << 240 << -1;
        // Exactly 1000 films, not more than FElemCount, gives no warning even at 30 %.
        QTest::newRow("1000 films, 30 %") << 1000 << 300 << -1;
    }
    void fragmentationWarning() {
        QFETCH(int, films);
        QFETCH(int, recycled);
        QFETCH(int, percent);
        {
            TFilmClass base(QString(), false, QString(), &m_host, &m_prompts);
            base.FullRewrite = 1;
            for (int i = 0; i < films; ++i) {
                auto film = MakeFilm(QStringLiteral("Фильм"), 1, 0);
                // The first recycled films are marked recycled and the rest are normal; the others
                // differ only in that status.
                film->Status = i < recycled ? FilmStatusRecycled : FilmStatusNormal;
                AddFilm(base, std::move(film));
            }
            // The warning comes from reading, so the base is written first and then opened again.
            QVERIFY(base.SaveBase(m_file));
        }
        TFilmClass base(m_file, true, m_file, &m_host, &m_prompts);
        QCOMPARE(base.Fragment, uint8_t(25));
        QCOMPARE(base.FElemCount, 1000);
        QCOMPARE(base.DeletedCount, recycled);
        if (percent < 0) {
            QVERIFY(m_prompts.Messages.empty());
            return;
        }
        // All records have the same size, so the bytes reported are one record's size times the
        // number of recycled films.
        const int64_t size = FilmRecordSize(*base.Films[0]) * recycled;
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("Фрагментация базы составляет - %1% (%2 байт).\rДля "
                                            "ускорения загрузки базы рекомендуется\rпровести "
                                            "переиндексацию базы.")
                                 .arg(percent)
                                 .arg(size)});
        QCOMPARE(m_prompts.Messages[0].Type, TMsgDlgType::Information);
    }
};

QTEST_MAIN(TestBaseFileReader)
#include "tst_basefile_reader.moc"
