// Saving bases: round trips, which bytes each save path changes, the backup
// copy, the prompts before a save, and saves that fail part way.
#include "basefile_kit.h"

#include "base/Errors.h"
#include "base/FileLayer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// The test functions share one temporary folder, a host that records states, progress and the
// bases it frees or focuses, and prompts that give scripted answers; init() resets all three
// before each test.
class TestBaseFileWriter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Records the state texts shown during a save in order, the progress visibility, and the bases
    // it frees or focuses; tests give it the list of open bases in Bases.
    TRecordingHost m_host;
    // Answers prompts in order from Answers, and records each message and error shown so tests can
    // compare the texts.
    TScriptedPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A new base with three films: two disks of two files, a recycled film
    // with a description, and one with no description at all.
    std::unique_ptr<TFilmClass> NewBase() {
        // FullRewrite is set because the base has no file yet, so its first save must write the
        // whole file.
        auto base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("Новая база"),
                                                 &m_host, &m_prompts);
        base->FullRewrite = 1;
        AddFilm(*base, MakeFilm(QStringLiteral("Первый"), 2, 2, QStringLiteral("описание один")));
        auto recycled = MakeFilm(QStringLiteral("Второй"), 1, 1, QStringLiteral("два"));
        recycled->Status = FilmStatusRecycled;
        AddFilm(*base, std::move(recycled));
        AddFilm(*base, MakeFilm(QStringLiteral("Третий"), 1, 0));
        return base;
    }

    // Loads an existing base; the test name doubles as its caption.
    std::unique_ptr<TFilmClass> Open(const QString& fileName) {
        return std::make_unique<TFilmClass>(fileName, true, fileName, &m_host, &m_prompts);
    }

    // A stored base of three films, read back from its file.
    std::unique_ptr<TFilmClass> StoredBase(const QString& name) {
        auto base = NewBase();
        const QString file = Path(name);
        // QVERIFY can only return from a void function, so it sits in a lambda; if the save fails,
        // the test records the failure and StoredBase still goes on to open the file.
        [&] { QVERIFY(base->SaveBase(file)); }();
        return Open(file);
    }

    // Returns half-open [first, second) ranges of differing bytes, and every byte past the end of
    // the shorter array counts as a difference. Adjacent differences merge into one range: "abcd"
    // against "aXYd" gives {(1,3)}, and against "aXcY" it gives {(1,2),(3,4)}.
    static QList<QPair<int, int>> ChangedRanges(const QByteArray& a, const QByteArray& b) {
        QList<QPair<int, int>> ranges;
        const int n = int(std::max(a.size(), b.size()));
        for (int i = 0; i < n; ++i) {
            const bool differ = i >= a.size() || i >= b.size() || a[i] != b[i];
            if (!differ)
                continue;
            if (!ranges.isEmpty() && ranges.last().second == i)
                ranges.last().second = i + 1;
            else
                ranges.append({i, i + 1});
        }
        return ranges;
    }

    // Lists files only, so tests can count the base, its .bak copy and any leftover .tmp file.
    QStringList FilesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files); }

private slots:
    // Runs before every test function and is also called by hand in failedSaveLosesNothing, so
    // each round starts with fresh recorders and an empty folder.
    void init() {
        m_host = TRecordingHost();
        m_prompts = TScriptedPrompts();
        // Resets the file layer with the same call used before each measured save, so a failure
        // set up for an earlier test cannot leak into this one.
        FileLayer::FailAt(0);
        for (const QString& f : FilesInDir())
            QFile::remove(Path(f));
    }

    void roundTripKeepsEveryStoredField() {
        auto base = NewBase();
        QStringList before;
        for (auto& f : base->Films)
            before << Describe(*f);
        const QByteArray desc0 = base->Films[0]->Description;
        const QString file = Path(QStringLiteral("films.mvk"));
        // Marks the base as modified, so the check after the save shows that saving clears the
        // flag.
        base->SetModified(true);
        QVERIFY(base->SaveBase(file));

        QVERIFY(!base->GetModified());
        QCOMPARE(base->FileName, file);
        QCOMPARE(base->Caption, file);
        // A finished save sets FullRewrite back to 0, so later saves patch the file in place.
        QCOMPARE(base->FullRewrite, uint8_t(0));
        QVERIFY(m_host.States.contains(QStringLiteral("Запись базы")));
        QVERIFY(m_host.States.contains(QStringLiteral("Запись настроек")));
        QCOMPARE(m_host.States.last(), QStringLiteral("Работа с базой"));
        QVERIFY(!m_host.ProgressVisible);
        // Written descriptions leave memory; their places are known.
        for (auto& f : base->Films) {
            QVERIFY(f->Description.isEmpty());
            QCOMPARE(f->RecordDirty, uint8_t(0));
        }
        QCOMPARE(DescriptionBytes(*base->Films[0], file), desc0);

        const QByteArray bytes = ReadAll(file);
        // The header is three 32-bit ints. The value at 0 is the index of the last film: 2 for
        // three films, and -1 for a base with none. The value at 4 is the settings offset and the
        // one at 8 is the version. The first record starts right after the header, at 12.
        QCOMPARE(IntAt(bytes, 0), 2);
        QCOMPARE(IntAt(bytes, 4), base->SettingsOffset);
        QCOMPARE(IntAt(bytes, 8), 0x306C);
        QCOMPARE(base->Films[0]->RecordOffset, 12);
        for (int i = 0; i < 3; ++i) {
            const TFilmType& f = *base->Films[i];
            // Each record begins with "_RId", then the offset of the previous record (-1 for the
            // first), then its own end. Each description is preceded by a 4-byte "_CId" tag that
            // sits just before DescriptionOffset.
            QCOMPARE(bytes.mid(f.RecordOffset, 4), QByteArray("_RId"));
            QCOMPARE(IntAt(bytes, f.RecordOffset + 4),
                     i == 0 ? -1 : base->Films[i - 1]->RecordOffset);
            QCOMPARE(IntAt(bytes, f.RecordOffset + 8), f.RecordEnd);
            QCOMPARE(bytes.mid(f.DescriptionOffset - 4, 4), QByteArray("_CId"));
        }
        // The settings block begins exactly where the last record ends.
        QCOMPARE(base->Films[2]->RecordEnd, base->SettingsOffset);

        // Empties the first lookup list, so the reopened base must rebuild it from the file; it
        // should rebuild to just "Драма".
        m_host.Lookups[0].clear();
        auto again = Open(file);
        QVERIFY(m_prompts.Messages.empty());
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(int(again->Films.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(Describe(*again->Films[i]), before[i]);
            // On load, FilmId follows the position in the file, so the three films get 0, 1 and 2,
            // and LastFilmId becomes 2.
            QCOMPARE(again->Films[i]->FilmId, i);
            QVERIFY(again->Films[i]->Description.isEmpty());
            QCOMPARE(DescriptionBytes(*again->Films[i], file),
                     DescriptionBytes(*base->Films[i], file));
        }
        // A film with no description reads back with an empty block.
        QCOMPARE(again->Films[2]->DescriptionSize, 0);
        // The recycled film stays in Films, counts as deleted, and RecycleBin points to that same
        // object rather than a copy.
        QCOMPARE(again->DeletedCount, 1);
        QCOMPARE(int(again->RecycleBin.size()), 1);
        QCOMPARE(again->RecycleBin[0], again->Films[1].get());
        QCOMPARE(again->LastFilmId, 2);
        QCOMPARE(again->SettingsOffset, base->SettingsOffset);
        QCOMPARE(m_host.Lookups[0], QStringList{QStringLiteral("Драма")});
        // Disk numbers 1 and 2 of the films in the collection.
        QCOMPARE(int(again->DiskIndex.size()), 2);
        QCOMPARE(again->DiskIndex[0]->Number, 1);
        QCOMPARE(int(again->DiskIndex[0]->Films.size()), 2);
    }

    void flagChangePatchesOnlyTheFixedPart() {
        auto base = StoredBase(QStringLiteral("flags.mvk"));
        const QString file = base->FileName;
        const QByteArray before = ReadAll(file);
        // Films[1] is the recycled film, so the fixed-part patch applies to a film in the bin too.
        TFilmType& film = *base->Films[1];
        film.Viewed = 255;
        film.FixedDirty = 1;
        base->SetModified(true);
        FileLayer::FailAt(0);
        QVERIFY(base->SaveBase(file));
        const QByteArray after = ReadAll(file);
        QCOMPARE(after.size(), before.size());
        const auto ranges = ChangedRanges(before, after);
        QCOMPARE(ranges.size(), 1);
        // The fixed part starts 12 bytes into the record, after the tag, the previous-record
        // offset and the record end, and is 78 bytes long; Viewed is its byte 2.
        QVERIFY(ranges[0].first >= film.RecordOffset + 12);
        QVERIFY(ranges[0].second <= film.RecordOffset + 12 + 78);
        QCOMPARE(uint8_t(after[film.RecordOffset + 12 + 2]), uint8_t(255));
        QVERIFY(!base->GetModified());
        QCOMPARE(film.FixedDirty, uint8_t(0));
    }

    // The cost of a flag change does not grow with the base: the same file
    // operations for 3 films as for 3000.
    void flagChangeCostDoesNotGrowWithTheBase() {
        // One pass saves a base of 3 films and one of 3000, then counts the file operations of a
        // one-flag patch for each.
        int operations[2] = {};
        qint64 sizes[2] = {};
        const int counts[2] = {3, 3000};
        for (int k = 0; k < 2; ++k) {
            const QString file = Path(QStringLiteral("large%1.mvk").arg(k));
            {
                // The inner scope destroys the writing base before the same file is opened again.
                TFilmClass base(QString(), false, QString(), &m_host, &m_prompts);
                base.FullRewrite = 1;
                for (int i = 0; i < counts[k]; ++i)
                    AddFilm(base, MakeFilm(QStringLiteral("Фильм"), 1, 1, QStringLiteral("d")));
                QVERIFY(base.SaveBase(file));
            }
            TFilmClass base(file, true, file, &m_host, &m_prompts);
            base.Films[1]->Viewed = 255;
            base.Films[1]->FixedDirty = 1;
            sizes[k] = QFileInfo(file).size();
            FileLayer::FailAt(0);
            QVERIFY(base.SaveBase(file));
            operations[k] = FileLayer::Operations();
            // The patch leaves the file size unchanged, so nothing was appended or rewritten.
            QCOMPARE(QFileInfo(file).size(), sizes[k]);
        }
        QCOMPARE(operations[1], operations[0]);
    }

    void newFilmIsAppendedAtTheSettingsOffset() {
        auto base = StoredBase(QStringLiteral("append.mvk"));
        const QString file = base->FileName;
        const QByteArray before = ReadAll(file);
        const int32_t oldSettings = base->SettingsOffset;
        TFilmType* film = AddFilm(
            *base, MakeFilm(QStringLiteral("Новый"), 1, 1, QStringLiteral("новое описание")));
        QVERIFY(base->SaveBase(file));
        const QByteArray after = ReadAll(file);
        // The new record takes the old settings offset and links back to the previous last film.
        // The settings block moves to the new record's end, the header index becomes 3, and the
        // header's settings offset follows.
        QCOMPARE(film->RecordOffset, oldSettings);
        QCOMPARE(IntAt(after, oldSettings + 4), base->Films[2]->RecordOffset);
        QCOMPARE(IntAt(after, oldSettings + 8), film->RecordEnd);
        QCOMPARE(base->SettingsOffset, film->RecordEnd);
        QCOMPARE(IntAt(after, 0), 3);
        QCOMPARE(IntAt(after, 4), film->RecordEnd);
        // Nothing before the old settings block changed except the header.
        QCOMPARE(after.mid(12, oldSettings - 12), before.mid(12, oldSettings - 12));
        auto again = Open(file);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(int(again->Films.size()), 4);
        QCOMPARE(Describe(*again->Films[3]), Describe(*film));
        QCOMPARE(DescriptionBytes(*again->Films[3], file), DescriptionBytes(*film, file));
    }

    void renumberedDiskRewritesTheRecordInPlace() {
        auto base = StoredBase(QStringLiteral("renumber.mvk"));
        const QString file = base->FileName;
        const QByteArray before = ReadAll(file);
        TFilmType& film = *base->Films[0];
        const int32_t end = film.RecordEnd;
        // Film 0 was made with two disks, so Disks[1] exists.
        film.Disks[1]->Number = 77;
        film.RecordDirty = 1;
        QVERIFY(base->SaveBase(file));
        const QByteArray after = ReadAll(file);
        QCOMPARE(after.size(), before.size());
        // A renumbered disk keeps the record at the same size, so its end and every later offset
        // stay where they were.
        QCOMPARE(film.RecordEnd, end);
        QCOMPARE(IntAt(after, film.RecordOffset + 8), end);
        // Only the four bytes of the disk number changed; the description
        // behind them is untouched.
        const auto ranges = ChangedRanges(before, after);
        QCOMPARE(ranges.size(), 1);
        QVERIFY(ranges[0].second - ranges[0].first <= 4);
        QCOMPARE(after.mid(film.DescriptionOffset, film.DescriptionSize),
                 before.mid(film.DescriptionOffset, film.DescriptionSize));
        auto again = Open(file);
        QCOMPARE(again->Films[0]->Disks[1]->Number, 77);
    }

    void fullRewrite_data() {
        QTest::addColumn<bool>("useBackup");
        QTest::newRow("with backup") << true;
        QTest::newRow("without backup") << false;
    }
    void fullRewrite() {
        QFETCH(bool, useBackup);
        auto base = StoredBase(QStringLiteral("full.mvk"));
        const QString file = base->FileName;
        const QByteArray old = ReadAll(file);
        QByteArray descs[3];
        for (int i = 0; i < 3; ++i)
            descs[i] = DescriptionBytes(*base->Films[i], file);
        base->UseBackup = useBackup;
        base->FullRewrite = 1;
        // A purge drops the recycled film.
        base->RecycleBin.clear();
        base->Films.erase(base->Films.begin() + 1);
        QVERIFY(base->SaveBase(file));
        // With a backup, the folder holds exactly the base and its .bak; without one, only the
        // base. Either way no temporary file is left behind.
        QCOMPARE(FilesInDir().size(), useBackup ? 2 : 1);
        if (useBackup) {
            QCOMPARE(ReadAll(file + QStringLiteral(".bak")), old);
            QVERIFY(m_host.States.contains(QStringLiteral("Резервное копирование")));
        }
        auto again = Open(file);
        QCOMPARE(int(again->Films.size()), 2);
        QCOMPARE(DescriptionBytes(*again->Films[0], file), descs[0]);
        // After the purge the third film moves to index 1, and its description is still read
        // correctly from its new place.
        QCOMPARE(DescriptionBytes(*again->Films[1], file), descs[2]);
        QCOMPARE(again->DeletedCount, 0);
    }

    void overwritePrompt_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("no") << int(TModalResult::No) << false;
        QTest::newRow("yes") << int(TModalResult::Yes) << true;
        // Closing the prompt without an answer counts as yes, and the file is written.
        QTest::newRow("closed") << int(TModalResult::None) << true;
    }
    void overwritePrompt() {
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString file = Path(QStringLiteral("exists.mvk"));
        WriteAll(file, "old contents");
        auto base = NewBase();
        m_prompts.Answers = {TModalResult(answer)};
        QCOMPARE(base->SaveBase(file), written);
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("База exists.mvk существует! Вы действительно "
                                            "хотите переписать базу?")});
        QCOMPARE(m_prompts.Messages[0].Type, TMsgDlgType::Warning);
        QCOMPARE(m_prompts.Messages[0].Buttons, mbYesNo);
        QCOMPARE(ReadAll(file) == "old contents", !written);
        // A refused save never takes on the target name, so the new base's FileName stays empty.
        QCOMPARE(base->FileName.isEmpty(), !written);
    }

    void otherOpenCopy_data() {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("outcome"); // 0 loaded, 1 freed, 2 refused
        QTest::newRow("load the copy") << QList<int>{int(TModalResult::Yes)} << 0;
        QTest::newRow("close the copy")
            << QList<int>{int(TModalResult::No), int(TModalResult::Yes)} << 1;
        QTest::newRow("refuse") << QList<int>{int(TModalResult::No), int(TModalResult::No)} << 2;
    }
    void otherOpenCopy() {
        QFETCH(QList<int>, answers);
        QFETCH(int, outcome);
        auto other = StoredBase(QStringLiteral("copy.mvk"));
        const QString file = other->FileName;
        const QByteArray old = ReadAll(file);
        auto base = StoredBase(QStringLiteral("mine.mvk"));
        const QByteArray mine = ReadAll(base->FileName);
        // Tells the host which bases are open, so SaveBase can find that another base already uses
        // the target file.
        m_host.Bases = {base.get(), other.get()};
        for (int a : answers)
            m_prompts.Answers.push_back(TModalResult(a));
        base->FullRewrite = 1;
        const bool saved = base->SaveBase(file);
        QStringList expected{QStringLiteral("Копия базы copy.mvk в данный момент открыта! "
                                            "Загрузить всю копию базы в память?")};
        // The second question, about closing the copy, comes only after the user declines to load
        // it.
        if (answers.size() > 1)
            expected << QStringLiteral("Закрыть копию базы и продолжить запись?");
        QCOMPARE(m_prompts.Texts(), expected);
        switch (outcome) {
        case 0:
            QVERIFY(saved);
            // Loading the copy reads its descriptions into memory, clears its file name and
            // captions it "Копия " plus the path, so it no longer depends on the file being
            // overwritten.
            QVERIFY(other->FileName.isEmpty());
            QCOMPARE(other->Caption, QStringLiteral("Копия ") + file);
            QVERIFY(!other->Films[0]->Description.isEmpty());
            break;
        case 1:
            QVERIFY(saved);
            QCOMPARE(m_host.Freed, std::vector<TFilmClass*>{other.get()});
            break;
        case 2:
            QVERIFY(!saved);
            // On refusal the other base gets focus, and neither file changes.
            QCOMPARE(m_host.Focused, std::vector<TFilmClass*>{other.get()});
            QCOMPARE(ReadAll(file), old);
            QCOMPARE(ReadAll(base->FileName), mine);
            break;
        }
    }

    void baseWithoutFilmsIsStillSaved() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        base->FullRewrite = 1;
        base->SetModified(true);
        const QString file = Path(QStringLiteral("empty.mvk"));
        QVERIFY(base->SaveBase(file));
        QVERIFY(!base->GetModified());
        const QByteArray bytes = ReadAll(file);
        // A base with no films stores -1 as its last-film index, and its settings start at 12,
        // right after the header.
        QCOMPARE(IntAt(bytes, 0), -1);
        QCOMPARE(IntAt(bytes, 4), 12);
        QCOMPARE(IntAt(bytes, 8), 0x306C);
        QVERIFY(bytes.size() > 12); // the settings block
        auto again = Open(file);
        QVERIFY(again->Films.empty());
        QVERIFY(m_prompts.Messages.empty());
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(again->LastFilmId, -1);
        // A film added to it later is appended after the header.
        AddFilm(*again, MakeFilm(QStringLiteral("Первый")));
        QVERIFY(again->SaveBase(file));
        // The settings offset was 12, so the first film appended to the empty base lands there.
        QCOMPARE(again->Films[0]->RecordOffset, 12);
        QCOMPARE(int(Open(file)->Films.size()), 1);
    }

    void missingFileIsWrittenWhole_data() {
        QTest::addColumn<bool>("loaded"); // descriptions read into memory before
        QTest::addColumn<int>("answer");
        QTest::newRow("descriptions in memory") << true << int(TModalResult::None);
        QTest::newRow("descriptions lost, no") << false << int(TModalResult::No);
        QTest::newRow("descriptions lost, yes") << false << int(TModalResult::Yes);
    }
    void missingFileIsWrittenWhole() {
        QFETCH(bool, loaded);
        QFETCH(int, answer);
        auto base = StoredBase(QStringLiteral("gone.mvk"));
        const QString file = base->FileName;
        const QByteArray desc2 = DescriptionBytes(*base->Films[0], file);
        // Reads every description into memory before the file is removed, so the save can still
        // write them.
        if (loaded)
            base->LoadAllDescriptions();
        QVERIFY(QFile::remove(file));
        // Changes a fixed field so that the save has something to write.
        base->Films[0]->Marked = 0;
        base->Films[0]->FixedDirty = 1;
        m_prompts.Answers = {TModalResult(answer)};
        const bool saved = base->SaveBase(file);
        if (loaded) {
            QVERIFY(m_prompts.Messages.empty());
        } else {
            // Of the three films, the third has no description, so the prompt reports 2
            // descriptions that are not in memory.
            QCOMPARE(m_prompts.Texts(),
                     QStringList{QStringLiteral("Файл базы ") + file +
                                 QStringLiteral(" не найден. Описания фильмов, не загруженные в "
                                                "память (2), записать не удастся. Продолжить "
                                                "запись?")});
        }
        // Only No stops the save; Yes, and None (used where no prompt appears), both let it go on.
        QCOMPARE(saved, answer != int(TModalResult::No));
        if (!saved) {
            QVERIFY(!QFile::exists(file));
            // When the save is refused, the film keeps the size of the description place it had.
            QCOMPARE(base->Films[0]->DescriptionSize, int32_t(desc2.size()));
            return;
        }
        m_prompts = TScriptedPrompts();
        auto again = Open(file);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(int(again->Films.size()), 3);
        QCOMPARE(again->Films[0]->Marked, uint8_t(0));
        QCOMPARE(Describe(*again->Films[2]), Describe(*base->Films[2]));
        // Descriptions that were never in memory come back empty from the newly written file.
        QCOMPARE(DescriptionBytes(*again->Films[0], file), loaded ? desc2 : QByteArray());
    }

    void saveUnderAnotherNameWritesAWholeFile() {
        auto base = StoredBase(QStringLiteral("first.mvk"));
        const QString first = base->FileName;
        const QByteArray firstBytes = ReadAll(first);
        const QString second = Path(QStringLiteral("second.mvk"));
        // The target holds unrelated bytes, so the save must write a whole new file there rather
        // than patch it, and the first file stays untouched.
        WriteAll(second, QByteArray(40, 'x')); // an unrelated file
        QVERIFY(base->SaveBase(second));
        QCOMPARE(ReadAll(first), firstBytes);
        QCOMPARE(base->FileName, second);
        auto again = Open(second);
        QVERIFY(m_prompts.Errors.empty());
        QCOMPARE(int(again->Films.size()), 3);
        QCOMPARE(DescriptionBytes(*again->Films[0], second),
                 DescriptionBytes(*Open(first)->Films[0], first));
    }

    void loadAllDescriptions() {
        auto base = StoredBase(QStringLiteral("descs.mvk"));
        const QString file = base->FileName;
        QByteArray stored[3];
        for (int i = 0; i < 3; ++i)
            stored[i] = DescriptionBytes(*base->Films[i], file);
        base->LoadAllDescriptions();
        QCOMPARE(m_host.States.last(), QStringLiteral("Работа с базой"));
        QVERIFY(m_host.States.contains(QStringLiteral("Загрузка описаний")));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(base->Films[i]->Description, stored[i]);
        QVERIFY(!base->Films[0]->Description.isEmpty());
        // A description that the file does not hold is an error.
        base->Films[0]->Description.clear();
        // Points the description two bytes before the end of the file, so it cannot be read in
        // full and loading throws EReadError.
        base->Films[0]->DescriptionOffset = int32_t(ReadAll(file).size()) - 2;
        QVERIFY_THROWS_EXCEPTION(EReadError, base->LoadAllDescriptions());
    }

    void saveSettingsOnly() {
        auto unsaved = NewBase();
        // A base that was never written has no file, so saving only its settings fails.
        QVERIFY(!unsaved->SaveSettingsOnly());

        // A newer version without a settings block: closing writes one and
        // the current version.
        QString file = StoredBase(QStringLiteral("settings.mvk"))->FileName;
        QByteArray bytes = ReadAll(file);
        PutIntAt(bytes, 4, 0);
        PutIntAt(bytes, 8, 0x306D);
        WriteAll(file, bytes);
        auto base = std::make_unique<TFilmClass>(file, true, file, &m_host, &m_prompts);
        // Clears the messages from opening the newer file, so the final check covers only the
        // settings save.
        m_prompts.Messages.clear();
        QVERIFY(base->SaveSettingsOnly());
        const QByteArray after = ReadAll(file);
        QCOMPARE(IntAt(after, 4), base->SettingsOffset);
        QCOMPARE(IntAt(after, 8), 0x306C);
        // Everything between the header and the new settings block stays byte for byte the same.
        QCOMPARE(after.left(base->SettingsOffset).mid(12),
                 bytes.left(base->SettingsOffset).mid(12));
        QVERIFY(m_prompts.Messages.empty());
    }

    void saveSettingsOnlyOfABaseNeverWritten_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(TModalResult::Yes);
        QTest::newRow("no") << int(TModalResult::No);
    }
    void saveSettingsOnlyOfABaseNeverWritten() {
        QFETCH(int, answer);
        auto base = StoredBase(QStringLiteral("never.mvk"));
        const QByteArray bytes = ReadAll(base->FileName);
        // A settings offset of 0 means no settings block was ever written. The prompt's answer
        // decides the return value: Yes allows the program to exit. In both cases the file is left
        // unchanged.
        base->SettingsOffset = 0;
        m_prompts.Answers = {TModalResult(answer)};
        QCOMPARE(base->SaveSettingsOnly(), answer == int(TModalResult::Yes));
        QCOMPARE(m_prompts.Texts(),
                 QStringList{QStringLiteral("Для сохранения настроек Вам необходимо записать базу. "
                                            "Выйти из программы?")});
        QCOMPARE(ReadAll(base->FileName), bytes);
    }

    void patchVersion() {
        auto base = StoredBase(QStringLiteral("version.mvk"));
        QByteArray bytes = ReadAll(base->FileName);
        PutIntAt(bytes, 8, 0x305B);
        WriteAll(base->FileName, bytes);
        // PatchVersion rewrites only the version int at offset 8, and every byte after the header
        // stays the same.
        base->PatchVersion();
        const QByteArray after = ReadAll(base->FileName);
        QCOMPARE(IntAt(after, 8), 0x306C);
        QCOMPARE(after.mid(12), bytes.mid(12));
    }

    // Every save path, failing at each file operation in turn: the file on
    // disk still opens with every film it held, the base stays modified and
    // the next save completes.
    void failedSaveLosesNothing_data() {
        QTest::addColumn<int>("path"); // 0 flag patch, 1 append, 2 full rewrite
        QTest::addColumn<bool>("useBackup");
        for (bool backup : {false, true}) {
            const char* b = backup ? " with backup" : "";
            QTest::newRow(qPrintable(QStringLiteral("patch%1").arg(b))) << 0 << backup;
            QTest::newRow(qPrintable(QStringLiteral("append%1").arg(b))) << 1 << backup;
            QTest::newRow(qPrintable(QStringLiteral("full%1").arg(b))) << 2 << backup;
        }
    }
    void failedSaveLosesNothing() {
        QFETCH(int, path);
        QFETCH(bool, useBackup);
        // Round n makes the save fail at its n-th file operation. The loop ends at the first n
        // where the save completes, and it must fail in at least two rounds before that.
        for (int n = 1;; ++n) {
            // Each round starts from a fresh stored base and empty recorders, because the previous
            // round left a half-written save.
            init();
            auto base = StoredBase(QStringLiteral("fail.mvk"));
            const QString file = base->FileName;
            const QByteArray old = ReadAll(file);
            base->UseBackup = useBackup;
            if (path == 0) {
                base->Films[0]->Viewed = 255;
                base->Films[0]->FixedDirty = 1;
            } else if (path == 1) {
                AddFilm(*base, MakeFilm(QStringLiteral("Новый"), 1, 1, QStringLiteral("x")));
            } else {
                base->FullRewrite = 1;
            }
            const int32_t offset0 = base->Films[0]->RecordOffset;
            const int32_t settings = base->SettingsOffset;
            base->SetModified(true);
            // The save's return value is ignored; only whether it throws the expected exception at
            // step n matters.
            const bool failed = SaveFailsAt<Exception>(n, [&] { base->SaveBase(file); });
            if (!failed) {
                QVERIFY2(n > 2, "a save that never touches the file");
                break;
            }
            QVERIFY(base->GetModified());
            // A failed save leaves the in-memory offsets as they were, so a retry writes to the
            // places the file still uses.
            QCOMPARE(base->Films[0]->RecordOffset, offset0);
            QCOMPARE(base->SettingsOffset, settings);
            // A failed full rewrite leaves the old file byte for byte.
            if (path == 2)
                QCOMPARE(ReadAll(file), old);
            auto reopened = Open(file);
            QVERIFY2(m_prompts.Errors.empty(), qPrintable(QStringLiteral("step %1").arg(n)));
            // A failure after the header was written leaves the new film in.
            QVERIFY(reopened->Films.size() == 3 || (path == 1 && reopened->Films.size() == 4));
            for (int i = 0; i < 3; ++i)
                QCOMPARE(Describe(*reopened->Films[i]).section('\n', 1),
                         Describe(*base->Films[i]).section('\n', 1));
            // No temporary file survives the failure.
            QVERIFY(!FilesInDir().filter(QStringLiteral(".tmp")).size());
            // The save goes through once the disk works again.
            QVERIFY(base->SaveBase(file));
            auto saved = Open(file);
            QCOMPARE(int(saved->Films.size()), path == 1 ? 4 : 3);
            QVERIFY(m_prompts.Errors.empty());
        }
    }
};

QTEST_MAIN(TestBaseFileWriter)
#include "tst_basefile_writer.moc"
