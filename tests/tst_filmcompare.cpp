// The core of the comparison and the transfer mode: matching titles of two
// bases (against the pairwise turns as a reference), copying films into a
// base with its disk-number index, partner links and a new partner's
// take-over; and the time calculator's buttons and keys.
#include "base/Config.h"
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/GenresWork.h"
#include "base/PartnerLinks.h"
#include "base/TimeCalcKeys.h"
#include "base/ViewModesCfg.h"
#include "base/Win1251.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A film with the given original and second titles and disk numbers.
std::unique_ptr<TFilmType> Film(const QStringList& original, const QStringList& second = {},
                                const std::vector<int32_t>& disks = {}) {
    auto film = NewFilm();
    for (const QString& t : original)
        film->OriginalTitles.Add(t);
    for (const QString& t : second)
        film->TranslatedTitles.Add(t);
    // Disks[0] is written without a push for i == 0, so this relies on NewFilm giving one disk
    // already; each further number appends a fresh TDiskInfo. An empty disks vector leaves that
    // first disk as NewFilm made it.
    for (size_t i = 0; i < disks.size(); ++i) {
        if (i > 0)
            film->Disks.push_back(std::make_unique<TDiskInfo>());
        film->Disks[i]->Number = disks[i];
    }
    return film;
}

// Each film gets titles of one kind only: with second set the titles go to TranslatedTitles and
// the original list stays empty. This is how the comparison rows fill the kind being compared.
TFilmList List(const QList<QStringList>& titles, bool second = false) {
    TFilmList films;
    for (const QStringList& t : titles)
        films.push_back(second ? Film({}, t) : Film(t));
    return films;
}

// Reduces each result film to its first title of the compared kind, so results compare as plain
// string lists. Get(0) relies on every listed film having at least one title of that kind.
QStringList FirstTitles(const std::vector<const TFilmType*>& films, bool second = false) {
    QStringList out;
    for (const TFilmType* f : films)
        out << (second ? f->TranslatedTitles : f->OriginalTitles).Get(0);
    return out;
}

// The comparison as its pairwise turns define it: A[i] against every B[j]
// with j >= i, B[j] against every A[i] with i > j; every matching pair marks
// both films. Titles trimmed of characters up to a blank and upper-cased.
QString Normal(const QString& t) {
    // Characters with codes up to 0x20 are cut from both ends, so tabs, CR and LF go like blanks
    // while inner blanks stay. Example: "\tЁлки\r\n" keeps "Ёлки" before upper-casing, and the
    // test expects that to equal the form of "ёлки".
    int first = 0;
    int last = int(t.size());
    // Both loops stop at the other end, so an all-blank title becomes an empty string, and two
    // such titles then match.
    while (first < last && t[first].unicode() <= 0x20)
        ++first;
    while (last > first && t[last - 1].unicode() <= 0x20)
        --last;
    return Win1251::UpCase(t.mid(first, last - first));
}

// Films match when any title of one, normalised, equals any title of the other. A film with no
// title of the kind matches nothing, because the loops never run.
bool Match(const TFilmType& x, const TFilmType& y, bool second) {
    const TStrList& tx = second ? x.TranslatedTitles : x.OriginalTitles;
    const TStrList& ty = second ? y.TranslatedTitles : y.OriginalTitles;
    for (int i = 0; i < tx.Count(); ++i)
        for (int j = 0; j < ty.Count(); ++j)
            if (Normal(tx.Get(i)) == Normal(ty.Get(j)))
                return true;
    return false;
}

// In turn t, A[t] is checked against B[t..] and then B[t] against A[t+1..], so every (i, j) pair
// is visited exactly once over all turns. For |A| = 1 and |B| = 5, turn 0 checks A[0] against all
// five B films; turns 1 to 4 skip the first loop since t >= |A|, and the second loop starts at i =
// t + 1 past A's end.
TCompareResult PairwiseReference(const TFilmList& a, const TFilmList& b, bool second) {
    std::vector<bool> foundA(a.size()), foundB(b.size());
    // Taking the longer size gives the longer list's tail its turns; each inner loop is guarded by
    // its own size check.
    const size_t turns = std::max(a.size(), b.size());
    for (size_t t = 0; t < turns; ++t) {
        if (t < a.size())
            for (size_t j = t; j < b.size(); ++j)
                if (Match(*a[t], *b[j], second))
                    foundA[t] = foundB[j] = true;
        if (t < b.size())
            for (size_t i = t + 1; i < a.size(); ++i)
                if (Match(*b[t], *a[i], second))
                    foundA[i] = foundB[t] = true;
    }
    // Results keep input order and hold raw pointers into a and b, which must outlive the result.
    TCompareResult r;
    for (size_t i = 0; i < a.size(); ++i)
        if (!foundA[i])
            r.MissingInB.push_back(a[i].get());
    for (size_t j = 0; j < b.size(); ++j)
        if (!foundB[j])
            r.MissingInA.push_back(b[j].get());
    return r;
}

// Flattens the index into (number, films) pairs in its iteration order, so indexes and
// expectations compare with QCOMPARE, film order included.
std::vector<std::pair<int32_t, std::vector<const TFilmType*>>> Entries(const TDiskIndex& index) {
    std::vector<std::pair<int32_t, std::vector<const TFilmType*>>> out;
    for (const auto& e : index)
        out.emplace_back(e->Number,
                         std::vector<const TFilmType*>(e->Films.begin(), e->Films.end()));
    return out;
}

} // namespace

class TestFilmCompare : public QObject {
    Q_OBJECT

private slots:
    void comparison_data() {
        QTest::addColumn<QList<QStringList>>("a");
        QTest::addColumn<QList<QStringList>>("b");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QStringList>("missingInB");
        QTest::addColumn<QStringList>("missingInA");
        using L = QList<QStringList>;
        // " matrix " normalises to the same form as "Matrix", so only the two unmatched films
        // remain, one on each side.
        QTest::newRow("blanks and case") << L{{"Matrix"}, {"Alien"}} << L{{" matrix "}, {"Heat"}}
                                         << false << QStringList{"Alien"} << QStringList{"Heat"};
        QTest::newRow("second titles") << L{{"Сталкер"}, {"Солярис"}} << L{{"СТАЛКЕР"}, {"Зеркало"}}
                                       << true << QStringList{"Солярис"} << QStringList{"Зеркало"};
        // Both X films of A match the single B film, so matching is not one-to-one and nothing is
        // missing on either side.
        QTest::newRow("two of A, one of B")
            << L{{"X"}, {"X"}} << L{{"x"}} << false << QStringList{} << QStringList{};
        // Only "e" matches "E"; the other four B films are listed in B's order.
        QTest::newRow("1 against 5") << L{{"E"}} << L{{"A"}, {"B"}, {"C"}, {"D"}, {"e"}} << false
                                     << QStringList{} << QStringList{"A", "B", "C", "D"};
        // "TWO" matches "Two" even though neither film's first title matches.
        QTest::newRow("any title of either")
            << L{{"One", "Two"}} << L{{"three", "TWO"}} << false << QStringList{} << QStringList{};
        QTest::newRow("control characters trimmed")
            << L{{"\tЁлки\r\n"}} << L{{"ёлки"}} << false << QStringList{} << QStringList{};
        // Only outer characters are trimmed, so "Die Hard" and "DieHard" differ and each list
        // keeps its film.
        QTest::newRow("inner blanks count") << L{{"Die Hard"}} << L{{"DieHard"}} << false
                                            << QStringList{"Die Hard"} << QStringList{"DieHard"};
        // Upper-casing is expected to cover Ukrainian letters, so "їжак" and "ЇЖАК" normalise
        // alike.
        QTest::newRow("Ukrainian letters")
            << L{{"їжак"}} << L{{"ЇЖАК"}} << false << QStringList{} << QStringList{};
    }

    void comparison() {
        QFETCH(QList<QStringList>, a);
        QFETCH(QList<QStringList>, b);
        QFETCH(bool, second);
        QFETCH(QStringList, missingInB);
        QFETCH(QStringList, missingInA);
        // The same flag picks which title list List fills and which titles CompareFilmLists reads,
        // so the films always carry titles of the compared kind.
        const TFilmList la = List(a, second);
        const TFilmList lb = List(b, second);
        const TCompareResult r = CompareFilmLists(la, lb, second);
        // Called without a progress callback, the comparison never reports a stop.
        QVERIFY(!r.Stopped);
        QCOMPARE(FirstTitles(r.MissingInB, second), missingInB);
        QCOMPARE(FirstTitles(r.MissingInA, second), missingInA);
    }

    // Films without titles of the compared kind look missing on both sides, even when their titles
    // of the other kind are equal.
    void filmsWithoutTitlesOfTheKindMatchNothing() {
        TFilmList a;
        a.push_back(Film({"Matrix"}, {}));
        TFilmList b;
        b.push_back(Film({"Matrix"}, {}));
        // By second titles neither has any: both land in their results.
        const TCompareResult r = CompareFilmLists(a, b, true);
        QCOMPARE(r.MissingInB.size(), size_t(1));
        QCOMPARE(r.MissingInA.size(), size_t(1));
        // By original titles the same pair matches, so nothing is missing in B.
        QCOMPARE(CompareFilmLists(a, b, false).MissingInB.size(), size_t(0));
    }

    // Randomised cross-check: CompareFilmLists must give the same films in the same order as
    // PairwiseReference. Any faster pass inside it has to keep both the results and their
    // ordering.
    void hashPassFindsWhatThePairwiseTurnsFind() {
        // Small alphabets make many equal titles, blanks and case variants.
        QRandomGenerator random(20041);
        // The blank and the tab exercise trimming, and the paired cases exercise upper-casing.
        const QString letters = QStringLiteral("abAB яЯ\t");
        auto title = [&] {
            QString t;
            // Titles have 0 to 3 characters, so empty and all-blank titles occur and match each
            // other after trimming.
            const int n = int(random.bounded(4));
            for (int i = 0; i < n; ++i)
                t += letters[int(random.bounded(letters.size()))];
            return t;
        };
        for (int round = 0; round < 200; ++round) {
            TFilmList a, b;
            for (TFilmList* list : {&a, &b}) {
                // Each list holds 0 to 8 films, so empty lists are covered too.
                const int films = int(random.bounded(9));
                for (int f = 0; f < films; ++f) {
                    QStringList o, s;
                    for (int t = int(random.bounded(3)); t > 0; --t)
                        o << title();
                    for (int t = int(random.bounded(3)); t > 0; --t)
                        s << title();
                    list->push_back(Film(o, s));
                }
            }
            for (bool second : {false, true}) {
                const TCompareResult got = CompareFilmLists(a, b, second);
                const TCompareResult want = PairwiseReference(a, b, second);
                QCOMPARE(got.MissingInB, want.MissingInB);
                QCOMPARE(got.MissingInA, want.MissingInA);
            }
        }
    }

    void progressCanStopTheComparison() {
        TFilmList a, b;
        // Titles 0..2999 against 1500..4499 overlap on 1500..2999, leaving 1500 films missing on
        // each side.
        for (int i = 0; i < 3000; ++i) {
            a.push_back(Film({QString::number(i)}));
            b.push_back(Film({QString::number(i + 1500)}));
        }
        std::vector<int> seen;
        TCompareResult r = CompareFilmLists(a, b, false, [&](int done) {
            seen.push_back(done);
            return true;
        });
        QVERIFY(!r.Stopped);
        // The last count reported is 6000, the sum of both list sizes, and counts never go down;
        // returning true lets the run go on.
        QCOMPARE(seen.back(), 6000);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(r.MissingInB.size(), size_t(1500));
        // A callback returning false stops the run: Stopped is set and both result lists come back
        // empty rather than partly filled.
        r = CompareFilmLists(a, b, false, [](int) { return false; });
        QVERIFY(r.Stopped);
        QVERIFY(r.MissingInB.empty() && r.MissingInA.empty());
    }

    void copiesAreNewRecordsInTheDiskIndex() {
        TFilmClass source(QString(), false, QStringLiteral("A"));
        TFilmClass target(QString(), false, QStringLiteral("B"));
        // The source films have disks {5, 7}, {5, 5} and {-1}, covering a shared number, a number
        // repeated within one film, and a disk without a number.
        source.Films.push_back(Film({"One"}, {"Один"}, {5, 7}));
        source.Films.push_back(Film({"Two"}, {"Два"}, {5, 5}));
        source.Films.push_back(Film({"Three"}, {"Три"}, {-1}));
        // The recycled status and record offsets are set so the test can show they are not carried
        // into the copy.
        TFilmType& recycled = *source.Films[1];
        recycled.Status = FilmStatusRecycled;
        recycled.RecordOffset = 100;
        recycled.RecordEnd = 200;
        target.Films.push_back(Film({"Old"}, {}, {7}));
        target.Films.push_back(Film({"Older"}, {}, {9}));
        // With LastFilmId at 4, the three copies must get ids 5, 6 and 7.
        target.LastFilmId = 4;
        for (auto& film : target.Films)
            AddFilmToDiskIndex(&target.DiskIndex, film.get(), true);

        QStringList failures;
        std::vector<int> steps;
        const std::vector<const TFilmType*> chosen = {source.Films[0].get(), source.Films[1].get(),
                                                      source.Films[2].get()};
        const auto copies = AppendFilmCopies(target, source, chosen, failures,
                                             [&](int done) { steps.push_back(done); });
        QVERIFY(failures.isEmpty());
        QCOMPARE(steps, (std::vector<int>{1, 2, 3}));
        QCOMPARE(copies.size(), size_t(3));
        QCOMPARE(target.Films.size(), size_t(5));
        QCOMPARE(target.LastFilmId, 7);
        // Copies are appended after the two target films in the chosen order, with fresh ids, no
        // file record (offsets -1) and normal status, even the recycled one.
        for (size_t i = 0; i < copies.size(); ++i) {
            QCOMPARE(copies[i], target.Films[2 + i].get());
            QCOMPARE(copies[i]->FilmId, int32_t(5 + i));
            QCOMPARE(copies[i]->RecordOffset, -1);
            QCOMPARE(copies[i]->RecordEnd, -1);
            QCOMPARE(copies[i]->Status, uint8_t(FilmStatusNormal));
        }
        QCOMPARE(copies[1]->TranslatedTitles.Get(0), QStringLiteral("Два"));
        // Numbers 5 (two films, each once), 7 (old then new) and 9.
        const auto entries = Entries(target.DiskIndex);
        // Two's two disks numbered 5 list it only once, and Three's -1 gets no entry, so only 5, 7
        // and 9 remain.
        QCOMPARE(entries.size(), size_t(3));
        QCOMPARE(entries[0].first, 5);
        QCOMPARE(entries[0].second, (std::vector<const TFilmType*>{copies[0], copies[1]}));
        QCOMPARE(entries[1].first, 7);
        QCOMPARE(entries[1].second,
                 (std::vector<const TFilmType*>{target.Films[0].get(), copies[0]}));
        QCOMPARE(entries[2].first, 9);
    }

    // Adding a batch with AddFilmsToDiskIndex must give the same numbers, film lists and film
    // order as adding the same films one by one onto the same starting index.
    void bulkIndexEqualsOneByOne() {
        QRandomGenerator random(77);
        for (int round = 0; round < 50; ++round) {
            TFilmList old, added;
            // The first 15 films build the starting index; the other 15 are added by batch in one
            // index and singly in the other.
            for (int i = 0; i < 30; ++i) {
                std::vector<int32_t> disks;
                // Each film gets 1 to 3 disks numbered -1..39, so repeats within a film, repeats
                // across films and unnumbered disks all occur.
                for (int d = int(random.bounded(1, 4)); d > 0; --d)
                    disks.push_back(int32_t(random.bounded(-1, 40)));
                (i < 15 ? old : added).push_back(Film({"t"}, {}, disks));
            }
            TDiskIndex bulk, single;
            for (auto& f : old) {
                AddFilmToDiskIndex(&bulk, f.get(), true);
                AddFilmToDiskIndex(&single, f.get(), true);
            }
            std::vector<TFilmType*> films;
            for (auto& f : added) {
                films.push_back(f.get());
                AddFilmToDiskIndex(&single, f.get(), true);
            }
            AddFilmsToDiskIndex(&bulk, films);
            QCOMPARE(Entries(bulk), Entries(single));
        }
    }

    // A description that can't be read doesn't stop the copy. The copy is made without it, and one
    // failure line starting with the film's translated title and ": " is collected.
    void unreadableDescriptionGivesCopyWithoutIt() {
        QTemporaryDir dir;
        const QString file = dir.filePath("short.mvk");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file holds 64 zero bytes, so a description at offset 1000 of size 500 lies past
            // its end.
            f.write(QByteArray(64, '\0'));
        }
        TFilmClass source(QString(), false, QStringLiteral("A"));
        source.FileName = file;
        source.Films.push_back(Film({"Lost"}, {"Потерянный"}));
        source.Films[0]->DescriptionOffset = 1000;
        source.Films[0]->DescriptionSize = 500;
        TFilmClass target(QString(), false, QStringLiteral("B"));
        QStringList failures;
        const auto copies = AppendFilmCopies(target, source, {source.Films[0].get()}, failures);
        QCOMPARE(copies.size(), size_t(1));
        QCOMPARE(copies[0]->DescriptionSize, 0);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures[0].startsWith(QStringLiteral("Потерянный: ")));
        // The failure text shown to the user includes each collected line.
        QVERIFY(CopyFailuresText(failures).contains(failures[0]));
    }

    // A base made only of copies, saved for the first time, must write each copy as a new record.
    // Reading the file back must show the title, normal status and disk 3 in the rebuilt index.
    void resultBaseSavedFirstTimeWritesNewRecords() {
        QTemporaryDir dir;
        TFilmClass source(QString(), false, QStringLiteral("A"));
        source.Films.push_back(Film({"Alien"}, {"Чужой"}, {3}));
        // The source's record offsets and recycled status must not reach the saved copy.
        source.Films[0]->RecordOffset = 40;
        source.Films[0]->RecordEnd = 90;
        source.Films[0]->Status = FilmStatusRecycled;
        TFilmClass result(QString(), false, CompareResultCaption1("A", "B"));
        SetDefaultSettings(result);
        QStringList failures;
        AppendFilmCopies(result, source, {source.Films[0].get()}, failures);
        const QString file = dir.filePath("r.mvk");
        QVERIFY(result.SaveBase(file));
        TFilmClass reread(file, true, file);
        QCOMPARE(reread.Films.size(), size_t(1));
        QCOMPARE(reread.Films[0]->TranslatedTitles.Get(0), QStringLiteral("Чужой"));
        QCOMPARE(reread.Films[0]->Status, uint8_t(FilmStatusNormal));
        QVERIFY(FindDiskEntry(3, &reread.DiskIndex));
    }

    void resultCaptions() {
        QCOMPARE(CompareResultCaption1("A", "B"),
                 QStringLiteral("Сравнение. В B нет фильмов из A"));
        QCOMPARE(CompareResultCaption2("A", "B"),
                 QStringLiteral("Сравнение. В A нет фильмов из базы B"));
    }

    // ------------------------------------------------------------ links

    void linksArePairs() {
        // A base may receive from a sender other than itself; SendTo and SendFrom hold the two
        // ends of one pair.
        TFilmClass s(QString(), false, "S"), p(QString(), false, "P"), q(QString(), false, "Q");
        QVERIFY(MayReceive(p, s));
        QVERIFY(!MayReceive(s, s));
        LinkPartners(s, p);
        QCOMPARE(s.SendTo, &p);
        QCOMPARE(p.SendFrom, &s);
        QVERIFY(!MayReceive(p, q)); // P receives already
        QVERIFY(MayReceive(s, q));
        // P sends on to Q: a chain of two pairs.
        LinkPartners(p, q);
        QVERIFY(InTransferLink(s) && InTransferLink(p) && InTransferLink(q));
        // Ending the mode from P ends its sending pair only.
        QCOMPARE(EndTransferLink(p), &q);
        QCOMPARE(p.SendFrom, &s);
        QCOMPARE(s.SendTo, &p);
        QVERIFY(!p.SendTo && !q.SendFrom);
        // Once P sends no more, ending from P ends its receiving pair.
        QCOMPARE(EndTransferLink(p), &s);
        QVERIFY(!s.SendTo && !p.SendFrom);
        // With no pair left, it returns nullptr.
        QCOMPARE(EndTransferLink(p), nullptr);
    }

    void endingFromEitherSide_data() {
        QTest::addColumn<bool>("fromSender");
        QTest::newRow("sender") << true;
        QTest::newRow("receiver") << false;
    }

    void endingFromEitherSide() {
        QFETCH(bool, fromSender);
        TFilmClass s(QString(), false, "S"), p(QString(), false, "P");
        LinkPartners(s, p);
        // Ending a single pair from either end clears all four pointers and returns the other
        // base.
        QCOMPARE(EndTransferLink(fromSender ? s : p), fromSender ? &p : &s);
        QVERIFY(!s.SendTo && !s.SendFrom && !p.SendTo && !p.SendFrom);
        QVERIFY(!InTransferLink(s) && !InTransferLink(p));
    }

    void aClosingBaseFreesOnlyItsOwnPairs() {
        TFilmClass s(QString(), false, "S"), q(QString(), false, "Q"), r(QString(), false, "R");
        auto p = std::make_unique<TFilmClass>(QString(), false, "P");
        LinkPartners(s, *p);
        LinkPartners(*p, q);
        LinkPartners(q, r);
        // The partners come back receiver first, then sender, and only the pointers into P are
        // cleared.
        const std::vector<TFilmClass*> partners = BreakPartnerLinks(*p);
        QCOMPARE(partners, (std::vector<TFilmClass*>{&q, &s}));
        QVERIFY(!s.SendTo && !q.SendFrom);
        // Q's own pair with R stays.
        QCOMPARE(q.SendTo, &r);
        QCOMPARE(r.SendFrom, &q);
        // A base freed without the command does the same.
        auto gone = std::make_unique<TFilmClass>(QString(), false, "G");
        LinkPartners(*gone, s);
        LinkPartners(r, *gone);
        // Destroying G, which sends to S and receives from R, must clear S.SendFrom and R.SendTo,
        // so the destructor unlinks just as BreakPartnerLinks does.
        gone.reset();
        QVERIFY(!s.SendFrom && !r.SendTo);
        QCOMPARE(q.SendTo, &r);
    }

    void transferCaptions() {
        TFilmClass b(QString(), false, QStringLiteral("Новая база"));
        // Without a file name both captions use the base's name; once a file is set, "to" shows
        // only the file name and "from" the full path.
        QCOMPARE(TransferToCaption(b), QStringLiteral("Передача в Новая база"));
        QCOMPARE(TransferFromCaption(b), QStringLiteral("Передача из Новая база"));
        b.FileName = QStringLiteral("/home/u/films/Дом.mvk");
        QCOMPARE(TransferToCaption(b), QStringLiteral("Передача в Дом.mvk"));
        QCOMPARE(TransferFromCaption(b), QStringLiteral("Передача из /home/u/films/Дом.mvk"));
    }

    void takeOver_data() {
        QTest::addColumn<int>("senderItem");
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("partnerItem");
        // A saved-mask item keeps its index in the partner. An item past the masks, a search entry
        // and no selection all fall back to item 0.
        QTest::newRow("a saved filter") << 2 << false << 2;
        QTest::newRow("the first") << 0 << false << 0;
        QTest::newRow("all films (past the masks)") << 3 << false << 0;
        QTest::newRow("the search entry") << 1 << true << 0;
        QTest::newRow("none") << -1 << false << 0;
    }

    void takeOver() {
        QFETCH(int, senderItem);
        QFETCH(bool, search);
        QFETCH(int, partnerItem);
        TFilmClass s(QString(), false, "S");
        SetDefaultSettings(s);
        s.Genres = QStringList{"Боевик", "драма"};
        s.Boxes = QStringList{"Полка", "Коробка"};
        s.SearchMasks = TSearchMasks{{"Все", "Новые", "Мои"}, {"", "new=1", "mark=1"}};
        // There are four items for three masks; the fourth points at mask 0 but has no counterpart
        // among the partner's rebuilt items.
        s.ViewState.FilterItems = {{"Все", 0, std::nullopt},
                                   {"Новые", 1, std::nullopt},
                                   {"Мои", 2, std::nullopt},
                                   {"Все фильмы", 0, std::nullopt}};
        if (search) {
            TSearchSave save;
            save.Text = QStringLiteral("year=1999");
            // The index is only valid because the one search row uses item 1.
            s.ViewState.FilterItems[size_t(senderItem)].Search = save;
        }
        s.ViewState.FilterIndex = senderItem;
        // The sender's view modes are changed so that taking them over would show.
        s.ViewModes[0].PixelLen = 999;

        TFilmClass p(QString(), false, "P");
        SetDefaultSettings(p);
        // The expected modes are the partner's own after DefaultViewModes, so the sender's 999
        // must not be taken over.
        TViewModes defaults = p.ViewModes;
        DefaultViewModes(defaults);
        TakeOverFromSender(p, s);
        QVERIFY(p.ViewModes == defaults);
        QCOMPARE(p.Genres, s.Genres);
        QCOMPARE(p.Boxes, s.Boxes);
        QCOMPARE(p.SearchMasks, s.SearchMasks);
        // The partner gets one filter item per search mask, named after it and pointing at it,
        // with no saved search.
        QCOMPARE(p.ViewState.FilterItems.size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(p.ViewState.FilterItems[size_t(i)].Text, s.SearchMasks.Names[i]);
            QCOMPARE(p.ViewState.FilterItems[size_t(i)].MaskIndex, i);
            QVERIFY(!p.ViewState.FilterItems[size_t(i)].Search);
        }
        QCOMPARE(p.ViewState.FilterIndex, partnerItem);
        // Under the first item (every film) the copied films show.
        if (partnerItem == 0)
            QVERIFY(p.MatchesFilter(*Film({"x"})));
    }

    // --------------------------------------------------- time calculator

    void calculatorSequences_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("shown");
        // Buttons: digits, ":", "+", "-", "=", "C" and "<" for backspace; the
        // field after each "=".
        QTest::newRow("add") << "1:30+45=+15=" << QStringList{"0:2:15", "0:2:30"};
        QTest::newRow("subtract") << "10-4=+1=" << QStringList{"0:0:06", "0:0:07"};
        QTest::newRow("hours") << "1:00:00+59:59=" << QStringList{"1:59:59"};
        // A result below zero gets a leading minus: 5 s minus 60 s shows as -0:0:55.
        QTest::newRow("below zero") << "5-1:00=" << QStringList{"-0:0:55"};
        // C drops the 9 and the pending "+", so "=" shows just the 1.
        QTest::newRow("clear") << "9+C1=" << QStringList{"0:0:01"};
        // Backspace removes the 2, leaving 1 + 3 = 4.
        QTest::newRow("backspace") << "12<+3=" << QStringList{"0:0:04"};
        // A second "+" applies the pending one first: 1 + 2 = 3, then 3 + 3 = 6.
        QTest::newRow("chain without =") << "1+2+3=" << QStringList{"0:0:06"};
        // A field with no valid time leaves everything as it was.
        QTest::newRow("invalid field") << "7+9999999999=" << QStringList{"9999999999"};
    }

    void calculatorSequences() {
        QFETCH(QString, input);
        QFETCH(QStringList, shown);
        TTimeCalcState state;
        QString text;
        QStringList got;
        for (QChar c : input) {
            // Operators go in as codes, 1 for plus and 2 for minus; only the field after each "="
            // is collected.
            if (c.isDigit())
                TimeCalcDigit(state, text, c.digitValue());
            else if (c == u':')
                TimeCalcColon(text);
            else if (c == u'+' || c == u'-')
                TimeCalcOperator(state, text, c == u'+' ? 1 : 2);
            else if (c == u'C')
                TimeCalcClear(state, text);
            else if (c == u'<')
                TimeCalcBackspace(text);
            else if (c == u'=') {
                TimeCalcEquals(state, text);
                got << text;
            }
        }
        QCOMPARE(got, shown);
    }

    void calculatorKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed"); // what the field takes, in order
        QTest::addColumn<QString>("field"); // the field at the end
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("load");
        // Keys other than digits, the colon letter, operators and the listed command letters are
        // swallowed.
        QTest::newRow("letters dropped") << "aZ!ыQ"
                                         << ""
                                         << "" << false << false;
        // Ж in either case is passed on as ':'. The field stays empty because this loop never
        // appends what is passed.
        QTest::newRow("Ж types a colon") << "1ж3Ж"
                                         << "1:3:"
                                         << "" << false << false;
        // The Russian С clears, which also resets the accumulator seeded with 99 below.
        QTest::newRow("Russian С clears") << "С"
                                          << ""
                                          << "" << false << false;
        QTest::newRow("Latin o loads") << "o"
                                       << ""
                                       << "" << false << true;
        QTest::newRow("Russian Щ loads") << "щ"
                                         << ""
                                         << "" << false << true;
        // With EnterCloses on, both Esc (27) and Enter (13) ask to close.
        QTest::newRow("Esc closes") << QString(QChar(27)) << ""
                                    << "" << true << false;
        QTest::newRow("Enter closes") << QString(QChar(13)) << ""
                                      << "" << true << false;
        // Backspace (8) is passed through unchanged for the field itself to handle.
        QTest::newRow("backspace passes")
            << QString(QChar(8)) << QString(QChar(8)) << "" << false << false;
    }

    void calculatorKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, close);
        QFETCH(bool, load);
        TTimeCalcState state;
        state.EnterCloses = true;
        // The accumulator is seeded so the clear row can prove it drops to 0.
        state.Calc.Accumulator = 99;
        QString text;
        QString passed;
        bool closed = false, loaded = false;
        for (QChar key : keys) {
            const TTimeCalcKey r = TimeCalcKey(state, text, key);
            if (r.Pass)
                passed += r.Key;
            closed |= r.Close;
            loaded |= r.LoadFile;
        }
        QCOMPARE(passed, typed);
        QCOMPARE(text, field);
        QCOMPARE(closed, close);
        QCOMPARE(loaded, load);
        if (keys == QStringLiteral("С"))
            QCOMPARE(state.Calc.Accumulator, int64_t(0));
    }

    void typedOperatorsWorkAsButtons() {
        TTimeCalcState state;
        QString text = "1:30";
        // A typed '+' is consumed, not passed, and leaves "1:30" in the field until the next
        // digit.
        QVERIFY(!TimeCalcKey(state, text, u'+').Pass);
        QCOMPARE(text, QStringLiteral("1:30"));
        // The first digit after an operator starts a new value.
        QVERIFY(TimeCalcKey(state, text, u'4').Pass);
        // The field is emptied for the new value, and the test types "45" itself because passed
        // keys are not appended here.
        QCOMPARE(text, QString());
        text = "45";
        TimeCalcKey(state, text, u'=');
        QCOMPARE(text, QStringLiteral("0:2:15"));
        // With the Enter-closes switch off, Enter is a step.
        state.EnterCloses = false;
        TimeCalcKey(state, text, u'-');
        text = "15";
        // With EnterCloses off, Enter works as "=": 2:15 minus 15 s gives 0:2:00, and no close is
        // asked for.
        QVERIFY(!TimeCalcKey(state, text, QChar(13)).Close);
        QCOMPARE(text, QStringLiteral("0:2:00"));
    }

    void fieldFilter() {
        // Only ':' and ASCII digits survive: "1a:2=3 -x" keeps "1:23", and Arabic-Indic digits are
        // dropped as well.
        QCOMPARE(TimeFieldFilter("1a:2=3 -x"), QStringLiteral("1:23"));
        QCOMPARE(TimeFieldFilter("١٢"), QString()); // other digits go too
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFilmCompare)
#include "tst_filmcompare.moc"
