/*
 * Tests the disk index, a list of entries that each pair a disk number with the films holding a
 * disk of that number, where -1 marks a disk without a number. Films are built from short text
 * specs, added to the index unsorted, and then sorted and merged by BuildDiskIndex. Each index is
 * rendered back to text for comparison and checked against invariants recomputed from the films.
 * The tests cover sorted insertion, merging duplicate entries, removing one film or several,
 * finding a free number, renumbering with its dirty flags, calls on a null index, and the range
 * sort.
 */
#include "base/DiskIndex.h"

#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <set>

namespace {

// Films written as "A:3,3,7 B:3 C:-1,5": a name, then the numbers of its
// disks ("A:" alone is a film without disks). Names go into the first
// original title, which the disk index never reads.
TFilmList MakeFilms(const QString& spec) {
    TFilmList films;
    for (const QString& item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        auto film = NewFilm();
        // Drops whatever disks NewFilm provides, so only the spec's disks remain.
        film->Disks.clear();
        film->OriginalTitles.Add(parts[0]);
        // Marker values: the renumber test checks that untouched films keep RecordDirty 0 and
        // FixedDirty 255, while rewritten films change both and every film keeps offset 10.
        film->RecordOffset = 10;
        film->RecordEnd = 20;
        film->RecordDirty = 0;
        film->FixedDirty = 255;
        // An empty part after ':' yields no disks, so "C:" is a film with no disks at all.
        for (const QString& n : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            auto disk = std::make_unique<TDiskInfo>();
            disk->Number = n.toInt();
            film->Disks.push_back(std::move(disk));
        }
        films.push_back(std::move(film));
    }
    return films;
}

// "3:A,B 7:A" in index order, films in list order.
QString Describe(const TDiskIndex& index) {
    QStringList entries;
    for (const auto& entry : index) {
        QStringList names;
        for (const TFilmType* film : entry->Films)
            names << film->OriginalTitles.Get(0);
        // An entry with no films renders as "9:", which is how the sort tests show bare entries.
        entries << QStringLiteral("%1:%2").arg(entry->Number).arg(names.join(QLatin1Char(',')));
    }
    return entries.join(QLatin1Char(' '));
}

// The invariants of a built index, computed from the films themselves.
void CheckInvariants(const TDiskIndex& index, const TFilmList& films) {
    // The expected map, keyed by number in ascending order, excludes -1, and the sets collapse a
    // film that has two disks of the same number into one member.
    std::map<int32_t, std::set<const TFilmType*>> expected;
    for (const auto& film : films)
        for (const auto& disk : film->Disks)
            if (disk->Number != -1)
                expected[disk->Number].insert(film.get());
    // Equal sizes plus a step-by-step walk in key order prove that the index is ascending, has no
    // duplicate numbers, and has no extra or missing entries.
    QCOMPARE(index.size(), expected.size());
    auto it = expected.begin();
    for (const auto& entry : index) {
        QCOMPARE(entry->Number, it->first);
        QVERIFY(!entry->Films.empty());
        const std::set<const TFilmType*> listed(entry->Films.begin(), entry->Films.end());
        QCOMPARE(listed.size(), entry->Films.size()); // each film once
        QVERIFY(listed == it->second);
        ++it;
    }
}

TDiskIndex BuildFrom(const TFilmList& films) {
    TDiskIndex index;
    for (const auto& film : films)
        AddFilmToDiskIndex(&index, film.get(), false);
    BuildDiskIndex(&index);
    return index;
}

TFilmType* Named(const TFilmList& films, const QString& name) {
    for (const auto& film : films)
        if (film->OriginalTitles.Get(0) == name)
            return film.get();
    return nullptr;
}

} // namespace

class TestDiskIndex : public QObject {
    Q_OBJECT
private slots:
    void build_data() {
        QTest::addColumn<QString>("films");
        QTest::addColumn<QString>("index");
        // Disks numbered -1 and films without disks leave the index empty.
        QTest::newRow("no numbered disk") << "A:-1 B:-1,-1 C:"
                                          << "";
        // A film with the same number twice (A:3,3) is listed once, and shared numbers list films
        // in list order.
        QTest::newRow("shared and repeated") << "A:3,3,7 B:3 C:-1,5"
                                             << "3:A,B 5:C 7:A";
        QTest::newRow("unsorted input") << "A:9 B:2 C:5 D:2"
                                        << "2:B,D 5:C 9:A";
        QTest::newRow("negative numbers besides -1") << "A:-5,-1 B:0 C:-2"
                                                     << "-5:A -2:C 0:B";
        QTest::newRow("extremes") << "A:2147483647 B:-2147483648"
                                  << "-2147483648:B 2147483647:A";
    }
    void build() {
        QFETCH(QString, films);
        QFETCH(QString, index);
        const TFilmList list = MakeFilms(films);
        const TDiskIndex built = BuildFrom(list);
        QCOMPARE(Describe(built), index);
        CheckInvariants(built, list);
    }

    void addSortedKeepsOrder() {
        const TFilmList films = MakeFilms("A:9 B:2,12 C:5,2");
        TDiskIndex index;
        for (const auto& film : films) {
            AddFilmToDiskIndex(&index, film.get(), true);
            // With true, the index stays sorted after every single addition and not only at the
            // end.
            QVERIFY(std::is_sorted(index.begin(), index.end(), [](const auto& a, const auto& b) {
                return a->Number < b->Number;
            }));
        }
        // B's disk 2 and C's disk 2 share one entry, with B first because it was added first.
        QCOMPARE(Describe(index), QStringLiteral("2:B,C 5:C 9:A 12:B"));
        AddFilmToDiskIndex(&index, films[0].get(), true); // again: no second listing
        CheckInvariants(index, films);
    }

    void buildMergesEqualEntriesOnce() {
        const TFilmList films = MakeFilms("A:4 B:4 C:1");
        TDiskIndex index;
        // Two separate entries for 4 are created on purpose, so that duplicates reach
        // BuildDiskIndex.
        NewDiskEntry(4, &index)->Films = {films[0].get(), films[1].get()};
        NewDiskEntry(1, &index)->Films = {films[2].get()};
        NewDiskEntry(4, &index)->Films = {films[1].get()};
        // FindDiskEntry returns the first of the equal entries.
        QCOMPARE(FindDiskEntry(4, &index), index[0].get());
        BuildDiskIndex(&index);
        // B, present in both entries for 4, is listed once after the merge.
        QCOMPARE(Describe(index), QStringLiteral("1:C 4:A,B"));
    }

    void remove_data() {
        QTest::addColumn<QString>("films");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("index");
        QTest::newRow("only film of 7") << "A:3,7 B:3"
                                        << "A"
                                        << "3:B";
        QTest::newRow("shared number stays") << "A:3 B:3"
                                             << "B"
                                             << "3:A";
        QTest::newRow("film without numbers") << "A:3 B:-1"
                                              << "B"
                                              << "3:A";
        QTest::newRow("last film") << "A:3,3"
                                   << "A"
                                   << "";
    }
    void remove() {
        QFETCH(QString, films);
        QFETCH(QString, removed);
        QFETCH(QString, index);
        TFilmList list = MakeFilms(films);
        TDiskIndex built = BuildFrom(list);
        TFilmType* gone = Named(list, removed);
        RemoveFilmFromDiskIndex(&built, gone);
        QCOMPARE(Describe(built), index);
        // Many films at once leave the index as one at a time does.
        TDiskIndex batch = BuildFrom(list);
        // Removing a batch must leave the same index as removing films one at a time.
        RemoveFilmsFromDiskIndex(&batch, {gone});
        QCOMPARE(Describe(batch), index);
        // The invariants are then checked against the films that remain.
        std::erase_if(list, [gone](const auto& film) { return film.get() == gone; });
        CheckInvariants(built, list);
        CheckInvariants(batch, list);
    }

    void removeManyAtOnce() {
        TFilmList list = MakeFilms("A:3,7 B:3 C:7,9 D:9,-1 E:1");
        TDiskIndex built = BuildFrom(list);
        RemoveFilmsFromDiskIndex(&built, {list[0].get(), list[2].get(), list[4].get()});
        // 7 lost both A and C, and 1 lost E, so both entries vanish; 9 keeps D, and D's -1 disk
        // never had an entry.
        QCOMPARE(Describe(built), QStringLiteral("3:B 9:D"));
    }

    // Twelve entries, three for each film, must merge into two.
    void buildManyEntriesOfOneNumber() {
        // Entries of one number, as an unsorted build leaves them, merge into
        // the first, each film listed once in the order met.
        const TFilmList films = MakeFilms("A:2 B:2 C:1 D:2");
        TDiskIndex index;
        for (int round = 0; round < 3; ++round)
            for (const auto& film : films)
                NewDiskEntry(film->Disks[0]->Number, &index)->Films = {film.get()};
        BuildDiskIndex(&index);
        QCOMPARE(Describe(index), QStringLiteral("1:C 2:A,B,D"));
        CheckInvariants(index, films);
    }

    void freeNumber_data() {
        QTest::addColumn<QString>("films");
        QTest::addColumn<int>("free");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("1 2 3") << "A:1 B:2 C:3" << 0;
        // The rows show the result to be one below the first used number that follows a gap, or
        // one above the largest number when there is no gap. Here the gap is 3-4, so the result is
        // 4; for 5 6 9 the gap is 0-4, so again 4.
        QTest::newRow("0 1 2 5 6: top of the gap") << "A:0,1 B:2 C:5,6" << 4;
        QTest::newRow("0 1 2") << "A:0 B:1 C:2" << 3;
        QTest::newRow("5 6 9") << "A:5 B:6 C:9" << 4;
        QTest::newRow("0 and 2") << "A:0 B:2" << 1;
        QTest::newRow("shared 0") << "A:0 B:0" << 1;
        // The largest int32 is already taken, and the gap below it gives 2147483646 instead of
        // overflowing past the top.
        QTest::newRow("last number is the largest") << "A:2147483647" << 2147483646;
        // Negative numbers are ignored, so 0 is free.
        QTest::newRow("below zero") << "A:-3 B:-2 C:1" << 0;
        QTest::newRow("full to the top") << "A:0 B:1" << 2;
    }
    void freeNumber() {
        QFETCH(QString, films);
        QFETCH(int, free);
        const TFilmList list = MakeFilms(films);
        const TDiskIndex index = BuildFrom(list);
        QCOMPARE(FreeDiskNumber(&index), free);
    }

    void nullIndexDoesNothing() {
        const TFilmList films = MakeFilms("A:3");
        QVERIFY(!FindDiskEntry(3, nullptr));
        QVERIFY(!NewDiskEntry(3, nullptr));
        AddFilmToDiskIndex(nullptr, films[0].get(), true);
        RemoveFilmFromDiskIndex(nullptr, films[0].get());
        BuildDiskIndex(nullptr);
        // On a null index the free number is -1, and none of the calls touches the film's disk.
        QCOMPARE(FreeDiskNumber(nullptr), -1);
        QVERIFY(!RenumberDisk(3, 4, nullptr));
        QCOMPARE(films[0]->Disks[0]->Number, 3);
    }

    void renumber_data() {
        QTest::addColumn<QString>("films");
        QTest::addColumn<int>("oldNumber");
        QTest::addColumn<int>("newNumber");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("rewritten");
        // Moving into a used number appends the moved films after the entry's existing ones, so 9
        // lists C first; A and B are marked for rewriting and C is not.
        QTest::newRow("into a used number") << "A:5 B:5,1 C:9" << 5 << 9 << true << "1:B 9:C,A,B"
                                            << "A B";
        QTest::newRow("into a free number")
            << "A:5 B:5,1 C:9" << 5 << 12 << true << "1:B 9:C 12:A,B"
            << "A B";
        QTest::newRow("to a lower number") << "A:5 B:3" << 5 << 1 << true << "1:A 3:B"
                                           << "A";
        QTest::newRow("same number") << "A:5 B:9" << 5 << 5 << false << "5:A 9:B"
                                     << "";
        QTest::newRow("unused old number") << "A:5" << 7 << 9 << false << "5:A"
                                           << "";
        // Renumbering to -1 removes the entry, and both of A's disks numbered 5 lose that number.
        QTest::newRow("number taken away") << "A:5,5,2 B:5" << 5 << -1 << true << "2:A"
                                           << "A B";
        // A film already listed under the target is not listed twice, and B, untouched, is not
        // marked for rewriting.
        QTest::newRow("film already under the target") << "A:5,9 B:9" << 5 << 9 << true << "9:A,B"
                                                       << "A";
    }
    void renumber() {
        QFETCH(QString, films);
        QFETCH(int, oldNumber);
        QFETCH(int, newNumber);
        QFETCH(bool, changed);
        QFETCH(QString, index);
        QFETCH(QString, rewritten);
        const TFilmList list = MakeFilms(films);
        TDiskIndex built = BuildFrom(list);
        QCOMPARE(RenumberDisk(oldNumber, newNumber, &built), changed);
        QCOMPARE(Describe(built), index);
        CheckInvariants(built, list);
        const QStringList dirty = rewritten.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const auto& film : list) {
            const bool expectDirty = dirty.contains(film->OriginalTitles.Get(0));
            QCOMPARE(film->RecordDirty, uint8_t(expectDirty ? 1 : 0));
            QCOMPARE(film->FixedDirty, uint8_t(expectDirty ? 0 : 255));
            // Stored records keep their offsets; the dirty flag makes the
            // next save write them whole.
            QCOMPARE(film->RecordOffset, 10);
            // After a real change, no disk keeps the old number.
            if (changed)
                for (const auto& disk : film->Disks)
                    QVERIFY(disk->Number != oldNumber);
        }
    }

    void sortHandlesAnyOrder_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("range");
        QTest::newRow("random") << 500 << 1000;
        // Only three distinct values among 500 entries, which stresses equal keys.
        QTest::newRow("many equal") << 500 << 3;
        QTest::newRow("two") << 2 << 2;
    }
    void sortHandlesAnyOrder() {
        QFETCH(int, count);
        QFETCH(int, range);
        // A fixed seed keeps every run's input the same; subtracting range / 2 also yields
        // negative numbers.
        QRandomGenerator random(42);
        TDiskIndex index;
        for (int i = 0; i < count; ++i)
            NewDiskEntry(int32_t(random.bounded(range)) - range / 2, &index);
        // The bounds are inclusive, so the last index is count - 1.
        SortDiskIndex(index, 0, count - 1);
        QVERIFY(std::is_sorted(index.begin(), index.end(),
                               [](const auto& a, const auto& b) { return a->Number < b->Number; }));
    }

    void sortPartOnly() {
        TDiskIndex index;
        for (int n : {9, 4, 3, 1, 0})
            NewDiskEntry(n, &index);
        SortDiskIndex(index, 1, 3);
        // The bounds are inclusive indices: positions 1 to 3 (4 3 1) are sorted to 1 3 4, while 9
        // and 0 stay in place.
        QCOMPARE(Describe(index), QStringLiteral("9: 1: 3: 4: 0:"));
        SortDiskIndex(index, 2, 2); // fewer than two entries: nothing
        QCOMPARE(Describe(index), QStringLiteral("9: 1: 3: 4: 0:"));
    }

    void sortLargeDescendingIndex() {
        TDiskIndex index;
        // 200,000 entries in strictly descending order, the reverse of the order the sort
        // produces.
        for (int n = 200'000; n > 0; --n)
            NewDiskEntry(n, &index);
        SortDiskIndex(index, 0, int(index.size()) - 1);
        QCOMPARE(index.front()->Number, 1);
        QCOMPARE(index.back()->Number, 200'000);
    }
};

QTEST_GUILESS_MAIN(TestDiskIndex)
#include "tst_diskindex.moc"
