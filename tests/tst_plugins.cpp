// Plug-ins without windows: loading info plug-ins, the C records, the export
// run and the import run through the sample plug-ins of tests/plugins.
#include "base/DateTime.h"
#include "base/Description.h"
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/ZCodec.h"
#include "ext/PluginExport.h"
#include "ext/PluginImport.h"
#include "ext/PluginTypes.h"
#include "ext/PluginView.h"
#include "plugin_kit.h"

#include <QTextDocument>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Latin-1 here: each byte becomes one character, so the plug-ins' output is compared byte for
// byte, whatever encoding they write.
QStringList ReadLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Adds a film with one translated title and the year, gives it the next FilmId (1 for the first),
// and files it in the disk index under its current disk. It returns a reference to the film the
// base owns; callers that change the disk number add the film to the index again.
TFilmType& AddFilm(TFilmClass& base, const QString& title, int year) {
    auto film = NewFilm();
    film->TranslatedTitles.Add(title);
    film->Year = int16_t(year);
    film->FilmId = ++base.LastFilmId;
    base.Films.push_back(std::move(film));
    AddFilmToDiskIndex(&base.DiskIndex, base.Films.back().get(), true);
    return *base.Films.back();
}

// The stored form of a description: plain text put into a document, saved with SaveDescription and
// compressed. The export run unpacks this form back to the text.
QByteArray PackedDescription(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return CompressBlock(SaveDescription(doc));
}

} // namespace

class TestPlugins : public QObject {
    Q_OBJECT

private slots:
    // One film with a value in most fields, including titles, a detail, a disk with a file and its
    // streams, and a description, so the C record can be checked field by field.
    void filmRecordInC() {
        auto film = NewFilm();
        film->Status = 1;
        film->Year = 1979;
        film->Box = 2;
        film->Rating = 77;
        film->MediaType = 3;
        film->LentTo = 5;
        film->LentDate = 40000.25;
        film->TranslatedTitles.Add(QStringLiteral("Сталкер"));
        film->TranslatedTitles.Add(QString());
        film->Details.Put(dlProducer, QStringLiteral("Мосфильм"));
        film->Disks[0]->Number = 4;
        film->Disks[0]->VolumeLabel = QStringLiteral("DISK4");
        auto file = std::make_unique<TVideoFile>();
        file->Name = QStringLiteral("a.avi");
        file->Size = 5'000'000'000LL; // more than 32 bits hold
        file->FirstVideo = std::make_unique<TVideoStream>();
        file->FirstVideo->Codec = QStringLiteral("DIVX");
        file->FirstVideo->Next = std::make_unique<TVideoStream>();
        file->FirstAudio = std::make_unique<TAudioStream>();
        file->FirstAudio->FormatTag = 0x55;
        film->Disks[0]->Files.push_back(std::move(file));
        // Three raw bytes that the C record must carry unchanged.
        film->Description = QByteArray("\x01\x02\x03", 3);
        film->FilmId = 42;

        // The arena holds the C copies, so the record stays readable only while the arena lives.
        TPluginArena arena;
        const kv_film* c = FilmToC(*film, arena);
        // The record begins with the same bytes as the fixed part the base file stores.
        // DescriptionSize is set to 3 inside the lambda, after FilmToC has run, because the C
        // record already counts the three description bytes.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(c), FilmFixedPartSize), [&] {
            film->DescriptionSize = 3;
            return WriteFixedPart(*film);
        }());
        QCOMPARE(c->Year, int16_t(1979));
        QCOMPARE(double(c->LentDate), 40000.25); // a copy: the field is unaligned
        QCOMPARE(c->FilmId, 42);
        // The copy is marked as not yet stored: offset -1 and dirty 1.
        QCOMPARE(c->RecordOffset, -1);
        QCOMPARE(c->RecordDirty, uint8_t(1));
        // Both titles go out, and the empty one travels as a null item rather than as an empty
        // block.
        QCOMPARE(c->TranslatedTitles->count, 2);
        const auto* title = static_cast<const kv_text_block*>(c->TranslatedTitles->items[0]);
        // The title is compared as raw bytes, with its length taken from the block.
        QCOMPARE(QByteArray(title->bytes, title->length),
                 QByteArray("\xD1\xF2\xE0\xEB\xEA\xE5\xF0"));
        QVERIFY(c->TranslatedTitles->items[1] == nullptr);
        // The details list has FilmDetailCount slots although only the producer was set.
        QCOMPARE(c->Details->count, FilmDetailCount);
        QVERIFY(c->Details->items[dlProducer] != nullptr);
        // With one disk LastDiskIndex is 0: the field holds the last index, not the count.
        // LastFileIndex below works the same way for the disk's one file.
        QCOMPARE(c->LastDiskIndex, 0);
        const auto* disk = static_cast<const kv_disk*>(c->Disks->items[0]);
        QCOMPARE(disk->Number, 4);
        QCOMPARE(QByteArray(disk->VolumeLabel), QByteArray("DISK4"));
        // An empty file system goes out as a null pointer.
        QVERIFY(disk->FileSystem == nullptr);
        QCOMPARE(disk->LastFileIndex, 0);
        const auto* cfile = static_cast<const kv_video_file*>(disk->Files->items[0]);
        // A size past 32 bits is clamped: 5 000 000 000 is above 4 294 967 295, so the field holds
        // 0xFFFFFFFF.
        QCOMPARE(cfile->Size, 0xFFFFFFFFu);
        QCOMPARE(QByteArray(cfile->Name), QByteArray("a.avi"));
        QCOMPARE(QByteArray(cfile->FirstVideo->Codec), QByteArray("DIVX"));
        // Both stream chains keep their length: two video streams and one audio stream, each chain
        // ending in null.
        QVERIFY(cfile->FirstVideo->Next && !cfile->FirstVideo->Next->Next);
        QCOMPARE(cfile->FirstAudio->FormatTag, 0x55);
        QVERIFY(!cfile->FirstAudio->Next);
        QCOMPARE(c->DescriptionSize, 3);
        QCOMPARE(QByteArray(static_cast<const char*>(c->Description), 3), film->Description);
    }

    // Each of 300 films maps to the record at its own list position. A film that is not in the
    // base, and null, both give null.
    void baseViewFindsEveryFilm() {
        TFilmClass base(QString(), false, QStringLiteral("x"));
        for (int i = 0; i < 300; ++i)
            AddFilm(base, QString::number(i), 1900 + i % 100);
        const TPluginBaseView view(base);
        QCOMPARE(view.Films()->count, 300);
        // Film lookup and list position must agree for every film, not just for the first ones.
        for (size_t i = 0; i < base.Films.size(); ++i) {
            const auto* c = static_cast<const kv_film*>(view.Films()->items[i]);
            QCOMPARE(view.Film(base.Films[i].get()), c);
            QCOMPARE(c->FilmId, base.Films[i]->FilmId);
        }
        const auto other = NewFilm();
        QVERIFY(!view.Film(other.get()));
        QVERIFY(!view.Film(nullptr));
    }

    void baseViewLookUpOutlivesScribbling_data() {
        QTest::addColumn<int>("fill"); // a byte, or -1: the base's record addresses
        QTest::newRow("zeros") << 0;
        QTest::newRow("bytes A5") << 0xA5;
        QTest::newRow("the base's record addresses") << -1;
    }
    // A plug-in may write anywhere in its copy, past the end of a block too:
    // here from the copy's film list over the list's items and on, past
    // their end, into the first film's record. A film is still found at the
    // record the copy made for it, and a record of no film is not found.
    // The look-ups run in a child process that an alarm ends, so a look-up
    // that would never end fails the test instead of hanging it.
    void baseViewLookUpOutlivesScribbling() {
        QFETCH(int, fill);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        for (int i = 0; i < 6; ++i)
            AddFilm(base, QString::number(i), 2000 + i);
        const TPluginBaseView view(base);
        std::vector<const kv_film*> records;
        for (int i = 0; i < view.Films()->count; ++i)
            records.push_back(static_cast<const kv_film*>(view.Films()->items[i]));
        // The list's items and the first film lie in the copy's first chunk.
        auto* from = reinterpret_cast<char*>(view.Films()->items);
        // to is one byte past the first film's record. The check makes sure the list's items come
        // before that record and that the span is under 64 KiB.
        auto* to = reinterpret_cast<char*>(const_cast<kv_film*>(records[0])) + sizeof(kv_film);
        QVERIFY(from < to && to - from < 64 * 1024);
        // A byte row fills the whole span with that byte. Row -1 fills it with pointers instead.
        if (fill >= 0) {
            std::memset(from, fill, size_t(to - from));
        } else {
            // Only whole pointer-sized slots are written, each holding a film address of the base
            // in turn, cycling through the six films. The look-up then meets slots that hold real
            // film addresses where the copy's items were.
            for (size_t i = 0; i * sizeof(void*) + sizeof(void*) <= size_t(to - from); ++i) {
                const TFilmType* record = base.Films[i % base.Films.size()].get();
                std::memcpy(from + i * sizeof(void*), &record, sizeof(void*));
            }
        }
        // A film made outside the base must not be found.
        const auto other = NewFilm();
        // The child does every look-up and reports through its exit status how many answers were
        // wrong, 0 when each film maps to its own record and the stranger to none.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // SIGALRM ends the child after 30 seconds, which the parent sees as a signal and not
            // as an exit.
            alarm(30);
            int wrong = view.Film(other.get()) ? 1 : 0;
            for (size_t i = 0; i < base.Films.size(); ++i)
                wrong += view.Film(base.Films[i].get()) != records[i] ? 1 : 0;
            // _exit ends the child without running exit handlers or flushing buffers it shares
            // with the parent.
            _exit(wrong);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status), "a look-up never ended");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0); // look-ups that found a wrong record
    }

    void baseViewIsTheirOwnCopy() {
        // What a plug-in is handed holds copies of the films' bytes, and a
        // write into them lands in the copy. Films enough for several chunks,
        // and a description large enough for a chunk of its own.
        TFilmClass base(QString(), false, QStringLiteral("x"));
        // 4000 films, each with a disk number from 0 to 6 and a description. Each film is added to
        // the index again once its number is set.
        for (int i = 0; i < 4000; ++i) {
            TFilmType& film = AddFilm(base, QString::number(i), 1900 + i % 100);
            film.Disks[0]->Number = i % 7;
            AddFilmToDiskIndex(&base.DiskIndex, &film, true);
            // Film 1234 alone gets 300 000 raw bytes; every other film gets a packed text of its
            // own.
            film.Description = i == 1234 ? QByteArray(300'000, 'd')
                                         : PackedDescription(QStringLiteral("Text %1").arg(i));
            film.DescriptionSize = int32_t(film.Description.size());
        }
        // The descriptions as they were before the copy, to compare with after it is overwritten.
        std::vector<QByteArray> descriptions;
        for (const auto& film : base.Films)
            descriptions.push_back(film->Description);
        {
            const TPluginBaseView view(base);
            for (const auto& film : base.Films) {
                // The view hands out const records. Writing through const_cast acts as a plug-in
                // that writes into what it is given.
                auto* c = const_cast<kv_film*>(view.Film(film.get()));
                // The copy's description lies apart from the film's own buffer yet holds the same
                // bytes.
                QVERIFY(c->Description != film->Description.constData());
                QCOMPARE(QByteArray(static_cast<const char*>(c->Description), c->DescriptionSize),
                         film->Description);
                // The copy's description, first title, year and id are overwritten. The read of
                // byte 0 right after shows the write landed in the copy.
                std::memset(c->Description, 0xEE, size_t(c->DescriptionSize));
                auto* title = static_cast<kv_text_block*>(c->TranslatedTitles->items[0]);
                std::memset(title->bytes, '#', size_t(title->length));
                c->Year = -1;
                c->FilmId = -1;
                QCOMPARE(uint8_t(static_cast<const char*>(c->Description)[0]), uint8_t(0xEE));
            }
            // The copy's film list is emptied and the first disk-index entry's count set to 0, all
            // while the view still exists.
            auto* films = const_cast<kv_list*>(view.Films());
            std::fill_n(films->items, films->count, nullptr);
            films->count = 0;
            static_cast<kv_disk_index_entry*>(view.DiskIndex()->items[0])->Films->count = 0;
            // The base's own descriptions are unchanged even though the view is still alive.
            for (size_t i = 0; i < base.Films.size(); ++i)
                QCOMPARE(base.Films[i]->Description, descriptions[i]);
        }
        // A view made afresh shows the base's own bytes.
        const TPluginBaseView again(base);
        // A new view again counts every film and as many films in the first disk-index entry as
        // the base's own entry.
        QCOMPARE(again.Films()->count, int(base.Films.size()));
        QCOMPARE(static_cast<const kv_disk_index_entry*>(again.DiskIndex()->items[0])->Films->count,
                 int(base.DiskIndex[0]->Films.size()));
        for (size_t i = 0; i < base.Films.size(); ++i) {
            const kv_film* c = again.Film(base.Films[i].get());
            // Record i is list item i again. Its title reads i, since film i was added with
            // QString::number(i), and its year and id match the base.
            QCOMPARE(c, again.Films()->items[i]);
            QCOMPARE(QByteArray(static_cast<const char*>(c->Description), c->DescriptionSize),
                     descriptions[i]);
            const auto* title = static_cast<const kv_text_block*>(c->TranslatedTitles->items[0]);
            QCOMPARE(QByteArray(title->bytes, title->length), QByteArray::number(qulonglong(i)));
            QCOMPARE(c->Year, base.Films[i]->Year);
            QCOMPARE(c->FilmId, base.Films[i]->FilmId);
        }
    }

    void writingPluginLeavesTheBaseAlone() {
        // A plug-in that writes straight into every record it is handed (the
        // description blocks, texts, numbers and links) changes its own copy
        // only: the export finishes, the next export sees the base as it was,
        // and the base saves and opens with its own bytes.
        TPluginFolder folder;
        // Both libraries are loaded from the same folder, and both must load without error.
        const TPluginFunctions scribbler(folder.Install(QStringLiteral("scribble_export")));
        const TPluginFunctions sample(folder.Install(QStringLiteral("sample_export")));
        QVERIFY(!scribbler.Error && !sample.Error);
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.Boxes = QStringList{QStringLiteral("Box A")};
        TFilmType& alpha = AddFilm(base, QStringLiteral("Alpha"), 1999);
        alpha.OriginalTitles.Add(QStringLiteral("Alpha Original"));
        alpha.Details.Put(dlProducer, QStringLiteral("Мосфильм"));
        alpha.Disks[0]->Number = 3;
        alpha.Disks[0]->VolumeLabel = QStringLiteral("DISK3");
        alpha.Disks[0]->FileSystem = QStringLiteral("UDF");
        auto file = std::make_unique<TVideoFile>();
        file->Name = QStringLiteral("a.avi");
        file->Size = 700'000'000;
        file->FirstVideo = std::make_unique<TVideoStream>();
        file->FirstVideo->Codec = QStringLiteral("DIVX");
        // The resolution packs the width into the high 16 bits and the height into the low:
        // 640<<16|480.
        file->FirstVideo->Resolution = 640 << 16 | 480;
        file->FirstAudio = std::make_unique<TAudioStream>();
        file->FirstAudio->FormatTag = 0x55;
        alpha.Disks[0]->Files.push_back(std::move(file));
        AddFilmToDiskIndex(&base.DiskIndex, &alpha, true);
        TFilmType& beta = AddFilm(base, QStringLiteral("Beta"), 2001);
        beta.Status = FilmStatusRecycled;
        TFilmType& gamma = AddFilm(base, QStringLiteral("Gamma"), 2002);
        std::vector<QByteArray> packed;
        // Alpha and Beta get packed descriptions of their title followed by " in words". Gamma
        // gets an empty one, so a zero-size description is part of the run.
        for (TFilmType* film : {&alpha, &beta, &gamma}) {
            packed.push_back(film == &gamma ? QByteArray()
                                            : PackedDescription(film->TranslatedTitles.Get(0) +
                                                                QStringLiteral(" in words")));
            film->Description = packed.back();
            film->DescriptionSize = int32_t(packed.back().size());
        }
        // Exports every film, with descriptions, to out.txt and returns its lines. If the plug-in
        // did not open, or fewer films were sent than the base holds, it returns a single "export
        // stopped" line, so the comparisons then fail visibly.
        const auto exportLines = [&](TFilmClass& from, const TPluginFunctions& plugin) {
            TExportRequest request;
            request.FileName = folder.Path(QStringLiteral("out.txt"));
            request.WithDescription = true;
            for (const auto& film : from.Films)
                request.Films.push_back(film.get());
            const TExportResult result = RunExport(from, plugin, request);
            return result.Opened && result.Sent == int(from.Films.size())
                       ? ReadLines(request.FileName)
                       : QStringList{QStringLiteral("export stopped")};
        };
        const QStringList before = exportLines(base, sample);
        // The sample unpacks Alpha's and Beta's descriptions; Gamma's empty one gives none.
        QCOMPARE(before.filter(QStringLiteral("in words")).size(), 2);

        const QStringList scribbled = exportLines(base, scribbler);
        // The scribbler's lines give each film's position with the packed description size it was
        // handed (0 for Gamma), then one BASE line with 3.
        QCOMPARE(scribbled.filter(QStringLiteral("SCRIBBLE ")),
                 (QStringList{QStringLiteral("SCRIBBLE 0 %1").arg(packed[0].size()),
                              QStringLiteral("SCRIBBLE 1 %1").arg(packed[1].size()),
                              QStringLiteral("SCRIBBLE 2 0"), QStringLiteral("SCRIBBLE BASE 3")}));
        // The run still reaches CLOSE, so the scribbler's writes did not stop the export.
        QCOMPARE(scribbled.last(), QStringLiteral("CLOSE"));
        for (size_t i = 0; i < packed.size(); ++i)
            QCOMPARE(base.Films[i]->Description, packed[i]);
        // A sample export after the scribbler gives exactly the lines of the first one.
        QCOMPARE(exportLines(base, sample), before);

        const QString baseFile = folder.Path(QStringLiteral("base.mvk"));
        // Saved and reopened, the base's file holds the packed bytes at each film's offset, and an
        // export of the reopened base matches too.
        QVERIFY(base.SaveBase(baseFile));
        TFilmClass reopened(baseFile, true, QStringLiteral("x"));
        QCOMPARE(reopened.Films.size(), packed.size());
        for (size_t i = 0; i < packed.size(); ++i) {
            const TFilmType& stored = *reopened.Films[i];
            QCOMPARE(
                ReadStoredDescription(baseFile, stored.DescriptionOffset, stored.DescriptionSize),
                packed[i]);
        }
        QCOMPARE(exportLines(reopened, sample), before);
    }

    void infoPlugin_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<int>("pluginClass");
        QTest::addColumn<bool>("cut");
        QTest::newRow("export") << "sample_export" << false << "Sample export" << 1 << false;
        QTest::newRow("planner") << "sample_planner" << false << "Sample planner" << 3 << false;
        // A library missing a routine is an error with class 0, listed under its file name
        // together with the missing routine.
        QTest::newRow("missing export")
            << "broken_missing" << true << "broken_missing.so (нет функции Direct_Send_Close)" << 0
            << false;
        // A library that reports interface version 99 does not load, and the version appears in
        // its list name.
        QTest::newRow("other interface")
            << "broken_abi" << true
            << "broken_abi.so (не загружается: другая версия интерфейса (99))" << 0 << false;
        // Class 9 loads without error, but its name is cut to PluginTextLimit characters and
        // CallError is set.
        QTest::newRow("class 9, long name")
            << "broken_class9" << false << QString(PluginTextLimit, QLatin1Char('x')) << 9 << true;
        // An empty sample name installs a file that is not a library. Only the start of its
        // message is fixed, and the loader's reason follows it.
        QTest::newRow("no library") << "" << true << "notlib.so (не загружается: " << 0 << false;
    }
    void infoPlugin() {
        QFETCH(QString, sample);
        QFETCH(bool, error);
        QFETCH(QString, listName);
        QFETCH(int, pluginClass);
        QFETCH(bool, cut);
        TPluginFolder folder;
        const QString path =
            sample.isEmpty() ? folder.InstallNotALibrary() : folder.Install(sample);
        const TPluginFunctions plugin(path);
        QCOMPARE(plugin.Error, error);
        // startsWith, so a message that ends in the loader's own text still matches. The actual
        // name is printed on failure.
        QVERIFY2(plugin.ListName().startsWith(listName), qPrintable(plugin.ListName()));
        QCOMPARE(int(plugin.Info.PluginClass), pluginClass);
        QCOMPARE(plugin.CallError, cut);
        // FileName is kept only for a library that loaded; an error leaves it empty.
        QCOMPARE(plugin.FileName, error ? QString() : path);
    }

    void infoRecordCopied() {
        TPluginFolder folder;
        const TPluginFunctions plugin(folder.Install(QStringLiteral("sample_export")));
        QCOMPARE(plugin.Info.VersionMajor, uint8_t(1));
        QCOMPARE(plugin.Info.VersionMinor, uint8_t(2));
        QCOMPARE(plugin.Info.VersionLetter, uint8_t('A'));
        QCOMPARE(plugin.Info.UniqueNumber, 0x1234ABCDu);
        QCOMPARE(plugin.Info.Date, QStringLiteral("01.02.2026"));
        QCOMPARE(plugin.Info.Author, QStringLiteral("Kinolent"));
        QCOMPARE(plugin.Info.Comment, QStringLiteral("Writes a line per film\r\nand per quality"));
        QCOMPARE(plugin.Info.MinProgramVersion, 0x306Cu);
        // The export sample has setup and quality routines but no temporary-storage routine.
        QVERIFY(plugin.Get_Setup_Proc && plugin.Add_Quality_String &&
                !plugin.Temp_Storage_Save_Data);
        int* calls = SampleCounter(plugin.Path(), "sample_setup_calls");
        QVERIFY(calls);
        const int before = *calls;
        // RunSetup calls the library's setup routine exactly once, seen through the counter inside
        // the library.
        plugin.RunSetup();
        QCOMPARE(*calls, before + 1);
        // A holder has no library and all-zero information.
        const TPluginFunctions holder(QString(), QStringLiteral("Плугины экспорта"));
        // The holder carries only the name it was given, a group heading's text.
        QVERIFY(!holder.Error && !holder.Get_Plugin_Info);
        QCOMPARE(holder.Info.Name, QStringLiteral("Плугины экспорта"));
        QCOMPARE(int(holder.Info.PluginClass), 0);
    }

    void librariesOfAFolder() {
        TPluginFolder folder;
        // Three files directly in plugins1 and one in a subfolder, installed out of name order.
        folder.Install(QStringLiteral("sample_export"), QStringLiteral("plugins1"),
                       QStringLiteral("b.SO"));
        folder.Install(QStringLiteral("sample_export"), QStringLiteral("plugins1"),
                       QStringLiteral("a.so"));
        folder.Install(QStringLiteral("sample_export"), QStringLiteral("plugins1"),
                       QStringLiteral("c.dll"));
        folder.Install(QStringLiteral("sample_export"), QStringLiteral("plugins1/sub"),
                       QStringLiteral("d.so"));
        const QStringList found = PluginLibraries(InfoPluginFolders());
        // Only .so files directly in plugins1 are listed, with the extension matched in any case
        // (b.SO), and in name order, a.so before b.SO. c.dll and sub/d.so are left out.
        QCOMPARE(found, (QStringList{folder.Path(QStringLiteral("plugins1/a.so")),
                                     folder.Path(QStringLiteral("plugins1/b.SO"))}));
        // The import folder is plugins/import under the program folder, with a trailing slash.
        QCOMPARE(ImportPluginFolders().first(), folder.Path(QStringLiteral("plugins/import/")));
    }

    // The whole export: call order, the base's lists, qualities, one data
    // call per selected film, descriptions, boxes, the close.
    void exportRun() {
        TPluginFolder folder;
        const TPluginFunctions plugin(folder.Install(QStringLiteral("sample_export")));
        TFilmClass base(QString(), false, QStringLiteral("x"));
        // Two boxes and two qualities; the qualities go out as QUALITY lines in list order.
        base.Boxes = QStringList{QStringLiteral("Box A"), QStringLiteral("Box B")};
        base.Qualities = QStringList{QStringLiteral("Good"), QStringLiteral("Bad")};
        TFilmType& a = AddFilm(base, QStringLiteral("Alpha"), 1999);
        a.Disks[0]->Number = 3;
        AddFilmToDiskIndex(&base.DiskIndex, &a, true);
        // Box index 1 is Box B. Films left at box 0 show Box A.
        a.Box = 1;
        a.Description = PackedDescription(QStringLiteral("Plain words"));
        a.DescriptionSize = int32_t(a.Description.size());
        // A recycled film on Alpha's disk 3 that is not in the request. It still appears in the
        // BASE and INDEX lines.
        TFilmType& recycled = AddFilm(base, QStringLiteral("Gone"), 2000);
        recycled.Status = FilmStatusRecycled;
        recycled.Disks[0]->Number = 3;
        AddFilmToDiskIndex(&base.DiskIndex, &recycled, true);
        TFilmType& b = AddFilm(base, QStringLiteral("Beta"), 2001);
        b.Box = 9; // no such box
        // Not a compressed block, so Beta's description cannot be read and Beta is named in
        // UnreadableDescriptions.
        b.Description = QByteArray("not a compressed block");
        b.DescriptionSize = int32_t(b.Description.size());
        TFilmType& c = AddFilm(base, QStringLiteral("Gamma"), 2002);

        TExportRequest request;
        request.FileName = folder.Path(QStringLiteral("out.txt"));
        request.WithDescription = true;
        // Four entries, one of them null. Progress counts all four, but only three films are sent,
        // and Gamma goes first because the request's order is kept rather than the base's.
        request.Films = {&c, nullptr, &a, &b};
        QList<int> progress;
        request.Progress = [&](int position, int count) {
            QCOMPARE(count, 4);
            progress << position;
        };
        const TExportResult result = RunExport(base, plugin, request);
        QVERIFY(result.Opened);
        QCOMPARE(result.Sent, 3);
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(result.UnreadableDescriptions, QStringList{QStringLiteral("Beta")});
        const QStringList lines = ReadLines(request.FileName);
        // Nine lines: OPEN, BASE, INDEX, two QUALITY lines, three DATA lines and CLOSE.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QStringLiteral("OPEN 4"));
        // The BASE line gives the 4 films of the base by position, each with a number; only the
        // recycled film at position 1 has 1.
        QCOMPARE(lines[1], QStringLiteral("BASE 4 0:0 1:1 2:0 3:0"));
        // Disk 3 holds the films at base positions 0 and 1.
        QCOMPARE(lines[2], QStringLiteral("INDEX 3=0,1"));
        QCOMPARE(lines[3], QStringLiteral("QUALITY Good"));
        QCOMPARE(lines[4], QStringLiteral("QUALITY Bad"));
        // DATA lines start with the film's base position: Gamma at 3, then Alpha at 0.
        QVERIFY2(lines[5].startsWith(QStringLiteral("DATA 3 shared year=2002")),
                 qPrintable(lines[5]));
        // Gamma has no description, and its box 0 is Box A.
        QVERIFY(lines[5].endsWith(QStringLiteral("box=Box A desc=(null)")));
        QVERIFY2(lines[6].startsWith(QStringLiteral("DATA 0 shared year=1999")),
                 qPrintable(lines[6]));
        QVERIFY2(lines[6].endsWith(QStringLiteral("box=Box B desc=Plain words")),
                 qPrintable(lines[6]));
        QVERIFY(lines[6].contains(QStringLiteral("title=Alpha")));
        QVERIFY(lines[6].contains(QStringLiteral("details=12 disks=1 [3 - 0]")));
        // Beta's box 9 is out of range and its description unreadable, so both go out as null.
        QVERIFY2(lines[7].endsWith(QStringLiteral("box=(null) desc=(null)")), qPrintable(lines[7]));
        QCOMPARE(lines[8], QStringLiteral("CLOSE"));
        // The unreadable list yields a message for the user.
        QVERIFY(!UnreadableDescriptionsMessage(result.UnreadableDescriptions).isEmpty());

        // Without the tick no description goes out.
        request.WithDescription = false;
        RunExport(base, plugin, request);
        // Alpha's DATA line, which had its text before, now ends in a null description.
        QVERIFY(ReadLines(request.FileName)[6].endsWith(QStringLiteral("desc=(null)")));
    }

    void exportRefusedOrUnusable() {
        TPluginFolder folder;
        TFilmClass base(QString(), false, QStringLiteral("x"));
        TFilmType& film = AddFilm(base, QStringLiteral("A"), 1);
        TExportRequest request;
        request.Films = {&film};
        request.FileName = folder.Path(QStringLiteral("refuse.txt"));
        int progress = 0;
        request.Progress = [&](int, int) { ++progress; };
        const TPluginFunctions plugin(folder.Install(QStringLiteral("sample_export")));
        // With refuse.txt as the target the sample plug-in does not open. No progress is reported
        // and no file is created.
        const TExportResult refused = RunExport(base, plugin, request);
        QVERIFY(!refused.Opened);
        QCOMPARE(progress, 0);
        QVERIFY(!QFile::exists(request.FileName));

        const TPluginFunctions broken(folder.Install(QStringLiteral("broken_missing")));
        request.FileName = folder.Path(QStringLiteral("out.txt"));
        // A library missing a routine never opens.
        QVERIFY(!RunExport(base, broken, request).Opened);
    }

    void descriptionReadFromFile() {
        // A description not in memory comes from the base's file and stays.
        TPluginFolder folder;
        const QByteArray packed = PackedDescription(QStringLiteral("From the file"));
        const QString baseFile = folder.Path(QStringLiteral("base.bin"));
        {
            QFile file(baseFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 16 filler bytes, then the packed description, so the film's DescriptionOffset is 16.
            file.write(QByteArray(16, 'z') + packed);
        }
        TFilmClass base(QString(), false, QStringLiteral("x"));
        base.FileName = baseFile;
        TFilmType& film = AddFilm(base, QStringLiteral("A"), 1);
        film.DescriptionOffset = 16;
        film.DescriptionSize = int32_t(packed.size());
        const TPluginFunctions plugin(folder.Install(QStringLiteral("sample_export")));
        TExportRequest request;
        request.Films = {&film};
        request.WithDescription = true;
        request.FileName = folder.Path(QStringLiteral("out.txt"));
        QVERIFY(RunExport(base, plugin, request).UnreadableDescriptions.isEmpty());
        QVERIFY(ReadLines(request.FileName)[3].endsWith(QStringLiteral("desc=From the file")));
        // The bytes read from the file stay on the film afterwards.
        QCOMPARE(film.Description, packed);
    }

    void importPluginsListed() {
        TPluginFolder folder;
        folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        folder.Install(QStringLiteral("broken_import"), QStringLiteral("plugins/import"));
        folder.InstallNotALibrary(QStringLiteral("plugins/import"));
        bool cut = false;
        const std::vector<TPlugins> plugins = ScanImportPlugins(ImportPluginFolders(), &cut);
        // All three files are listed in name order: broken_import, notlib, sample_import. The two
        // unusable ones carry Error and a message as their name.
        QCOMPARE(plugins.size(), size_t(3));
        QVERIFY(plugins[0].Error);
        QCOMPARE(plugins[0].Name, QStringLiteral("broken_import.so (нет функции NeededFile)"));
        QVERIFY(plugins[1].Error);
        QVERIFY(plugins[1].Name.startsWith(QStringLiteral("notlib.so (не загружается: ")));
        QVERIFY(!plugins[2].Error);
        QCOMPARE(plugins[2].Name, QStringLiteral("Sample text import"));
        QCOMPARE(plugins[2].Mask, QStringLiteral("*.txt"));
        QVERIFY(plugins[2].NeededFile);
        // No name needed cutting, so cut stays false.
        QVERIFY(!cut);
    }

    // Paths cross the interface as the file system spells them (UTF-8 here),
    // whatever their characters: the export target, the import source and
    // the import plug-in's file mask.
    void pathsInTheFileSystemEncoding() {
        TPluginFolder folder;
        // "✓" has no place in Windows-1251.
        const QString name = QStringLiteral("Фильмы ✓");
        TFilmClass base(QString(), false, QStringLiteral("x"));
        TFilmType& film = AddFilm(base, QStringLiteral("Сталкер"), 1979);
        const TPluginFunctions exporter(folder.Install(QStringLiteral("sample_export")));
        TExportRequest request;
        request.Films = {&film};
        request.FileName = folder.Path(name + QStringLiteral(".csv"));
        QVERIFY(RunExport(base, exporter, request).Opened);
        // value(0) gives an empty string when the file has no line, so the check fails instead of
        // reading past the end.
        QCOMPARE(ReadLines(request.FileName).value(0), QStringLiteral("OPEN 1"));
        // The folder holds exactly one csv, under the name as given.
        QCOMPARE(QDir(folder.Path(QString())).entryList({QStringLiteral("*.csv")}),
                 QStringList{name + QStringLiteral(".csv")});

        const QString importer =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(name + QStringLiteral(".txt"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One film ending in CR LF, read from a source whose name is outside ASCII.
            file.write("FILM 1972|Solaris||||\r\n");
        }
        const TImportOutcome outcome = RunImport(base, importer, source, {});
        QCOMPARE(int(outcome.Result), int(TImportOutcome::Done));
        QCOMPARE(outcome.Added, 1);

        // A mask outside ASCII is written into the library's mask pointer. Being static, the bytes
        // outlive the test body, and the old mask is set back once the scan has been checked.
        static const QByteArray mask = QStringLiteral("*.список").toUtf8();
        *static_cast<const char**>(SampleSymbol(importer, "sample_import_mask")) = mask.constData();
        bool cut = false;
        const std::vector<TPlugins> plugins = ScanImportPlugins(ImportPluginFolders(), &cut);
        // The one import library is listed with the mask in its UTF-8 spelling read back as text.
        QCOMPARE(plugins.size(), size_t(1));
        QCOMPARE(plugins[0].Mask, QStringLiteral("*.список"));
        *static_cast<const char**>(SampleSymbol(importer, "sample_import_mask")) = "*.txt";
    }

    void importRun() {
        TPluginFolder folder;
        const QString library =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(QStringLiteral("films.txt"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Three films. The first has two disks, its first disk has two files, and the first
            // file has two video streams and one audio stream; its title is given as raw bytes.
            file.write("FILM 1979|\xD1\xF2\xE0\xEB\xEA\xE5\xF0|Stalker|drama|1|90\r\n"
                       "DISK 7|LABEL7\r\n"
                       "FILE 123456|stalker1.avi\r\n"
                       "VIDEO 720|576|DIVX|25\r\n"
                       "VIDEO 320|240|XVID|12.5\r\n"
                       "AUDIO 48000|2|85\r\n"
                       "FILE 99|stalker2.avi\r\n"
                       "DISK 8|LABEL8\r\n"
                       "FILM 1972|Solaris||||\r\n"
                       "FILM 2001|Later|||0|5\r\n");
        }
        TFilmClass base(QString(), false, QStringLiteral("x"));
        AddFilm(base, QStringLiteral("Old"), 1950);
        // The filter keeps films before 2000, so Old (1950) is the one node.
        SetFilter(base, QStringLiteral("ГОД_ВЫПУСКА<[2000]"));
        QCOMPARE(base.Tree->NodeCount(), 1);
        int* closes = SampleCounter(library, "sample_import_close_calls");
        const int closedBefore = *closes;
        QList<int> progress;
        // Each call must bring the count 3, and the positions 1 to 3 in order.
        const TImportOutcome outcome = RunImport(base, library, source, [&](int i, int count) {
            QCOMPARE(count, 3);
            progress << i;
        });
        QCOMPARE(int(outcome.Result), int(TImportOutcome::Done));
        QCOMPARE(outcome.Added, 3);
        QCOMPARE(progress, (QList<int>{1, 2, 3}));
        // The plug-in's close routine runs once for the whole import.
        QCOMPARE(*closes, closedBefore + 1);
        QVERIFY(base.GetModified());
        QCOMPARE(base.Films.size(), size_t(4));

        const TFilmType& stalker = *base.Films[1];
        QCOMPARE(stalker.FilmId, 1);
        QCOMPARE(stalker.TranslatedTitles.Get(0), QStringLiteral("Сталкер"));
        QCOMPARE(stalker.OriginalTitles.ToStringList(), QStringList{QStringLiteral("Stalker")});
        QCOMPARE(stalker.Details.Count(), FilmDetailCount);
        QCOMPARE(stalker.Details.Get(dlGenre), QStringLiteral("drama"));
        QCOMPARE(stalker.Year, int16_t(1979));
        QCOMPARE(stalker.Box, 1);
        QCOMPARE(stalker.Rating, uint8_t(90));
        QCOMPARE(stalker.IsNew, uint8_t(255)); // as a new film starts
        QCOMPARE(stalker.RecordDirty, uint8_t(1));
        QCOMPARE(stalker.RecordOffset, -1);
        QVERIFY(stalker.Description.isEmpty());
        QCOMPARE(stalker.Disks.size(), size_t(2));
        const TDiskInfo& disk = *stalker.Disks[0];
        QCOMPARE(disk.Number, 7);
        QCOMPARE(disk.VolumeLabel, QStringLiteral("LABEL7"));
        QCOMPARE(disk.Files.size(), size_t(2));
        const TVideoFile& file = *disk.Files[0];
        QCOMPARE(file.Name, QStringLiteral("stalker1.avi"));
        QCOMPARE(file.Size, 123456);
        QCOMPARE(file.FirstVideo->Resolution, 720 << 16 | 576);
        QCOMPARE(file.FirstVideo->Codec, QStringLiteral("DIVX"));
        // The second VIDEO line's 12.5 reaches the second stream, and the chain ends there.
        QCOMPARE(file.FirstVideo->Next->FrameRate, 12.5);
        QVERIFY(!file.FirstVideo->Next->Next);
        QCOMPARE(file.FirstAudio->SampleRate, 48000);
        QCOMPARE(file.FirstAudio->Channels, uint8_t(2));
        QCOMPARE(file.FirstAudio->FormatTag, 85);
        QCOMPARE(stalker.Disks[1]->Number, 8);
        QVERIFY(stalker.Disks[1]->Files.empty());
        // Solaris came with no DISK line, so its one disk has number -1.
        QCOMPARE(base.Films[2]->Disks[0]->Number, -1);

        // The disk-number index and the tree (only films before 2000).
        QVERIFY(FindDiskEntry(7, &base.DiskIndex));
        // Disk 8 lists Stalker alone.
        QCOMPARE(FindDiskEntry(8, &base.DiskIndex)->Films,
                 std::vector<TFilmType*>{base.Films[1].get()});
        // Old and the two imported films before 2000 make three nodes. Later (2001) is filtered
        // out and has no row.
        QCOMPARE(base.Tree->NodeCount(), 3);
        QCOMPARE(base.Tree->ShownCount, 3);
        QVERIFY(base.Tree->Model().RowOf(base.Films[3].get()) < 0);
    }

    void importBadInput_data() {
        // Each row puts one BAD directive first, whose word and number the sample plug-in acts on.
        // The columns are the expected result, the outcome code, the films added, and whether
        // close was called.
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("added");
        QTest::addColumn<bool>("closed");
        const int damaged = TImportOutcome::Damaged;
        // A refusal adds nothing, and the plug-in's close routine is not called.
        QTest::newRow("refused") << QByteArray("refuse 0") << int(TImportOutcome::Refused) << 3 << 0
                                 << false;
        // A film count below 0 or above the limit is a bad count, with that count as the code: -1,
        // or 2000000.
        QTest::newRow("negative count")
            << QByteArray("negative 0") << int(TImportOutcome::BadCount) << -1 << 0 << true;
        QTest::newRow("huge count")
            << QByteArray("huge 0") << int(TImportOutcome::BadCount) << 2000000 << 0 << true;
        // For a damaged record the code is its number, and the films before it stay: record 2
        // leaves 1 added.
        QTest::newRow("pointer outside") << QByteArray("wild 2") << damaged << 2 << 1 << true;
        QTest::newRow("text not terminated")
            << QByteArray("unterminated 1") << damaged << 1 << 0 << true;
        QTest::newRow("count past items") << QByteArray("overcount 2") << damaged << 2 << 1 << true;
        QTest::newRow("count below 0")
            << QByteArray("negativecount 1") << damaged << 1 << 0 << true;
        QTest::newRow("disk count") << QByteArray("badlast 1") << damaged << 1 << 0 << true;
        QTest::newRow("misaligned record")
            << QByteArray("misaligned 2") << damaged << 2 << 1 << true;
        QTest::newRow("text length") << QByteArray("badlength 3") << damaged << 3 << 2 << true;
        QTest::newRow("stream cycle") << QByteArray("cycle 1") << damaged << 1 << 0 << true;
        // A record the plug-in replaces whole is accepted: all 3 films are added and the code is
        // 0.
        QTest::newRow("replaced record")
            << QByteArray("replace 1") << int(TImportOutcome::Done) << 0 << 3 << true;
        QTest::newRow("replaced by small block")
            << QByteArray("replacesmall 1") << damaged << 1 << 0 << true;
        QTest::newRow("replaced inside a block")
            << QByteArray("replaceinside 1") << damaged << 1 << 0 << true;
        QTest::newRow("negative block") << QByteArray("badsize 2") << damaged << 2 << 1 << true;
        // Entries that repeat a record would build it again for each entry.
        QTest::newRow("disk repeated") << QByteArray("repeatdisk 2") << damaged << 2 << 1 << true;
        // One file record repeated in a disk's list is damage, reported for film 1.
        QTest::newRow("file repeated") << QByteArray("repeatfile 1") << damaged << 1 << 0 << true;
        QTest::newRow("title repeated") << QByteArray("repeattitle 3") << damaged << 3 << 2 << true;
        QTest::newRow("stream shared by two files")
            << QByteArray("sharedstream 1") << damaged << 1 << 0 << true;
        QTest::newRow("text shared past the memory handed over")
            << QByteArray("sharedname 2") << damaged << 2 << 1 << true;
        // A codec text shared between records is accepted, while a shared stream or a shared name
        // past the handed memory is not.
        QTest::newRow("codec text shared")
            << QByteArray("sharedcodec 2") << int(TImportOutcome::Done) << 0 << 3 << true;
    }
    void importBadInput() {
        QFETCH(QByteArray, bad);
        QFETCH(int, result);
        QFETCH(int, code);
        QFETCH(int, added);
        QFETCH(bool, closed);
        TPluginFolder folder;
        const QString library =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(QStringLiteral("films.txt"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The BAD line comes first, then three films, each with a disk, a file and a video
            // stream.
            file.write("BAD " + bad + "\n");
            for (int i = 1; i <= 3; ++i)
                file.write("FILM 2000|T" + QByteArray::number(i) +
                           "|O|g|0|1\nDISK 5|L\nFILE 10|f.avi\nVIDEO 1|2|C|3\n");
        }
        TFilmClass base(QString(), false, QStringLiteral("x"));
        SetFilter(base, QString());
        int* closes = SampleCounter(library, "sample_import_close_calls");
        const int closedBefore = *closes;
        // No progress callback is passed.
        const TImportOutcome outcome = RunImport(base, library, source, {});
        QCOMPARE(int(outcome.Result), result);
        QCOMPARE(outcome.Code, code);
        QCOMPARE(outcome.Added, added);
        QCOMPARE(int(base.Films.size()), added);
        QCOMPARE(base.Tree->NodeCount(), added);
        QCOMPARE(*closes - closedBefore, closed ? 1 : 0);
        // The base is modified when any film came in, or when the import finished even with none.
        QCOMPARE(base.GetModified(), added > 0 || result == TImportOutcome::Done);
        // A damaged outcome's message names the record by its code; any other failure still gives
        // some message.
        if (result == TImportOutcome::Damaged)
            QCOMPARE(ImportOutcomeMessage(outcome),
                     QStringLiteral("Плугин вернул повреждённую запись фильма (%1).").arg(code));
        else if (result != TImportOutcome::Done)
            QVERIFY(!ImportOutcomeMessage(outcome).isEmpty());
    }

    // After an import the list is the one the filter gives applied afresh:
    // under the duplicate-titles filter an imported film repeats the films
    // imported after it as well as before it, and the base's own films it
    // repeats are judged again.
    void importShowsWhatTheFilterGivesAfresh_data() {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("shown");
        const QString duplicates = QStringLiteral("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]");
        const QStringList own{"Three", "Five"};
        // The two imported Twos repeat each other and show; One and Three have no twin.
        QTest::newRow("imported films repeat each other")
            << QStringList{} << duplicates << QStringList{"Two", "Two"};
        // The imported Three repeats the base's Three, so both show with the Twos, while Five
        // stays hidden.
        QTest::newRow("imported film repeats one of the base")
            << own << duplicates << QStringList{"Three", "Three", "Two", "Two"};
        // The negated filter shows films that have no twin: Five and One. The base's Three gained
        // a twin through the import and leaves the list.
        QTest::newRow("base film repeated leaves the list")
            << own << QStringLiteral("not ") + duplicates << QStringList{"Five", "One"};
        // A case-free text filter on e: One, Three, Three and Five contain it, and Two does not.
        QTest::newRow("no title compared") << own << QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[e]")
                                           << QStringList{"Five", "One", "Three", "Three"};
    }
    void importShowsWhatTheFilterGivesAfresh() {
        QFETCH(QStringList, own);
        QFETCH(QString, mask);
        QFETCH(QStringList, shown);
        TPluginFolder folder;
        const QString library =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(QStringLiteral("films.txt"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const char* title : {"One", "Two", "Two", "Three"})
                file.write(QByteArray("FILM 2000|") + title + "|O|g|0|1\nDISK 5|L\n");
        }
        TFilmClass base(QString(), false, QStringLiteral("x"));
        // The base's own films get titles and ids only, with no disk-index entry.
        for (const QString& title : own) {
            auto film = NewFilm();
            film->TranslatedTitles.Add(title);
            film->FilmId = ++base.LastFilmId;
            base.Films.push_back(std::move(film));
        }
        SetFilter(base, mask);
        // All four imported films are added whatever the filter shows.
        const TImportOutcome outcome = RunImport(base, library, source, {});
        QCOMPARE(outcome.Added, 4);
        // Titles of the tree rows, sorted so the comparison ignores row order.
        auto titles = [&base] {
            QStringList list;
            for (int row = 0; row < base.Tree->NodeCount(); ++row)
                list << base.Tree->FilmAt(row)->TranslatedTitles.Get(0);
            list.sort();
            return list;
        };
        QCOMPARE(titles(), shown);
        QCOMPARE(base.Tree->ShownCount, int(shown.size()));
        // Applying the filter again by hand gives the same list.
        base.FilterComboChange();
        QCOMPARE(titles(), shown);
    }

    // Each film starts from a new record made when it is read, dated then.
    void importedFilmsDatedWhenRead() {
        TPluginFolder folder;
        const QString library =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(QStringLiteral("films.txt"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("FILM 1979|A||||\nFILM 1980|B||||\nFILM 1981|C||||\n");
        }
        TFilmClass base(QString(), false, QStringLiteral("x"));
        const QDateTime start(QDate(2024, 5, 1), QTime(10, 0));
        // The callback with i sets the clock to i minutes after 10:00, and film i is dated exactly
        // then. So the call for i comes before film i's record is made: film 1 is dated 10:01.
        const TImportOutcome outcome = RunImport(
            base, library, source, [&](int i, int) { Clock::SetFixedNow(start.addSecs(60 * i)); });
        // The clock is released before the checks, so a failing check cannot leave it fixed for
        // later tests.
        Clock::SetFixedNow(std::nullopt);
        QCOMPARE(outcome.Added, 3);
        for (int i = 1; i <= 3; ++i) {
            // Each date field holds the moment the record was made, and the new-film marker and
            // media type are those of a fresh record.
            const TFilmType& film = *base.Films[size_t(i - 1)];
            const TDateTime when = QDateTimeToDateTime(start.addSecs(60 * i));
            QCOMPARE(film.Created, when);
            QCOMPARE(film.Modified, when);
            QCOMPARE(film.LentDate, when);
            QCOMPARE(film.RequestDate, when);
            QCOMPARE(film.RecordDate, when);
            QCOMPARE(film.IsNew, uint8_t(255));
            QCOMPARE(film.MediaType, -1);
        }
    }

    void importCountZero() {
        TPluginFolder folder;
        const QString library =
            folder.Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        const QString source = folder.Path(QStringLiteral("empty.txt"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty source: the plug-in has no films to give.
        file.close();
        TFilmClass base(QString(), false, QStringLiteral("x"));
        const TImportOutcome outcome = RunImport(base, library, source, {});
        QCOMPARE(int(outcome.Result), int(TImportOutcome::Done));
        QCOMPARE(outcome.Added, 0);
        // A finished import marks the base modified even with nothing added.
        QVERIFY(base.GetModified());
        // A missing source is refused and marks nothing.
        TFilmClass other(QString(), false, QStringLiteral("y"));
        // A missing source is refused by the plug-in, checked on a second base so the first one's
        // mark plays no part.
        QCOMPARE(int(RunImport(other, library, folder.Path(QStringLiteral("none.txt")), {}).Result),
                 int(TImportOutcome::Refused));
        QVERIFY(!other.GetModified());
    }
};

QTEST_MAIN(TestPlugins)
#include "tst_plugins.moc"
