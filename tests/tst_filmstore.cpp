// Settling the edit dialog's working copy in the base: a light change, a
// never-written record refilled, a written record superseded, a new film,
// Cancel; the disk-number index and the tree after each, and what the next
// save writes.
#include "basefile_kit.h"

#include "base/DateTime.h"
#include "base/FilmStore.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Numbers(const TDiskIndex& index) {
    QStringList entries;
    for (const auto& entry : index) {
        QStringList ids;
        for (const TFilmType* film : entry->Films)
            ids << QString::number(film->FilmId);
        entries << QStringLiteral("%1:%2").arg(entry->Number).arg(ids.join(QLatin1Char(',')));
    }
    return entries.join(QLatin1Char(' '));
}

// Byte ranges [first, last) where two files of equal size differ.
std::vector<std::pair<qsizetype, qsizetype>> ChangedRanges(const QByteArray& a,
                                                           const QByteArray& b) {
    std::vector<std::pair<qsizetype, qsizetype>> ranges;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        if (!ranges.empty() && ranges.back().second == i)
            ranges.back().second = i + 1;
        else
            ranges.push_back({i, i + 1});
    }
    return ranges;
}

} // namespace

class TestFilmStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TRecordingHost m_host;
    TScriptedPrompts m_prompts;

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A saved base of three films (disks 1 of each, disk 2 of the second),
    // read again, every film shown in the tree.
    std::unique_ptr<TFilmClass> StoredBase(const QString& name) {
        const QString file = Path(name);
        {
            TFilmClass base(QString(), false, QString(), &m_host, &m_prompts);
            base.FullRewrite = 1;
            AddFilm(base, MakeFilm(QStringLiteral("Альфа"), 1, 1, QStringLiteral("описание")));
            AddFilm(base, MakeFilm(QStringLiteral("Бета"), 2, 1));
            AddFilm(base, MakeFilm(QStringLiteral("Гамма"), 1, 1));
            [&] { QVERIFY(base.SaveBase(file)); }();
        }
        auto base = std::make_unique<TFilmClass>(file, true, file, &m_host, &m_prompts);
        ShowAllFilms(*base);
        return base;
    }

    static QStringList Titles(TFilmClass& base) {
        QStringList titles;
        for (int row = 0; row < base.Tree->NodeCount(); ++row)
            titles << base.Tree->FilmAt(row)->TranslatedTitles.Get(0);
        return titles;
    }

    static std::unique_ptr<TFilmType> Copy(TFilmClass& base, TFilmType* film) {
        std::unique_ptr<TFilmType> copy;
        DuplicateFilm(*film, copy, base.FileName);
        return copy;
    }

private slots:
    void init() { Clock::SetFixedNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))); }
    void cleanup() { Clock::SetFixedNow(std::nullopt); }

    // A flag, the friend or the media type of a written film: its fixed part
    // is merged, id and offsets stay, only 78 bytes change at the next save.
    void lightChange() {
        auto base = StoredBase(QStringLiteral("light.mvk"));
        TFilmType* stored = base->Films[1].get();
        base->Tree->FocusRow(base->Tree->Model().RowOf(base->Films[0].get()), true);
        const int32_t offset = stored->RecordOffset;
        const QString index = Numbers(base->DiskIndex);
        auto copy = Copy(*base, stored);
        copy->Viewed = 255;
        copy->Marked = 0;
        copy->MediaType = 2;
        copy->LentTo = 3;
        copy->TranslatedTitles.Put(0, QStringLiteral("Не сохранится"));
        copy->DescriptionSize = 999;
        const int markedBefore = base->Tree->MarkedCount;
        const int32_t descriptionSize = stored->DescriptionSize;

        TFilmType* result = StoreEditedFilm(*base, stored, std::move(copy), false);
        QCOMPARE(result, stored);
        QCOMPARE(stored->FilmId, 1);
        QCOMPARE(stored->RecordOffset, offset);
        QCOMPARE(stored->FixedDirty, uint8_t(1));
        QCOMPARE(stored->RecordDirty, uint8_t(0));
        QCOMPARE(stored->Viewed, uint8_t(255));
        QCOMPARE(stored->MediaType, 2);
        QCOMPARE(stored->LentTo, 3);
        QCOMPARE(stored->DescriptionSize, descriptionSize);
        QCOMPARE(stored->TranslatedTitles.Get(0), QStringLiteral("Бета"));
        QCOMPARE(stored->Modified, Clock::Now());
        QCOMPARE(base->Films.size(), size_t(3));
        QVERIFY(base->RecycleBin.empty());
        QCOMPARE(Numbers(base->DiskIndex), index);
        QCOMPARE(base->Tree->MarkedCount, markedBefore - 1);
        QCOMPARE(base->Tree->FocusedFilm(), stored);
        QVERIFY(base->GetModified());

        // The film records: only the fixed part of this one changes (the
        // settings block after them keeps the window's state).
        const int32_t settings = base->SettingsOffset;
        const QByteArray before = ReadAll(base->FileName).left(settings);
        QVERIFY(base->SaveBase(base->FileName));
        QCOMPARE(base->SettingsOffset, settings);
        const QByteArray after = ReadAll(base->FileName).left(settings);
        const auto ranges = ChangedRanges(before, after);
        QVERIFY(!ranges.empty());
        QVERIFY(ranges.front().first >= offset + 12);
        QVERIFY(ranges.back().second <= offset + 12 + FilmFixedPartSize);
    }

    // A new title of a written film: the old version becomes "E" in the
    // recycle bin, the new one gets the next id, is new and focused; the next
    // save appends it and rewrites 78 bytes of the old one.
    void newVersion() {
        auto base = StoredBase(QStringLiteral("version.mvk"));
        TFilmType* stored = base->Films[1].get();
        const int32_t offset = stored->RecordOffset;
        const int32_t settings = base->SettingsOffset;
        auto copy = Copy(*base, stored);
        copy->TranslatedTitles.Put(0, QStringLiteral("Ясень"));
        int binRefresh = 0;
        base->OnRecycleBinChanged = [&binRefresh] { ++binRefresh; };

        TFilmType* result = StoreEditedFilm(*base, stored, std::move(copy), true);
        QVERIFY(result != stored);
        QCOMPARE(stored->Status, uint8_t(FilmStatusSuperseded));
        QCOMPARE(stored->FixedDirty, uint8_t(1));
        QCOMPARE(stored->RecordDirty, uint8_t(0));
        QCOMPARE(base->RecycleBin, std::vector<TFilmType*>{stored});
        QCOMPARE(base->DeletedCount, 1);
        QCOMPARE(binRefresh, 1);
        QCOMPARE(result->FilmId, 3);
        QCOMPARE(base->LastFilmId, 3);
        QCOMPARE(result->RecordOffset, -1);
        QCOMPARE(result->RecordEnd, -1);
        QCOMPARE(result->RecordDirty, uint8_t(1));
        QCOMPARE(result->Status, uint8_t(FilmStatusNormal));
        QCOMPARE(base->Films.back().get(), result);
        QCOMPARE(Titles(*base), (QStringList{"Альфа", "Гамма", "Ясень"}));
        QCOMPARE(base->Tree->FocusedFilm(), result);
        QCOMPARE(base->Tree->ShownCount, 3);
        QCOMPARE(Numbers(base->DiskIndex), QStringLiteral("1:0,2,3 2:3"));

        const QByteArray before = ReadAll(base->FileName);
        QVERIFY(base->SaveBase(base->FileName));
        const QByteArray after = ReadAll(base->FileName);
        QCOMPARE(result->RecordOffset, settings);
        // Before the appended record only the old version's fixed part and
        // the header's count and settings offset changed.
        const auto ranges = ChangedRanges(before.left(settings), after.left(settings));
        for (const auto& [first, last] : ranges)
            QVERIFY((first >= offset + 12 && last <= offset + 12 + FilmFixedPartSize) ||
                    last <= 12);
        QCOMPARE(uint8_t(after[offset + 12]), uint8_t(FilmStatusSuperseded));

        TFilmClass again(base->FileName, true, base->FileName, &m_host, &m_prompts);
        QCOMPARE(again.Films.size(), size_t(4));
        QCOMPARE(again.Films[1]->Status, uint8_t(FilmStatusSuperseded));
        QCOMPARE(again.Films[3]->TranslatedTitles.Get(0), QStringLiteral("Ясень"));
        QCOMPARE(again.Films[3]->Disks.size(), size_t(2));
    }

    // A film added but never saved keeps its id and stays out of the bin;
    // renumbered disks leave only the new numbers in the index.
    void neverWritten() {
        auto base = StoredBase(QStringLiteral("never.mvk"));
        auto fresh = MakeFilm(QStringLiteral("Дельта"), 1, 1, QStringLiteral("текст"));
        fresh->Disks[0]->Number = 7;
        TFilmType* stored = AddFilm(*base, std::move(fresh));
        AddFilmToDiskIndex(&base->DiskIndex, stored, true);
        base->AddFilmNode(stored);
        auto copy = Copy(*base, stored);
        // The dialog renumbers the disk while the copy is in the index.
        RemoveFilmFromDiskIndex(&base->DiskIndex, copy.get());
        copy->Disks[0]->Number = 9;
        AddFilmToDiskIndex(&base->DiskIndex, copy.get(), true);
        copy->TranslatedTitles.Put(0, QStringLiteral("Аа"));
        const QByteArray description = stored->Description;

        TFilmType* result = StoreEditedFilm(*base, stored, std::move(copy), true);
        QCOMPARE(result, stored);
        QCOMPARE(stored->FilmId, 3);
        QCOMPARE(stored->Status, uint8_t(FilmStatusNormal));
        QCOMPARE(stored->RecordDirty, uint8_t(1));
        QCOMPARE(stored->FixedDirty, uint8_t(0));
        QCOMPARE(stored->Description, description);
        QVERIFY(base->RecycleBin.empty());
        QCOMPARE(base->Films.size(), size_t(4));
        QCOMPARE(Numbers(base->DiskIndex), QStringLiteral("1:0,1,2 2:1 9:3"));
        QCOMPARE(Titles(*base), (QStringList{"Аа", "Альфа", "Бета", "Гамма"}));
        QCOMPARE(base->Tree->FocusedFilm(), stored);
        QCOMPARE(base->Tree->ShownCount, 4);
    }

    // Edited while shown from the recycle bin: a superseded version is not
    // put into the bin a second time, and a light change keeps it there.
    void filmInTheRecycleBin_data() {
        QTest::addColumn<bool>("recordModified");
        QTest::newRow("new version") << true;
        QTest::newRow("light change") << false;
    }
    void filmInTheRecycleBin() {
        QFETCH(bool, recordModified);
        auto base = StoredBase(QStringLiteral("bin.mvk"));
        base->ShowDeleted = 1;
        TFilmType* stored = base->Films[0].get();
        base->RecycleFilm(stored);
        QCOMPARE(base->DeletedCount, 1);
        auto copy = Copy(*base, stored);
        copy->Viewed = 255;
        StoreEditedFilm(*base, stored, std::move(copy), recordModified);
        QCOMPARE(base->DeletedCount, 1);
        QCOMPARE(base->RecycleBin, std::vector<TFilmType*>{stored});
        QCOMPARE(stored->Status,
                 recordModified ? uint8_t(FilmStatusSuperseded) : uint8_t(FilmStatusRecycled));
    }

    // Cancel after a disk was added with automatic numbering leaves nothing
    // of the copy in the index.
    void cancel() {
        auto base = StoredBase(QStringLiteral("cancel.mvk"));
        const QString index = Numbers(base->DiskIndex);
        auto copy = Copy(*base, base->Films[0].get());
        copy->Disks.push_back(std::make_unique<TDiskInfo>());
        copy->Disks.back()->Number = FreeDiskNumber(&base->DiskIndex);
        AddFilmToDiskIndex(&base->DiskIndex, copy.get(), true);
        QVERIFY(Numbers(base->DiskIndex) != index);
        DiscardFilmCopy(*base, copy);
        QVERIFY(!copy);
        QCOMPARE(Numbers(base->DiskIndex), index);
        QVERIFY(!base->GetModified());
    }

    void newFilm() {
        auto base = StoredBase(QStringLiteral("new.mvk"));
        auto copy = NewFilm();
        copy->TranslatedTitles.Add(QStringLiteral("Бб"));
        copy->Disks[0]->Number = 5;
        copy->Created = 1;
        TFilmType* film = StoreNewFilm(*base, std::move(copy));
        QCOMPARE(film->FilmId, 3);
        QCOMPARE(base->LastFilmId, 3);
        QCOMPARE(film->Created, Clock::Now());
        QCOMPARE(film->Modified, Clock::Now());
        QCOMPARE(film->RecordDirty, uint8_t(1));
        QCOMPARE(film->RecordOffset, -1);
        QCOMPARE(base->Films.back().get(), film);
        QCOMPARE(Numbers(base->DiskIndex), QStringLiteral("1:0,1,2 2:1 5:3"));
        QCOMPARE(Titles(*base), (QStringList{"Альфа", "Бб", "Бета", "Гамма"}));
        QCOMPARE(base->Tree->FocusedFilm(), film);
        QVERIFY(base->GetModified());
    }

    // A film that does not match the filter gets no node.
    void filteredOut() {
        auto base = StoredBase(QStringLiteral("filter.mvk"));
        base->SearchMasks.Exprs[0] = QStringLiteral("ГОД_ВЫПУСКА=[1999]");
        base->FilterComboChange();
        QCOMPARE(base->Tree->NodeCount(), 3);
        auto copy = NewFilm();
        copy->Year = 2001;
        TFilmType* film = StoreNewFilm(*base, std::move(copy));
        QCOMPARE(base->Tree->Model().RowOf(film), -1);
        QCOMPARE(base->Tree->NodeCount(), 3);
    }

    // Under the duplicate-titles filter a saved film changes what the filter
    // gives for the films sharing its title, the old one or the new one: they
    // follow, as the filter applied afresh shows them.
    void duplicateTitlesFollowTheSavedFilm_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("new film repeats a title") << "new" << QStringList{"Бета", "Бета"};
        QTest::newRow("new version takes a title") << "version" << QStringList{"Гамма", "Гамма"};
        QTest::newRow("unwritten film renamed away") << "rename" << QStringList{};
    }
    void duplicateTitlesFollowTheSavedFilm() {
        QFETCH(QString, change);
        QFETCH(QStringList, shown);
        auto base = StoredBase(QStringLiteral("duplicates.mvk"));
        TFilmType* unwritten = nullptr;
        if (change == "rename")
            unwritten = AddFilm(*base, MakeFilm(QStringLiteral("Бета"), 1, 1));
        base->SearchMasks.Exprs[0] = QStringLiteral("ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]");
        base->FilterComboChange();
        QCOMPARE(base->Tree->NodeCount(), unwritten ? 2 : 0);
        if (change == "new") {
            auto copy = NewFilm();
            copy->TranslatedTitles.Add(QStringLiteral("Бета"));
            StoreNewFilm(*base, std::move(copy));
        } else {
            TFilmType* edited = unwritten ? unwritten : base->Films[0].get();
            auto copy = Copy(*base, edited);
            copy->TranslatedTitles.Put(0, unwritten ? QStringLiteral("Дельта")
                                                    : QStringLiteral("Гамма"));
            StoreEditedFilm(*base, edited, std::move(copy), true);
        }
        QCOMPARE(Titles(*base), shown);
        QCOMPARE(base->Tree->ShownCount, int(shown.size()));
        base->FilterComboChange();
        QCOMPARE(Titles(*base), shown);
    }

    // Sorted by the date of change, a light edit dates its film now: the
    // film moves to the end at once, and a film transferred next takes its
    // place among rows that are in order, as a fresh sort puts it.
    void lightEditThenTransferKeepTheOrder() {
        auto base = StoredBase(QStringLiteral("order.mvk"));
        for (int i = 0; i < 3; ++i)
            base->Films[size_t(i)]->Modified = 40000 + i;
        base->Tree->Model().SetSortColumn(ckModified, Qt::AscendingOrder);
        QCOMPARE(Titles(*base), (QStringList{"Альфа", "Бета", "Гамма"}));
        StoreEditedFilm(*base, base->Films[0].get(), Copy(*base, base->Films[0].get()), false);
        QCOMPARE(Titles(*base), (QStringList{"Бета", "Гамма", "Альфа"}));
        QCOMPARE(base->Tree->FocusedFilm(), base->Films[0].get());

        TFilmClass sender(QString(), false, QString(), &m_host, &m_prompts);
        AddFilm(sender, MakeFilm(QStringLiteral("Дельта")))->Modified = 40001.5;
        ShowAllFilms(sender);
        sender.Tree->FocusRow(0, true);
        sender.SendTo = base.get();
        sender.CopyFilmsFrom();
        QCOMPARE(Titles(*base), (QStringList{"Бета", "Дельта", "Гамма", "Альфа"}));
        base->Tree->Model().SetSortColumn(ckModified, Qt::AscendingOrder);
        QCOMPARE(Titles(*base), (QStringList{"Бета", "Дельта", "Гамма", "Альфа"}));
        QCOMPARE(base->Tree->ShownCount, 4);
        QVERIFY(base->GetModified());
        sender.SendTo = nullptr;
    }
};

QTEST_MAIN(TestFilmStore)
#include "tst_filmstore.moc"
