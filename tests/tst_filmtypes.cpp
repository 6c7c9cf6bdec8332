/*
 * Checks the film record types. The 78-byte fixed part is read and written at fixed little-endian
 * offsets, and a blank film is checked under a pinned clock. Deep duplication and in-place copying
 * are checked with their rules for status, dirty flags and descriptions, along with clearing,
 * disposal, the 32-bit stored file size, single-byte string conversion and freeing a very long
 * stream chain. FixedPartFixture builds the fixed part byte by byte, and RichFilm builds a film
 * with every part filled, so the copy tests can tell which fields carry over and which are reset.
 */
#include "base/Errors.h"
#include "base/FilmTypes.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

// The fixed part written by hand, field by field, so that a shifted offset
// or a wrong width shows.
QByteArray FixedPartFixture() {
    // Fields are packed with no padding: the double at offset 12 directly follows the 4-byte field
    // at 8, and the last field ends at 78.
    QByteArray b(78, '\0');
    // Overwrites in place. Each field lies inside the 78 zero bytes, so the size never changes.
    auto put = [&b](int offset, const QByteArray& bytes) {
        b.replace(offset, bytes.size(), bytes);
    };
    put(0, QByteArray::fromHex("01"));                // Status
    put(1, QByteArray::fromHex("ff"));                // IsNew
    put(2, QByteArray::fromHex("00"));                // Viewed
    put(3, QByteArray::fromHex("ff"));                // Marked
    // Index 2 means three disks, which is why the tests that write this fixture back first add
    // three disks.
    put(4, QByteArray::fromHex("02000000"));          // LastDiskIndex 2
    put(8, QByteArray::fromHex("34120000"));          // DescriptionSize 0x1234
    put(12, QByteArray::fromHex("0000000000e0e240")); // Modified 38656.0
    put(20, QByteArray::fromHex("000000000080e240")); // Created 37888.0
    put(28, QByteArray::fromHex("ff"));               // Subtitles
    put(29, QByteArray::fromHex("5a"));               // Rating 90
    put(30, QByteArray::fromHex("03"));               // Quality
    put(31, QByteArray::fromHex("04"));               // Translation
    put(32, QByteArray::fromHex("d207"));             // Year 2002
    put(34, QByteArray::fromHex("07000000"));         // Box 7
    put(38, QByteArray::fromHex("0b000000"));         // LentTo 11
    put(42, QByteArray::fromHex("000000000000f03f")); // LentDate 1.0
    put(50, QByteArray::fromHex("fdffffff"));         // RequestedBy -3
    put(54, QByteArray::fromHex("0000000000000040")); // RequestDate 2.0
    put(62, QByteArray::fromHex("0d000000"));         // RecordFor 13
    put(66, QByteArray::fromHex("000000000000e03f")); // RecordDate 0.5
    put(74, QByteArray::fromHex("ffffffff"));         // MediaType -1
    return b;
}

// Reads eight little-endian bytes as a double's bit pattern, so the expected value matches the
// fixture bytes exactly rather than coming from a decimal literal. memcpy moves the bits without a
// pointer cast.
double DoubleFromHex(const char* hex) {
    const QByteArray b = QByteArray::fromHex(hex);
    quint64 bits = qFromLittleEndian<quint64>(b.constData());
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Resolution holds the width in the high 16 bits. The bit count and frame rate are fixed so copies
// can be compared.
std::unique_ptr<TVideoStream> Video(int32_t resolution, const QString& codec, int32_t duration) {
    auto s = std::make_unique<TVideoStream>();
    s->Resolution = resolution;
    s->BitCount = 24;
    s->Codec = codec;
    s->Duration = duration;
    s->FrameRate = 25;
    return s;
}

std::unique_ptr<TAudioStream> Audio(int32_t tag, uint8_t channels) {
    auto s = std::make_unique<TAudioStream>();
    s->FormatTag = tag;
    s->Channels = channels;
    s->SampleRate = 48000;
    s->BitRate = 192;
    s->Duration = 100;
    return s;
}

// A stored film of two disks; the first has two files, one with two video
// and two audio streams.
std::unique_ptr<TFilmType> RichFilm() {
    // NewFilm already holds one disk, which becomes d0. Record offsets, dirty flags, FilmId and
    // DescriptionOffset get non-default values so the copy tests can see which are kept and which
    // are reset.
    auto film = NewFilm();
    film->Status = FilmStatusRecycled;
    film->Viewed = 255;
    film->Year = 1999;
    film->Box = 4;
    film->LentTo = 2;
    film->MediaType = 3;
    film->FilmId = 17;
    film->RecordOffset = 100;
    film->RecordEnd = 900;
    film->RecordDirty = 0;
    film->FixedDirty = 255;
    film->DescriptionOffset = 500;
    TDiskInfo& d0 = *film->Disks[0];
    d0.Number = 12;
    d0.VolumeLabel = QStringLiteral("ФИЛЬМ");
    d0.Serial = 0x1234abcd;
    d0.FileSystem = QStringLiteral("CDFS");
    d0.Damaged = 255;
    auto f0 = std::make_unique<TVideoFile>();
    f0->Name = QStringLiteral("a.avi");
    // Over 4 GiB, past what the stored 32-bit size can hold, to show the in-memory copy keeps the
    // full 64-bit value.
    f0->Size = 5'000'000'000LL;
    f0->FirstVideo = Video((640 << 16) | 480, QStringLiteral("DIVX"), 3600);
    f0->FirstVideo->Next = Video((320 << 16) | 240, QStringLiteral("XVID"), 60);
    f0->FirstAudio = Audio(0x55, 2);
    f0->FirstAudio->Next = Audio(0x2000, 6);
    d0.Files.push_back(std::move(f0));
    auto f1 = std::make_unique<TVideoFile>();
    f1->Name = QStringLiteral("b.avi");
    d0.Files.push_back(std::move(f1));
    auto d1 = std::make_unique<TDiskInfo>();
    d1->Number = -1;
    film->Disks.push_back(std::move(d1));
    film->OriginalTitles.Add(QStringLiteral("Original"));
    film->OriginalTitles.Add(QStringLiteral("Second original"));
    film->TranslatedTitles.Add(QStringLiteral("Фильм"));
    for (int i = 0; i < FilmDetailCount; ++i)
        film->Details.Put(i, QStringLiteral("line %1").arg(i));
    return film;
}

} // namespace

class TestFilmTypes : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls cleanup after every slot. Clearing the fixed time keeps one slot's pinned
    // clock from reaching the next.
    void cleanup() { Clock::SetFixedNow(std::nullopt); }

    void readFixedPartAtEveryOffset() {
        const QByteArray fixture = FixedPartFixture();
        TFilmType film;
        // ReadFixedPart returns the stored last disk index instead of building disks, leaving the
        // caller to add them.
        QCOMPARE(ReadFixedPart(fixture.constData(), film), 2);
        QCOMPARE(film.Status, uint8_t(1));
        QCOMPARE(film.IsNew, uint8_t(255));
        QCOMPARE(film.Viewed, uint8_t(0));
        QCOMPARE(film.Marked, uint8_t(255));
        QCOMPARE(film.DescriptionSize, 0x1234);
        QCOMPARE(film.Modified, DoubleFromHex("0000000000e0e240"));
        QCOMPARE(film.Created, DoubleFromHex("000000000080e240"));
        QCOMPARE(film.Subtitles, uint8_t(255));
        QCOMPARE(film.Rating, uint8_t(90));
        QCOMPARE(film.Quality, uint8_t(3));
        QCOMPARE(film.Translation, uint8_t(4));
        QCOMPARE(film.Year, int16_t(2002));
        QCOMPARE(film.Box, 7);
        QCOMPARE(film.LentTo, 11);
        QCOMPARE(film.LentDate, 1.0);
        QCOMPARE(film.RequestedBy, -3);
        QCOMPARE(film.RequestDate, 2.0);
        QCOMPARE(film.RecordFor, 13);
        QCOMPARE(film.RecordDate, 0.5);
        QCOMPARE(film.MediaType, -1);
        QVERIFY(film.Disks.empty()); // the reader adds the disks
    }

    void writeFixedPartMatchesFixture() {
        const QByteArray fixture = FixedPartFixture();
        TFilmType film;
        ReadFixedPart(fixture.constData(), film);
        // Three disks make WriteFixedPart store 2 and match the fixture: the index written comes
        // from the disk list.
        for (int i = 0; i < 3; ++i)
            film.Disks.push_back(std::make_unique<TDiskInfo>());
        QCOMPARE(WriteFixedPart(film).toHex(), fixture.toHex());
    }

    // The year is signed: a stored -1 reads as -1, not 65535, and goes back
    // as it came.
    void yearIsSigned_data() {
        // Bytes are little-endian: 0080 is the lowest 16-bit value and ff7f the highest.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("year");
        QTest::newRow("-1") << QByteArray::fromHex("ffff") << -1;
        QTest::newRow("lowest") << QByteArray::fromHex("0080") << -32768;
        QTest::newRow("highest") << QByteArray::fromHex("ff7f") << 32767;
    }
    void yearIsSigned() {
        QFETCH(QByteArray, stored);
        QFETCH(int, year);
        QByteArray fixture = FixedPartFixture();
        // Only the two year bytes at offset 32 change, so the rest of the fixture stays as
        // written.
        fixture.replace(32, 2, stored);
        TFilmType film;
        ReadFixedPart(fixture.constData(), film);
        QCOMPARE(int(film.Year), year);
        for (int i = 0; i <= 2; ++i)
            film.Disks.push_back(std::make_unique<TDiskInfo>());
        QCOMPARE(WriteFixedPart(film).mid(32, 2).toHex(), stored.toHex());
    }

    // With no disks, the index written is -1, stored as four 0xff bytes, and the size stays 78.
    void writeFixedPartTakesDiskCountFromDisks() {
        auto film = NewFilm();
        film->Disks.clear();
        const QByteArray bytes = WriteFixedPart(*film);
        QCOMPARE(bytes.size(), 78);
        QCOMPARE(bytes.mid(4, 4), QByteArray::fromHex("ffffffff"));
    }

    void newFilmIsBlankAndNeverStored() {
        const QDateTime now(QDate(2004, 9, 13), QTime(12, 30));
        // Pinning the clock makes every date NewFilm stamps equal to this one moment, so all five
        // dates compare exactly.
        Clock::SetFixedNow(now);
        const auto film = NewFilm();
        const TDateTime t = QDateTimeToDateTime(now);
        QCOMPARE(film->Status, uint8_t(0));
        QCOMPARE(film->IsNew, uint8_t(255));
        QCOMPARE(film->Viewed, uint8_t(0));
        QCOMPARE(film->Marked, uint8_t(255));
        QCOMPARE(film->LastDiskIndex(), 0);
        QCOMPARE(film->Disks[0]->Number, -1);
        QCOMPARE(film->Disks[0]->LastFileIndex(), -1);
        QCOMPARE(film->Disks[0]->Serial, 0);
        QVERIFY(film->Disks[0]->VolumeLabel.isEmpty());
        QCOMPARE(film->OriginalTitles.Count(), 0);
        QCOMPARE(film->TranslatedTitles.Count(), 0);
        // A blank film already holds twelve empty detail lines, while both title lists start
        // empty.
        QCOMPARE(film->Details.Count(), 12);
        for (int i = 0; i < 12; ++i)
            QVERIFY(film->Details.Get(i).isEmpty());
        QVERIFY(film->Description.isNull());
        QCOMPARE(film->DescriptionSize, 0);
        QCOMPARE(film->DescriptionOffset, 0);
        // RecordOffset and RecordEnd of -1, with RecordDirty set and FixedDirty clear, are what a
        // film that was never stored carries.
        QCOMPARE(film->RecordOffset, -1);
        QCOMPARE(film->RecordEnd, -1);
        QCOMPARE(film->RecordDirty, uint8_t(1));
        QCOMPARE(film->FixedDirty, uint8_t(0));
        QCOMPARE(film->MediaType, -1);
        QCOMPARE(film->Modified, t);
        QCOMPARE(film->Created, t);
        QCOMPARE(film->LentDate, t);
        QCOMPARE(film->RequestDate, t);
        QCOMPARE(film->RecordDate, t);
        QCOMPARE(film->LentTo, 0);
        QCOMPARE(film->Year, int16_t(0));
    }

    // DuplicateFilm creates the copy into the pointer passed in. Status, both dirty flags,
    // DescriptionOffset, FilmId, Reserved and each disk's Damaged flag are reset. Record offsets,
    // dates, the other fixed fields, disks, stream chains and text lists carry over.
    void duplicateIsDeepAndResetsStatus() {
        const auto source = RichFilm();
        std::unique_ptr<TFilmType> copy;
        DuplicateFilm(*source, copy, QString());
        QVERIFY(copy);
        QCOMPARE(copy->Status, uint8_t(0));
        QCOMPARE(copy->Viewed, uint8_t(255));
        QCOMPARE(copy->RecordDirty, uint8_t(1));
        QCOMPARE(copy->FixedDirty, uint8_t(0));
        QCOMPARE(copy->RecordOffset, 100);
        QCOMPARE(copy->RecordEnd, 900);
        QCOMPARE(copy->DescriptionOffset, 0);
        QCOMPARE(copy->FilmId, 0);
        QVERIFY(copy->Reserved.isEmpty());
        QCOMPARE(copy->Year, int16_t(1999));
        QCOMPARE(copy->Box, 4);
        QCOMPARE(copy->LentTo, 2);
        QCOMPARE(copy->MediaType, 3);
        QCOMPARE(copy->Created, source->Created);

        QCOMPARE(copy->LastDiskIndex(), 1);
        const TDiskInfo& d0 = *copy->Disks[0];
        QCOMPARE(d0.Number, 12);
        QCOMPARE(d0.VolumeLabel, QStringLiteral("ФИЛЬМ"));
        QCOMPARE(d0.Serial, 0x1234abcd);
        QCOMPARE(d0.FileSystem, QStringLiteral("CDFS"));
        QCOMPARE(d0.Damaged, uint8_t(0));
        QCOMPARE(d0.LastFileIndex(), 1);
        QCOMPARE(copy->Disks[1]->LastFileIndex(), -1);
        const TVideoFile& f0 = *d0.Files[0];
        QCOMPARE(f0.Size, 5'000'000'000LL);
        QCOMPARE(f0.Name, QStringLiteral("a.avi"));
        // The copy's first video stream is a separate object from the source's.
        QVERIFY(f0.FirstVideo.get() != source->Disks[0]->Files[0]->FirstVideo.get());
        QCOMPARE(f0.FirstVideo->Codec, QStringLiteral("DIVX"));
        QCOMPARE(f0.FirstVideo->Next->Codec, QStringLiteral("XVID"));
        // Both chains end after two links, as in the source.
        QVERIFY(!f0.FirstVideo->Next->Next);
        QCOMPARE(f0.FirstVideo->Next->Resolution, (320 << 16) | 240);
        QCOMPARE(f0.FirstAudio->FormatTag, 0x55);
        QCOMPARE(f0.FirstAudio->Next->FormatTag, 0x2000);
        QCOMPARE(f0.FirstAudio->Next->Channels, uint8_t(6));
        QVERIFY(!f0.FirstAudio->Next->Next);
        QVERIFY(!d0.Files[1]->FirstVideo);

        QCOMPARE(copy->OriginalTitles, source->OriginalTitles);
        QCOMPARE(copy->TranslatedTitles, source->TranslatedTitles);
        QCOMPARE(copy->Details.Count(), 12);
        QCOMPARE(copy->Details.Get(dlProducer), QStringLiteral("line 11"));

        // The copy owns its own disks: changing it leaves the source alone.
        copy->Disks[0]->Files[0]->FirstVideo->Codec = QStringLiteral("MP42");
        copy->Disks[0]->Number = 99;
        QCOMPARE(source->Disks[0]->Files[0]->FirstVideo->Codec, QStringLiteral("DIVX"));
        QCOMPARE(source->Disks[0]->Number, 12);
    }

    void copyKeepsOnlyTwelveDetailLines() {
        auto source = NewFilm();
        source->Details.SetCount(14);
        source->Details.Put(13, QStringLiteral("extra"));
        source->Details.Put(11, QStringLiteral("producer"));
        std::unique_ptr<TFilmType> copy;
        DuplicateFilm(*source, copy, QString());
        QCOMPARE(copy->Details.Count(), 12);
        QCOMPARE(copy->Details.Get(11), QStringLiteral("producer"));

        // A source with fewer lines still gives twelve.
        source->Details.SetCount(3);
        DuplicateFilm(*source, copy, QString());
        QCOMPARE(copy->Details.Count(), 12);
    }

    // ClearFilm empties the target first. CopyFilmInto then fills it from the source but leaves
    // the target's own RecordDirty and FixedDirty, resets Status, and ends with no description, as
    // the source holds none in memory and no base path is given.
    void copyIntoReplacesContentsAndKeepsDirtyFlags() {
        const auto source = RichFilm();
        auto target = NewFilm();
        target->RecordDirty = 0;
        target->FixedDirty = 255;
        target->Disks[0]->Number = 55;
        target->OriginalTitles.Add(QStringLiteral("old"));
        target->Description = QByteArray("old block");
        ClearFilm(*target);
        CopyFilmInto(*source, *target, QString());
        QCOMPARE(target->RecordDirty, uint8_t(0));
        QCOMPARE(target->FixedDirty, uint8_t(255));
        QCOMPARE(target->LastDiskIndex(), 1);
        QCOMPARE(target->Disks[0]->Number, 12);
        QCOMPARE(target->OriginalTitles.Count(), 2);
        QVERIFY(target->Description.isEmpty());
        QCOMPARE(target->Status, uint8_t(0));
    }

    // A film copied onto itself keeps its disks, titles, detail lines and in-memory description,
    // while Status is still reset.
    void copyOntoItselfKeepsEverything() {
        auto film = RichFilm();
        film->Description = QByteArray("block");
        film->DescriptionSize = 5;
        CopyFilmInto(*film, *film, QString());
        QCOMPARE(film->LastDiskIndex(), 1);
        QCOMPARE(film->Disks[0]->Files[0]->FirstAudio->Next->FormatTag, 0x2000);
        QCOMPARE(film->OriginalTitles.Get(1), QStringLiteral("Second original"));
        QCOMPARE(film->Details.Get(dlProducer), QStringLiteral("line 11"));
        QCOMPARE(film->Description, QByteArray("block"));
        QCOMPARE(film->Status, uint8_t(0));
    }

    // ClearFilm drops disks, titles, detail lines and the description but leaves fixed fields and
    // record offsets. DisposeFilm then frees the film and nulls the pointer.
    void clearFilmFreesContentsOnly() {
        auto film = RichFilm();
        film->Description = QByteArray("block");
        ClearFilm(*film);
        QVERIFY(film->Disks.empty());
        QCOMPARE(film->LastDiskIndex(), -1);
        QCOMPARE(film->OriginalTitles.Count(), 0);
        QCOMPARE(film->Details.Count(), 0);
        QVERIFY(film->Description.isNull());
        QCOMPARE(film->Year, int16_t(1999));
        QCOMPARE(film->RecordOffset, 100);
        DisposeFilm(film);
        QVERIFY(!film);
    }

    // The copy takes the in-memory description when there is one. Otherwise it reads
    // DescriptionSize bytes at DescriptionOffset from the base file. With no path, or with offset
    // 0, it gets none. In each row the copy's offset is reset to 0 and its size kept.
    void descriptionSources_data() {
        QTest::addColumn<QByteArray>("inMemory");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("in memory")
            << QByteArray("MEMBLOCK") << true << 10 << QByteArray("MEMBLOCK");
        QTest::newRow("read from base file")
            << QByteArray() << true << 10 << QByteArray("FILEBLOC");
        QTest::newRow("base without file name") << QByteArray() << false << 10 << QByteArray();
        QTest::newRow("offset unknown") << QByteArray() << true << 0 << QByteArray();
    }
    void descriptionSources() {
        QFETCH(QByteArray, inMemory);
        QFETCH(bool, withFile);
        QFETCH(int, offset);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("base.mvk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 10 filler bytes, then the 8-byte block at offset 10, then 5 more, so offset 10 and size
        // 8 pick out exactly FILEBLOC.
        file.write(QByteArray(10, 'x') + "FILEBLOC" + QByteArray(5, 'y'));
        file.close();

        auto source = NewFilm();
        source->Description = inMemory;
        source->DescriptionSize = 8;
        source->DescriptionOffset = offset;
        std::unique_ptr<TFilmType> copy;
        DuplicateFilm(*source, copy, withFile ? path : QString());
        QCOMPARE(copy->Description, expected);
        QCOMPARE(copy->DescriptionOffset, 0);
        QCOMPARE(copy->DescriptionSize, 8);
    }

    void failedDescriptionReadLeavesCopyWithoutDescription_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::newRow("missing file") << false << 10 << 8;
        // Offset 20 plus 8 bytes reaches past the 24-byte file.
        QTest::newRow("block past the end") << true << 20 << 8;
        QTest::newRow("negative size") << true << 10 << -5;
    }
    // When the description cannot be read, DuplicateFilm throws EStreamError. The copy is already
    // created, though, with disks and titles in place, no description and DescriptionSize 0.
    void failedDescriptionReadLeavesCopyWithoutDescription() {
        QFETCH(bool, fileExists);
        QFETCH(int, offset);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("base.mvk"));
        if (fileExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(24, 'x'));
        }
        auto source = RichFilm();
        source->DescriptionSize = size;
        source->DescriptionOffset = offset;
        std::unique_ptr<TFilmType> copy;
        QVERIFY_THROWS_EXCEPTION(EStreamError, DuplicateFilm(*source, copy, path));
        QVERIFY(copy);
        QVERIFY(copy->Description.isEmpty());
        QCOMPARE(copy->DescriptionSize, 0);
        QCOMPARE(copy->LastDiskIndex(), 1);
        QCOMPARE(copy->TranslatedTitles.Get(0), QStringLiteral("Фильм"));
    }

    // CopyFilmFixedPart copies the fixed fields, Status included as stored. The target keeps its
    // own DescriptionSize, disks, FilmId, record offsets and title lists.
    void fixedPartCopyLeavesDescriptionSize() {
        const auto source = RichFilm();
        source->DescriptionSize = 300;
        source->Rating = 77;
        auto target = NewFilm();
        target->DescriptionSize = 40;
        target->Disks[0]->Number = 3;
        target->FilmId = 5;
        CopyFilmFixedPart(*source, *target);
        QCOMPARE(target->DescriptionSize, 40);
        QCOMPARE(target->Status, uint8_t(1));
        QCOMPARE(target->Viewed, uint8_t(255));
        QCOMPARE(target->Rating, uint8_t(77));
        QCOMPARE(target->Year, int16_t(1999));
        QCOMPARE(target->MediaType, 3);
        QCOMPARE(target->LentTo, 2);
        QCOMPARE(target->LastDiskIndex(), 0);
        QCOMPARE(target->Disks[0]->Number, 3);
        QCOMPARE(target->FilmId, 5);
        QCOMPARE(target->RecordOffset, -1);
        QVERIFY(target->OriginalTitles.Count() == 0);
    }

    // The stored size is clamped to 0..0xFFFFFFFF. Sizes at or over 4 GiB store as 0xFFFFFFFF
    // instead of wrapping to a small value, negative sizes store as 0, and reading back widens the
    // stored value without sign.
    void storedFileSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<qint64>("readBack");
        QTest::newRow("small") << qint64(700'000'000) << quint32(700'000'000)
                               << qint64(700'000'000);
        QTest::newRow("over 2 GiB")
            << qint64(3'000'000'000LL) << quint32(3'000'000'000U) << qint64(3'000'000'000LL);
        QTest::newRow("4 GiB - 1")
            << qint64(0xFFFFFFFFLL) << quint32(0xFFFFFFFFU) << qint64(0xFFFFFFFFLL);
        QTest::newRow("4 GiB clamps, never wraps to 0")
            << qint64(0x100000000LL) << quint32(0xFFFFFFFFU) << qint64(0xFFFFFFFFLL);
        QTest::newRow("5 GB") << qint64(5'000'000'000LL) << quint32(0xFFFFFFFFU)
                              << qint64(0xFFFFFFFFLL);
        QTest::newRow("negative") << qint64(-1) << quint32(0) << qint64(0);
    }
    void storedFileSize() {
        QFETCH(qint64, size);
        QFETCH(quint32, stored);
        QFETCH(qint64, readBack);
        QCOMPARE(StoredFileSize(size), stored);
        QCOMPARE(FileSizeFromStored(StoredFileSize(size)), readBack);
    }

    // The result is a NUL-terminated single-byte buffer. The four-letter Cyrillic word takes four
    // bytes, and an empty string still yields a buffer whose first byte is the terminator.
    void strToPCharCopy() {
        const auto buffer = StrToPCharCopy(QStringLiteral("Жанр"));
        QCOMPARE(QByteArray(buffer.get()), QByteArray("\xc6\xe0\xed\xf0"));
        QCOMPARE(StrToPCharCopy(QString())[0], '\0');
    }

    // A raw pointer to the tail makes each append constant time, while the unique_ptr links own
    // every node.
    void longStreamChainFreesWithoutRecursion() {
        auto file = std::make_unique<TVideoFile>();
        TAudioStream* tail = nullptr;
        for (int i = 0; i < 500'000; ++i) {
            auto s = std::make_unique<TAudioStream>();
            if (tail) {
                tail->Next = std::move(s);
                tail = tail->Next.get();
            } else {
                file->FirstAudio = std::move(s);
                tail = file->FirstAudio.get();
            }
        }
        file.reset(); // would overflow the stack if freed link by link recursively
        QVERIFY(!file);
    }
};

// Runs the slots under a console application, without a GUI.
QTEST_GUILESS_MAIN(TestFilmTypes)
#include "tst_filmtypes.moc"
