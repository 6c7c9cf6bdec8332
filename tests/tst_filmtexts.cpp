/*
 * Checks the helpers that turn a film record into figures and texts, using films built in memory.
 * MakeFile and MakeFilm assemble disks of files, and each stream chain they build has a second
 * link that must not affect the film-wide results. The slots compare stream counts, duration and
 * codec summaries, column and detail texts, remark-order checking, record sizes and fragmentation
 * totals against expectations worked out by hand.
 */
#include "base/FilmTexts.h"

#include <QtTest>

namespace {

// Describes one file for MakeFile. The sentinels in codec and audioTag decide whether each stream
// chain is built at all, so a spec with an empty codec and tag -1 gives a file with no streams.
// Channels only matters when an audio chain is built.
struct FileSpec {
    QString codec; // empty: no video stream
    int duration = 0;
    int audioTag = -1; // -1: no audio stream
    uint8_t channels = 2;
};

// Builds a file named film.avi from the spec. Each chain it builds has two links, so stream counts
// come out as 2, and the second link's different codec, duration or tag shows when a figure reads
// past the first stream.
std::unique_ptr<TVideoFile> MakeFile(const FileSpec& spec) {
    auto file = std::make_unique<TVideoFile>();
    file->Name = QStringLiteral("film.avi");
    if (!spec.codec.isEmpty()) {
        file->FirstVideo = std::make_unique<TVideoStream>();
        file->FirstVideo->Codec = spec.codec;
        file->FirstVideo->Duration = spec.duration;
        // Width sits in the high 16 bits and height in the low 16: 640 wide, 480 high. With the
        // bit count below, this renders as 640x480x24 in the video detail text.
        file->FirstVideo->Resolution = (640 << 16) | 480;
        file->FirstVideo->BitCount = 24;
        // A second stream that the film-wide figures must not count.
        file->FirstVideo->Next = std::make_unique<TVideoStream>();
        file->FirstVideo->Next->Codec = QStringLiteral("ZZZZ");
        file->FirstVideo->Next->Duration = 100000;
    }
    if (spec.audioTag != -1) {
        file->FirstAudio = std::make_unique<TAudioStream>();
        file->FirstAudio->FormatTag = spec.audioTag;
        file->FirstAudio->Channels = spec.channels;
        file->FirstAudio->SampleRate = 48000;
        file->FirstAudio->BitRate = 192;
        file->FirstAudio->Next = std::make_unique<TAudioStream>();
        // The second audio link's tag matches no row's expected format, so only the first audio
        // stream can account for the expected results.
        file->FirstAudio->Next->FormatTag = 0x7777;
    }
    return file;
}

// A film whose disks hold the given files.
std::unique_ptr<TFilmType> MakeFilm(const QList<QList<FileSpec>>& disks) {
    // NewFilm starts with one blank disk, so the list is cleared to leave exactly the disks given.
    // Disks{} then yields a film with no disks at all.
    auto film = NewFilm();
    film->Disks.clear();
    for (const auto& files : disks) {
        auto disk = std::make_unique<TDiskInfo>();
        for (const auto& spec : files)
            disk->Files.push_back(MakeFile(spec));
        film->Disks.push_back(std::move(disk));
    }
    return film;
}

using Disks = QList<QList<FileSpec>>;

} // namespace


// Each private slot is one Qt Test case. A slot named X_data fills a table with addColumn and
// newRow, and slot X runs once per row, fetching the columns by the same names and types with
// QFETCH.
class TestFilmTexts : public QObject {
    Q_OBJECT
private slots:
    // Counts follow the Next links from the head passed in: null gives 0, the full chain gives 2,
    // and starting at the second link gives 1.
    void streamCounts() {
        QCOMPARE(VideoStreamCount(nullptr), 0);
        QCOMPARE(AudioStreamCount(nullptr), 0);
        // Brace order follows FileSpec: codec, duration, audio tag, then channels, which keeps its
        // default of 2.
        const auto file = MakeFile({QStringLiteral("DIVX"), 10, 0x55});
        QCOMPARE(VideoStreamCount(file->FirstVideo.get()), 2);
        QCOMPARE(AudioStreamCount(file->FirstAudio.get()), 2);
        QCOMPARE(VideoStreamCount(file->FirstVideo->Next.get()), 1);
    }

    // -2 means no file on the film has a stream of that kind. -1 means the first-stream codes
    // disagree between files. The duration sums the first video stream's Duration over every file
    // on every disk, for example 10 + 20 = 30 in the codecs-differ row.
    void filmWideFigures_data() {
        QTest::addColumn<Disks>("disks");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("videoCodec");
        QTest::addColumn<int>("audioFormat");
        // The codec comes back as its four characters packed into an int, first character in the
        // lowest byte.
        const int divx = 0x58564944; // "DIVX"
        QTest::newRow("no disks") << Disks{} << qint64(0) << -2 << -2;
        QTest::newRow("disk without files") << Disks{{}} << qint64(0) << -2 << -2;
        QTest::newRow("one file") << Disks{{{"DIVX", 3600, 0x55}}} << qint64(3600) << divx << 0x55;
        QTest::newRow("same codecs over two disks")
            << Disks{{{"DIVX", 3000, 0x55}}, {{"DIVX", 2000, 0x55}}} << qint64(5000) << divx
            << 0x55;
        QTest::newRow("codecs differ")
            << Disks{{{"DIVX", 10, 0x55}, {"XVID", 20, 0x2000}}} << qint64(30) << -1 << -1;
        // The first disk's empty file and the second disk's audio-only file each lack one kind,
        // yet they neither break the match nor add duration. Only files that carry a stream of a
        // kind take part in that kind's figure.
        QTest::newRow("files without streams are skipped")
            << Disks{{{"", 0, -1}, {"DIVX", 10, -1}}, {{"", 0, 0x55}}} << qint64(10) << divx
            << 0x55;
        QTest::newRow("no video, no audio") << Disks{{{"", 0, -1}}} << qint64(0) << -2 << -2;
        // Matching video on both disks keeps the DIVX code, while the audio tags 0x55 and 0x56
        // differ and give -1. The two kinds are judged separately.
        QTest::newRow("later file differs")
            << Disks{{{"DIVX", 1, 0x55}}, {{"DIVX", 1, 0x56}}} << qint64(2) << divx << -1;
    }
    void filmWideFigures() {
        QFETCH(Disks, disks);
        QFETCH(qint64, duration);
        QFETCH(int, videoCodec);
        QFETCH(int, audioFormat);
        const auto film = MakeFilm(disks);
        QCOMPARE(FilmDuration(film.get()), duration);
        QCOMPARE(FilmVideoCodec(film.get()), videoCodec);
        QCOMPARE(FilmAudioFormat(film.get()), audioFormat);
    }

    // A null film gives the same results as a film with no disks.
    void noFilm() {
        QCOMPARE(FilmDuration(nullptr), qint64(0));
        QCOMPARE(FilmVideoCodec(nullptr), -2);
        QCOMPARE(FilmAudioFormat(nullptr), -2);
    }

    // The lookup must match both Id and the Audio flag, and the first match in list order wins.
    // Two audio entries share Id 0x55, and the earlier "mp3" is returned. An Audio value of 255
    // does not count as 1.
    void findCodecInfo() {
        std::vector<TCodecInfoStruc> list(4);
        list[0].Id = 0x55;
        list[0].Audio = 0;
        list[0].Name = QStringLiteral("video 55");
        list[1].Id = 0x55;
        list[1].Audio = 1;
        list[1].Name = QStringLiteral("mp3");
        list[2].Id = 0x55;
        list[2].Audio = 1;
        list[2].Name = QStringLiteral("second mp3");
        list[3].Id = 0x2000;
        list[3].Audio = 255;
        QCOMPARE(FindCodecInfo(list, 0x55, 1)->Name, QStringLiteral("mp3"));
        QCOMPARE(FindCodecInfo(list, 0x55, 0)->Name, QStringLiteral("video 55"));
        QVERIFY(!FindCodecInfo(list, 0x2000, 1)); // the flag must match exactly
        QVERIFY(!FindCodecInfo(list, 0x99, 0));
        // An empty list yields null rather than failing.
        QVERIFY(!FindCodecInfo({}, 0x55, 1));
    }

    // Each kind from 0 to ColumnKindCount-1 must map to the name at the same index of this list.
    // Kinds on either side of that range give an empty string.
    void columnKindNames() {
        const QStringList names{"Актеры",        "Время",    "Второе название",       "Высота",
                                "Жанр",          "Компания", "Оригинальное название", "Режиссер",
                                "Страна",        "Ширина",   "Дата создания",         "Номер диска",
                                "Дата изменения"};
        for (int kind = 0; kind < ColumnKindCount; ++kind)
            QCOMPARE(ColumnKindName(kind), names[kind]);
        QVERIFY(ColumnKindName(13).isEmpty());
        QVERIFY(ColumnKindName(-1).isEmpty());
    }

    // Every mode gets BefText "[" and AftText "]", so each expected text is the bare value in
    // brackets. 3725 seconds reads 1:02:05. CharLen 0 leaves the value as it is. A positive
    // CharLen cuts or space-pads the value alone, not the brackets, to that many characters: "12 -
    // 7" cut to 4 gives "12 -".
    void columnText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("charLen");
        QTest::addColumn<QString>("text");
        QTest::newRow("actors") << int(ckActors) << 0 << "[Actors]";
        QTest::newRow("time") << int(ckTime) << 0 << "[1:02:05]";
        QTest::newRow("title") << int(ckTitle) << 0 << "[Фильм]";
        QTest::newRow("height") << int(ckHeight) << 0 << "[480]";
        // 40000 shifted into the high 16 bits sets the sign bit of the 32-bit Resolution, yet it
        // must read as 40000. The width is therefore taken as an unsigned 16-bit value.
        QTest::newRow("width above 32767") << int(ckWidth) << 0 << "[40000]";
        QTest::newRow("genre") << int(ckGenre) << 0 << "[Genre]";
        QTest::newRow("company") << int(ckCompany) << 0 << "[Company]";
        QTest::newRow("original") << int(ckOriginalTitle) << 0 << "[Film]";
        QTest::newRow("director") << int(ckDirector) << 0 << "[Director]";
        QTest::newRow("country") << int(ckCountry) << 0 << "[Country]";
        // Created carries a fraction of a day, 0.75, but only the date shows, as day.month.year.
        QTest::newRow("created") << int(ckCreated) << 0 << "[13.09.2004]";
        QTest::newRow("modified") << int(ckModified) << 0 << "[01.02.2005]";
        // Only disks 0 and 2 get numbers. The middle disk, left as constructed, does not appear in
        // the joined text.
        QTest::newRow("disk numbers") << int(ckDiskNumbers) << 0 << "[12 - 7]";
        QTest::newRow("cut to CharLen") << int(ckDiskNumbers) << 4 << "[12 -]";
        QTest::newRow("padded to CharLen") << int(ckGenre) << 8 << "[Genre   ]";
        // Kind 13 has no column and gives an empty string, without brackets.
        QTest::newRow("kind without column") << 13 << 0 << "";
    }
    void columnText() {
        QFETCH(int, kind);
        QFETCH(int, charLen);
        QFETCH(QString, text);
        // Three disks, only the first holding a file: the video-derived columns come from that
        // file, while the disk numbers span all three disks.
        auto film = MakeFilm({{{"DIVX", 3725, 0x55}}, {}, {}});
        film->Disks[0]->Number = 12;
        film->Disks[2]->Number = 7;
        film->Disks[0]->Files[0]->FirstVideo->Resolution = int32_t((40000u << 16) | 480u);
        film->TranslatedTitles.Add(QStringLiteral("Фильм"));
        film->OriginalTitles.Add(QStringLiteral("Film"));
        film->Details.Put(dlGenre, QStringLiteral("Genre"));
        film->Details.Put(dlActors, QStringLiteral("Actors"));
        film->Details.Put(dlCompany, QStringLiteral("Company"));
        film->Details.Put(dlCountry, QStringLiteral("Country"));
        film->Details.Put(dlDirector, QStringLiteral("Director"));
        film->Created = EncodeDate(2004, 9, 13) + 0.75;
        film->Modified = EncodeDate(2005, 2, 1);

        // Mode i gets ID i, so each kind finds its own mode, each with the same bracket texts and
        // CharLen.
        TViewModes modes;
        for (int i = 0; i < 13; ++i) {
            modes[size_t(i)].ID = uint8_t(i);
            modes[size_t(i)].BefText = QStringLiteral("[");
            modes[size_t(i)].AftText = QStringLiteral("]");
            modes[size_t(i)].CharLen = uint16_t(charLen);
        }
        QCOMPARE(FilmColumnText(*film, modes, kind), text);
    }

    // In the audio-only row the second disk does carry a video stream, yet height and width still
    // come out as 0. They are not taken from a later disk's file when the first file has no video.
    void columnTextWithoutVideo_data() {
        QTest::addColumn<Disks>("disks");
        QTest::newRow("no disks") << Disks{};
        QTest::newRow("no files") << Disks{{}};
        QTest::newRow("audio only") << Disks{{{"", 0, 0x55}}, {{"DIVX", 1, -1}}};
    }
    void columnTextWithoutVideo() {
        QFETCH(Disks, disks);
        const auto film = MakeFilm(disks);
        TViewModes modes;
        // These modes set only the ID, and the results carry no surrounding text.
        modes[0].ID = ckHeight;
        modes[1].ID = ckWidth;
        QCOMPARE(FilmColumnText(*film, modes, ckHeight), QStringLiteral("0"));
        QCOMPARE(FilmColumnText(*film, modes, ckWidth), QStringLiteral("0"));
    }

    // Two modes share the disk-numbers kind, and the text is built from the one with the lower
    // index, mode 3.
    void firstColumnOfAKindCounts() {
        const auto film = NewFilm();
        TViewModes modes;
        modes[3].ID = ckDiskNumbers;
        modes[3].BefText = QStringLiteral("first ");
        modes[7].ID = ckDiskNumbers;
        modes[7].BefText = QStringLiteral("second ");
        QCOMPARE(FilmColumnText(*film, modes, ckDiskNumbers), QStringLiteral("first -"));
    }

    // RemarkName writes the label of the kind held at row i of the order. The reversed order puts
    // kind 6 at row 0, and the list gives the expected label row by row. A kind outside 0..6 at
    // the row, or a row past 6, leaves the string untouched.
    void remarkNames() {
        const TRemarkOrder order{6, 5, 4, 3, 2, 1, 0};
        const QStringList names{"Звук", "Видео", "Время", "Режиссер", "Актеры", "Коробка", "Жанр"};
        for (int i = 0; i < 7; ++i) {
            QString name;
            RemarkName(order, i, name);
            QCOMPARE(name, names[i]);
        }
        QString kept = QStringLiteral("kept");
        RemarkName(TRemarkOrder{9, 1, 2, 3, 4, 5, 6}, 0, kept);
        QCOMPARE(kept, QStringLiteral("kept"));
        RemarkName(order, 7, kept);
        QCOMPARE(kept, QStringLiteral("kept"));
    }

    // Kind picks what the row shows: 0 genre, 1 box name, 2 actors, 3 director, 4 time, 5 video, 6
    // audio. Box indexes the boxes list from 0, and an index outside it gives an empty text. 125
    // seconds reads 0:2:05, with the minutes unpadded, unlike the column text's 1:02:05.
    void detailText_data() {
        QTest::addColumn<Disks>("disks");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const Disks stereo{{{"DIVX", 125, 0x55, 2}}};
        QTest::newRow("genre") << stereo << 0 << 0 << "Genre";
        QTest::newRow("box") << stereo << 1 << 1 << "Коробка 2";
        QTest::newRow("box beyond the list") << stereo << 2 << 1 << "";
        QTest::newRow("negative box") << stereo << -1 << 1 << "";
        QTest::newRow("actors") << stereo << 0 << 2 << "Actors";
        QTest::newRow("director") << stereo << 0 << 3 << "Director";
        QTest::newRow("time") << stereo << 0 << 4 << "0:2:05";
        QTest::newRow("video") << stereo << 0 << 5 << "640x480x24";
        QTest::newRow("no video") << Disks{{{"", 0, 0x55}}} << 0 << 5 << "No Video Streams";
        // The audio text joins sample rate, bit rate and a channel word from the first audio
        // stream.
        QTest::newRow("stereo") << stereo << 0 << 6 << "48000Hz/192/Stereo";
        QTest::newRow("mono") << Disks{{{"DIVX", 1, 0x55, 1}}} << 0 << 6 << "48000Hz/192/Mono";
        QTest::newRow("six channels")
            << Disks{{{"DIVX", 1, 0x2000, 6}}} << 0 << 6 << "48000Hz/192/AC3 (6 канала(ов)";
        QTest::newRow("no audio") << Disks{{{"DIVX", 1, -1}}} << 0 << 6 << "No audio streams";
        // A film with no file, or no disk, gives the same fallback texts as a file without the
        // stream.
        QTest::newRow("no file") << Disks{{}} << 0 << 6 << "No audio streams";
        QTest::newRow("no disk") << Disks{} << 0 << 5 << "No Video Streams";
    }
    void detailText() {
        QFETCH(Disks, disks);
        QFETCH(int, box);
        QFETCH(int, kind);
        QFETCH(QString, text);
        auto film = MakeFilm(disks);
        film->Box = box;
        film->Details.Put(dlGenre, QStringLiteral("Genre"));
        film->Details.Put(dlActors, QStringLiteral("Actors"));
        film->Details.Put(dlDirector, QStringLiteral("Director"));
        const QStringList boxes{"Коробка 1", "Коробка 2"};
        // The kind sits at row 3 of the order.
        TRemarkOrder order{0, 1, 2, 3, 4, 5, 6};
        // The swap puts kind at row 3 and moves kind 3 to the old row, so the order stays a
        // permutation. For kind 3 the swap changes nothing.
        std::swap(order[3], order[size_t(kind)]);
        QCOMPARE(FilmDetailText(*film, order, 3, boxes), text);
    }

    // Rows outside 0..6, and a kind outside 0..6 at the row asked for, give an empty string.
    void detailTextOutsideOrder() {
        const auto film = NewFilm();
        const TRemarkOrder order{0, 1, 2, 3, 4, 5, 6};
        QVERIFY(FilmDetailText(*film, order, 7, {}).isEmpty());
        QVERIFY(FilmDetailText(*film, order, -1, {}).isEmpty());
        QVERIFY(FilmDetailText(*film, TRemarkOrder{7, 1, 2, 3, 4, 5, 6}, 0, {}).isEmpty());
    }

    // Rows that are not a permutation of 0 through 6 come back as the identity, while a
    // permutation is kept as it is. The two rows whose bytes add up to 21, as 0..6 does, show that
    // the check looks at more than the sum.
    void validateRemarkOrder_data() {
        QTest::addColumn<QByteArray>("order");
        QTest::addColumn<QByteArray>("result");
        const QByteArray identity("\0\1\2\3\4\5\6", 7);
        QTest::newRow("identity") << identity << identity;
        QTest::newRow("permutation kept")
            << QByteArray("\6\0\5\1\4\2\3", 7) << QByteArray("\6\0\5\1\4\2\3", 7);
        QTest::newRow("sum 21 but repeated") << QByteArray("\3\3\3\3\3\3\3", 7) << identity;
        QTest::newRow("sum 21 with a swap") << QByteArray("\0\0\2\3\4\5\7", 7) << identity;
        QTest::newRow("all zero") << QByteArray(7, '\0') << identity;
        QTest::newRow("out of range") << QByteArray("\0\1\2\3\4\5\xff", 7) << identity;
    }
    void validateRemarkOrder() {
        QFETCH(QByteArray, order);
        QFETCH(QByteArray, result);
        TRemarkOrder o;
        // Each fixture array is seven bytes long, matching the seven entries read back below.
        std::copy(order.begin(), order.end(), o.begin());
        ValidateRemarkOrder(o);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(o.data()), 7), result);
    }

    void recordSize() {
        auto film = MakeFilm({{{"DIVX", 1, 0x55}, {"", 0, -1}}, {}});
        film->Disks[0]->Files[1]->Name = QStringLiteral("Фильм.avi"); // 9 bytes
        film->OriginalTitles.Add(QStringLiteral("abc"));
        film->TranslatedTitles.Add(QStringLiteral("абвг"));
        film->TranslatedTitles.Add(QString());
        film->Details.Put(dlGenre, QStringLiteral("xx"));
        film->Details.Put(dlDirector, QStringLiteral("y"));
        film->Details.Put(dlComment, QStringLiteral("not counted"));
        film->DescriptionSize = 1000;
        const int64_t expected = 78 + 21 * 1           // two disks
                                 + (16 + 8)            // film.avi
                                 + 2 * (13 + 4)        // two video streams, codec of 4
                                 + 2 * 14              // two audio streams
                                 + (16 + 9)            // Фильм.avi
                                 + 4 + 4               // no video, no audio
                                 + (4 + 4 + 3)         // original titles
                                 + (4 + 4 + 4 + 4 + 0) // titles
                                 + (4 + 5 * 4 + 2 + 1) // detail lines 0..4
                                 + 1000;
        QCOMPARE(FilmRecordSize(*film), expected);
    }

    // Statuses 1 and 69 count as deleted and 0 does not. Description sizes are 100, 200, 300 and
    // 400, so the total adds 1000 to four blank records. The deleted films, second and fourth, add
    // 200 + 400 = 600 and are listed in film order.
    void fragmentation() {
        // A null list gives zero totals rather than failing.
        QCOMPARE(FragmentationStats(nullptr).Total, 0);
        TFilmList films;
        for (int status : {0, 1, 0, 69}) {
            films.push_back(NewFilm());
            films.back()->Status = uint8_t(status);
            films.back()->DescriptionSize = 100 * int(films.size());
        }
        const TFragmentationInfo info = FragmentationStats(&films);
        QCOMPARE(info.Total, 4);
        QCOMPARE(info.Deleted, 2);
        const int64_t blank = FilmRecordSize(*NewFilm());
        QCOMPARE(info.TotalSize, 4 * blank + 1000);
        QCOMPARE(info.DeletedSize, 2 * blank + 600);
        QCOMPARE(info.DeletedFilms.size(), size_t(2));
        QCOMPARE(info.DeletedFilms[0], films[1].get());
        QCOMPARE(info.DeletedFilms[1], films[3].get());
        const TFilmList none;
        QCOMPARE(FragmentationStats(&none).TotalSize, int64_t(0));
    }
};

// Runs the slots under a console application, without a GUI.
QTEST_GUILESS_MAIN(TestFilmTexts)
#include "tst_filmtexts.moc"
