// Running out of memory at every allocation, in turn, of the steps that put
// films into a base's list: a transfer to the partner, the films of an import
// shown after it was cut short, the filter pass. After each failure every
// base shows the films it holds, a base whose films changed is marked
// modified, and the busy state and the progress bar are off. The same for
// what a failed step leaves to its guard (the disk index of films that
// joined), for the purge of the recycle bin, for a disk given another number
// and for the list sorted by another column. The steps are driven directly
// (no event loop, no timer), so the n-th allocation is the same one on every
// run.
#include "alloc_fail_kit.h"
#include "basefile_kit.h"
#include "list_kit.h"

#include "base/BaseInfo.h"
#include "base/DiskIndex.h"
#include "base/FilmActions.h"
#include "base/FilmClass.h"
#include "base/FilmStore.h"
#include "base/FilmTexts.h"
#include "base/JoinedFilms.h"

#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

namespace {

// Also keeps the busy state. Each change of the busy state and the progress
// bar takes memory, as in the main window.
class TStateHost : public TRecordingHost {
public:
    bool Busy = false;
    QStringList Calls;
    void SetBusy(bool busy) override {
        Calls << QStringLiteral("busy %1").arg(busy);
        Busy = busy;
    }
    void SetProgressVisible(bool visible) override {
        Calls << QStringLiteral("progress %1").arg(visible);
        TRecordingHost::SetProgressVisible(visible);
    }
    void SetProgressMax(int max) override {
        Calls << QStringLiteral("max %1").arg(max);
        TRecordingHost::SetProgressMax(max);
    }
    // Qt's lists take their memory from malloc, which the failure kit does
    // not count: each move of the bar takes memory of the program's own.
    std::vector<int> Positions;
    void SetProgressPosition(int position) override {
        Positions.reserve(Positions.size() + 1);
        Positions.push_back(position);
    }
};

// What is wrong with the base's disk index, empty when nothing is: it is
// sorted with no empty entry, lists a film once in an entry and only under a
// number of its disks, lists every film of Listed under each of its numbers,
// and points at no film the base does not hold.
QString IndexFaults(const TFilmClass& base, const std::vector<TFilmType*>& listed) {
    QStringList faults;
    std::set<const TFilmType*> held;
    for (const auto& film : base.Films)
        held.insert(film.get());
    std::set<std::pair<int32_t, const TFilmType*>> found;
    for (size_t i = 0; i < base.DiskIndex.size(); ++i) {
        const TDiskIndexEntry& entry = *base.DiskIndex[i];
        if (i > 0 && base.DiskIndex[i - 1]->Number >= entry.Number)
            faults << QStringLiteral("entry %1 out of order").arg(entry.Number);
        if (entry.Films.empty())
            faults << QStringLiteral("entry %1 empty").arg(entry.Number);
        for (const TFilmType* film : entry.Films) {
            if (!held.count(film)) {
                faults << QStringLiteral("entry %1 points at a film not held").arg(entry.Number);
                continue;
            }
            if (!found.insert({entry.Number, film}).second)
                faults << QStringLiteral("%1 twice under %2")
                              .arg(film->TranslatedTitles.Get(0))
                              .arg(entry.Number);
            bool numbered = false;
            for (const auto& disk : film->Disks)
                numbered = numbered || disk->Number == entry.Number;
            if (!numbered)
                faults << QStringLiteral("%1 under %2, no disk of it has that number")
                              .arg(film->TranslatedTitles.Get(0))
                              .arg(entry.Number);
        }
    }
    for (const TFilmType* film : listed)
        for (const auto& disk : film->Disks)
            if (disk->Number != -1 && !found.count({disk->Number, film}))
                faults << QStringLiteral("%1 missing under %2")
                              .arg(film->TranslatedTitles.Get(0))
                              .arg(disk->Number);
    return faults.join(QStringLiteral("; "));
}

// A step of a join that gave up for a reason of its own.
struct TStepGaveUp {};

// A sender and its partner, each of Count films shown by title.
struct TPair {
    TStateHost Host;
    TScriptedPrompts Prompts;
    std::unique_ptr<TFilmClass> Sender;
    std::unique_ptr<TFilmClass> Partner;

    TPair(int senderFilms, int partnerFilms) {
        Sender = MakeBase(QStringLiteral("А"), senderFilms);
        Partner = MakeBase(QStringLiteral("Б"), partnerFilms);
        Sender->SendTo = Partner.get();
        Partner->SendFrom = Sender.get();
    }
    ~TPair() {
        Sender->SendTo = nullptr;
        Partner->SendFrom = nullptr;
    }
    std::unique_ptr<TFilmClass> MakeBase(const QString& prefix, int count) {
        auto base = std::make_unique<TFilmClass>(QString(), false, prefix, &Host, &Prompts);
        for (int i = 0; i < count; ++i)
            AddFilm(*base, MakeFilm(prefix + QString::number(i)));
        ShowAllFilms(*base);
        base->SetModified(false);
        return base;
    }
};

// What is wrong with the bases after a failure, empty when nothing is.
QString Unsound(const TPair& pair, size_t senderFilms, size_t partnerFilms) {
    QStringList faults;
    for (const TFilmClass* base : {pair.Sender.get(), pair.Partner.get()}) {
        if (base->Tree->NodeCount() != int(base->Films.size()))
            faults << QStringLiteral("%1: %2 films, %3 shown")
                          .arg(base->Caption)
                          .arg(base->Films.size())
                          .arg(base->Tree->NodeCount());
        if (base->Tree->ShownCount != base->Tree->NodeCount())
            faults << QStringLiteral("%1: counted %2 shown, %3 are")
                          .arg(base->Caption)
                          .arg(base->Tree->ShownCount)
                          .arg(base->Tree->NodeCount());
        for (int row = 0; row < base->Tree->NodeCount(); ++row)
            if (base->Tree->Model().RowOf(base->Tree->FilmAt(row)) != row) {
                faults << QStringLiteral("%1: row %2 not found").arg(base->Caption).arg(row);
                break;
            }
    }
    if (pair.Sender->Films.size() != senderFilms || pair.Sender->GetModified())
        faults << QStringLiteral("the sender changed");
    if (pair.Partner->Films.size() != partnerFilms && !pair.Partner->GetModified())
        faults << QStringLiteral("the partner got films and is not modified");
    if (pair.Host.Busy)
        faults << QStringLiteral("busy");
    if (pair.Host.ProgressVisible)
        faults << QStringLiteral("progress bar shown");
    if (!pair.Host.States.isEmpty() && pair.Host.States.back() != QStringLiteral("Работа с базой"))
        faults << QStringLiteral("state text: ") + pair.Host.States.back();
    return faults.join(QStringLiteral("; "));
}

// What is wrong with the base's list, none when nothing is: it shows every
// film once, in the order of its disk numbers, each row found where it is,
// and no cached disk-number text is older than its film.
QStringList ListFaults(const TFilmClass& base, bool descending) {
    QStringList faults;
    const TFilmTreeModel& model = base.Tree->Model();
    if (base.Tree->NodeCount() != int(base.Films.size()))
        faults << QStringLiteral("%1 films, %2 shown")
                      .arg(base.Films.size())
                      .arg(base.Tree->NodeCount());
    const QList<int> numbers = RowNumbers(base);
    const bool sorted = descending ? std::is_sorted(numbers.rbegin(), numbers.rend())
                                   : std::is_sorted(numbers.begin(), numbers.end());
    if (!sorted) {
        QStringList shown;
        for (const int number : numbers)
            shown << QString::number(number);
        faults << QStringLiteral("rows out of order: ") + shown.join(QLatin1Char(','));
    }
    for (int row = 0; row < base.Tree->NodeCount(); ++row) {
        const TFilmType* film = base.Tree->FilmAt(row);
        if (model.RowOf(film) != row) {
            faults << QStringLiteral("row %1 not found").arg(row);
            break;
        }
    }
    for (const auto& film : base.Films)
        if (model.FilmText(film.get(), ckDiskNumbers) !=
            FilmColumnText(*film, base.ViewModes, ckDiskNumbers)) {
            faults
                << QStringLiteral("%1 shows an old disk number").arg(film->TranslatedTitles.Get(0));
            break;
        }
    return faults;
}

// A film per number, Copies times over, added to the base and listed in its
// disk index; the base shows all its films sorted by title.
std::vector<TFilmType*> AddNumberedFilms(TFilmClass& base, const QList<int>& numbers,
                                         int copies = 1) {
    std::vector<TFilmType*> films;
    for (int copy = 0; copy < copies; ++copy)
        for (const int number : numbers) {
            films.push_back(AddFilm(base, MakeFilm(QStringLiteral("Ф%1").arg(films.size()))));
            films.back()->Disks[0]->Number = number;
        }
    AddFilmsToDiskIndex(&base.DiskIndex, films);
    ShowAllFilms(base);
    return films;
}

// Stores a new film on disk Number, as the film dialog does, and tells what
// is wrong with the list and the index then; the film joins All.
QString StoreNextFaults(TFilmClass& base, int number, bool descending,
                        std::vector<TFilmType*>& all) {
    auto film = MakeFilm(QStringLiteral("новый"));
    film->Disks[0]->Number = number;
    const TFilmType* added = StoreNewFilm(base, std::move(film));
    all.push_back(base.Films.back().get());
    QStringList faults = ListFaults(base, descending);
    const int row = base.Tree->Model().RowOf(added);
    if (row < 0 || base.Tree->FilmAt(row) != added)
        faults << QStringLiteral("the stored film has no row");
    if (const QString index = IndexFaults(base, all); !index.isEmpty())
        faults << index;
    return faults.isEmpty()
               ? QString()
               : QStringLiteral("film stored next: ") + faults.join(QStringLiteral("; "));
}

// One run of a sweep: its set-up is made, then Fail runs the step with the
// n-th allocation failing.
struct TSweepRun {
    long N;
    bool Failed = false; // the step gave up with std::bad_alloc
    bool Fired = false;  // the failing allocation was reached
    template <class Step> void Fail(Step step) {
        AllocFail::FailAt(N);
        try {
            step();
        } catch (const std::bad_alloc&) {
            Failed = true;
        }
        AllocFail::Off();
        Fired = AllocFail::HasFired();
    }
};

// Sweeps a step over its allocations: Run(run) makes a fresh set-up, calls
// run.Fail with the step and returns what is wrong afterwards. Ends at the
// first run the failure did not reach (or the 100,000th); returns the number
// of runs, and the first faults found in Faults.
template <class Run> long Sweep(QStringList& faults, Run run) {
    long n = 1;
    for (;; ++n) {
        TSweepRun sweep{n};
        const QStringList why = run(sweep);
        if (!why.isEmpty() && faults.size() < 12)
            faults
                << QStringLiteral("allocation %1: %2").arg(n).arg(why.join(QStringLiteral("; ")));
        if (!sweep.Fired || n >= 100000)
            return n;
    }
}

enum TStep {
    stTransfer,   // the selected films copied into the partner
    stShowJoined, // films that joined the partner shown (an import's last step)
    stFilterPass, // the sender's filter applied
};

} // namespace

class TestJoinFailure : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AllocFail::Off(); }

    void everyAllocationOfAStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("films");
        QTest::newRow("transfer of 20 films") << int(stTransfer) << 20;
        QTest::newRow("transfer of one film") << int(stTransfer) << 1;
        QTest::newRow("show 32 joined films") << int(stShowJoined) << 32;
        QTest::newRow("show one joined film") << int(stShowJoined) << 1;
        QTest::newRow("filter pass") << int(stFilterPass) << 20;
    }
    // The allocation that fails goes from the first to one past the last the
    // step makes when nothing fails; then the step runs again, in full.
    void everyAllocationOfAStep() {
        QFETCH(int, step);
        QFETCH(int, films);
        const int partnerFilms = 20;
        QStringList faults;
        long n = 1;
        for (;; ++n) {
            TPair pair(step == stShowJoined ? 1 : films, partnerFilms);
            pair.Sender->Tree->FocusRow(0, true);
            pair.Sender->Tree->SelectRange(0, pair.Sender->Tree->NodeCount() - 1);
            // Films that joined the partner as an import adds them, not yet
            // shown.
            std::vector<TFilmType*> joined;
            if (step == stShowJoined) {
                for (int i = 0; i < films; ++i)
                    joined.push_back(
                        AddFilm(*pair.Partner, MakeFilm(QStringLiteral("В%1").arg(i))));
                pair.Partner->SetModified(true);
            }
            const auto run = [&] {
                switch (TStep(step)) {
                case stTransfer:
                    pair.Sender->CopyFilmsFrom();
                    break;
                case stShowJoined:
                    pair.Partner->ShowJoinedFilms(joined);
                    break;
                case stFilterPass:
                    pair.Sender->FilterComboChange();
                    break;
                }
            };
            const size_t senderBefore = pair.Sender->Films.size();
            AllocFail::FailAt(n);
            bool failed = false;
            try {
                run();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            AllocFail::Off();
            const bool fired = AllocFail::HasFired();
            // A cut-short import shows what joined again, as its guard does.
            if (failed && step == stShowJoined)
                pair.Partner->ShowJoinedFilms(joined);
            const size_t partnerNow = pair.Partner->Films.size();
            QString why = Unsound(pair, senderBefore,
                                  step == stShowJoined ? partnerNow : size_t(partnerFilms));
            if (!why.isEmpty() && faults.size() < 12)
                faults << QStringLiteral("allocation %1: %2").arg(n).arg(why);
            if (!fired)
                break;
            // The step runs again, in full.
            if (failed) {
                pair.Sender->Tree->FocusRow(0, true);
                pair.Sender->Tree->SelectRange(0, pair.Sender->Tree->NodeCount() - 1);
                run();
                const size_t expected = partnerNow + (step == stTransfer ? size_t(films) : 0);
                why = Unsound(pair, senderBefore, step == stTransfer ? partnerFilms : expected);
                if (pair.Partner->Films.size() != expected)
                    why +=
                        QStringLiteral(" the partner has %1 films").arg(pair.Partner->Films.size());
                if (!why.isEmpty() && faults.size() < 12)
                    faults << QStringLiteral("allocation %1, run again: %2").arg(n).arg(why);
            }
            QVERIFY2(n < 100000, "the step never completes");
        }
        QVERIFY2(n > 1, "the step allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void joinedFilmsStayListedWhenTheGuardFails_data() {
        QTest::addColumn<int>("joined");
        QTest::addColumn<int>("listedByStep");
        QTest::newRow("none of 12 listed by the step") << 12 << 0;
        QTest::newRow("5 of 12 listed by the step") << 12 << 5;
        QTest::newRow("all 12 listed by the step") << 12 << 12;
        QTest::newRow("one film, listed by the step") << 1 << 1;
    }
    // A step of a join gives up after films joined the base, some of them
    // listed in its disk index, and its guard then runs out of memory at
    // each of its allocations in turn. The index keeps what it listed: the
    // base's own films and those the step listed; when the guard was not cut
    // short, every joined film is listed too. Each once, under its numbers.
    void joinedFilmsStayListedWhenTheGuardFails() {
        QFETCH(int, joined);
        QFETCH(int, listedByStep);
        QStringList faults;
        long n = 1;
        for (;; ++n) {
            TPair pair(1, 20);
            TFilmClass& base = *pair.Partner;
            std::vector<TFilmType*> own;
            for (const auto& film : base.Films) {
                film->Disks[0]->Number = int32_t(own.size() % 4) * 2; // 0, 2, 4, 6
                own.push_back(film.get());
            }
            AddFilmsToDiskIndex(&base.DiskIndex, own);
            std::vector<TFilmType*> added;
            std::vector<TFilmType*> listed = own;
            try {
                TJoinedFilmsGuard guard(base);
                for (int i = 0; i < joined; ++i) {
                    // Numbers the base has and new ones; some films on two disks.
                    TFilmType* film =
                        AddFilm(base, MakeFilm(QStringLiteral("В%1").arg(i), 1 + i % 2));
                    film->Disks[0]->Number = int32_t(i % 9);
                    added.push_back(film);
                    if (i < listedByStep) {
                        AddFilmToDiskIndex(&base.DiskIndex, film, true);
                        listed.push_back(film);
                    }
                }
                AllocFail::FailAt(n, "TJoinedFilmsGuard::~TJoinedFilmsGuard");
                throw TStepGaveUp();
            } catch (const TStepGaveUp&) {
            }
            const bool fired = AllocFail::HasFired();
            AllocFail::Off();
            if (!fired)
                listed.insert(listed.end(), added.begin(), added.end());
            const QString why = IndexFaults(base, listed);
            if (!why.isEmpty() && faults.size() < 12)
                faults << QStringLiteral("allocation %1: %2").arg(n).arg(why);
            if (!base.GetModified() && faults.size() < 12)
                faults << QStringLiteral("allocation %1: the base is not modified").arg(n);
            if (!fired)
                break;
            QVERIFY2(n < 100000, "the guard never completes");
        }
        QVERIFY2(n > 1, "the guard allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The purge of the recycle bin run out of memory at each of its
    // allocations in turn (the progress bar's among them): the base holds no
    // empty place and nothing points at a freed film; run again, the bin is
    // purged.
    void purgeLeavesNoEmptyPlace() {
        const int films = 40;
        const int recycled = 35; // more than two runs of the progress
        QStringList faults;
        long n = 1;
        for (;; ++n) {
            TPair pair(1, films);
            TFilmClass& base = *pair.Partner;
            std::vector<TFilmType*> all;
            for (const auto& film : base.Films) {
                film->Disks[0]->Number = int32_t(all.size() % 3);
                film->RecordOffset = 100 * int32_t(all.size() + 1); // stored: recycled
                all.push_back(film.get());
            }
            AddFilmsToDiskIndex(&base.DiskIndex, all);
            for (int i = 0; i < recycled; ++i)
                base.RecycleFilm(all[size_t(i)]);
            base.FilterComboChange();
            AllocFail::FailAt(n);
            try {
                ReindexBase(base);
            } catch (const std::bad_alloc&) {
            }
            const bool fired = AllocFail::HasFired();
            AllocFail::Off();
            const auto check = [&](const QString& when) {
                QStringList why;
                std::set<const TFilmType*> held;
                for (const auto& film : base.Films)
                    held.insert(film.get());
                if (held.erase(nullptr))
                    why << QStringLiteral("%1 empty places in the list")
                               .arg(std::count(base.Films.begin(), base.Films.end(), nullptr));
                for (int row = 0; row < base.Tree->NodeCount(); ++row)
                    if (!held.count(base.Tree->FilmAt(row)))
                        why << QStringLiteral("row %1 shows a film not held").arg(row);
                for (const TFilmType* film : base.RecycleBin)
                    if (!held.count(film))
                        why << QStringLiteral("the bin holds a film not held");
                const QString index = IndexFaults(base, {});
                if (!index.isEmpty())
                    why << index;
                if (pair.Host.ProgressVisible)
                    why << QStringLiteral("progress bar shown");
                if (!why.isEmpty() && faults.size() < 12)
                    faults << QStringLiteral("allocation %1%2: %3")
                                  .arg(n)
                                  .arg(when)
                                  .arg(why.join(QStringLiteral("; ")));
                return why.isEmpty();
            };
            const bool sound = check(QString());
            if (!fired)
                break;
            // An unsound base is not run on: the fault is told already.
            if (!sound)
                continue;
            ReindexBase(base);
            check(QStringLiteral(", run again"));
            if ((base.Films.size() != size_t(films - recycled) || !base.RecycleBin.empty()) &&
                faults.size() < 12)
                faults << QStringLiteral("allocation %1, run again: %2 films, %3 in the bin")
                              .arg(n)
                              .arg(base.Films.size())
                              .arg(base.RecycleBin.size());
            QVERIFY2(n < 100000, "the purge never completes");
        }
        QVERIFY2(n > 1, "the purge allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void renumberedDiskStaysSound_data() {
        QTest::addColumn<QList<int>>("disks"); // one film per number
        QTest::addColumn<int>("copies");       // of each film of Disks
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("sortOnce"); // sorted as an opening base's filter pass sorts
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("stored"); // the disk of the film stored next
        using L = QList<int>;
        QTest::newRow("two films up to a free number")
            << L{1, 2, 2, 3, 4} << 1 << false << false << 2 << 5 << 3;
        QTest::newRow("three films onto a busy number")
            << L{1, 2, 2, 2, 3, 4} << 1 << false << false << 2 << 4 << 2;
        QTest::newRow("one film down, descending")
            << L{5, 4, 3, 2, 1} << 1 << true << false << 4 << 0 << 3;
        QTest::newRow("sorted once, two films down")
            << L{5, 4, 4, 3, 2, 1} << 1 << true << true << 4 << 0 << 3;
        QTest::newRow("40 films onto 40 others")
            << L{1, 2, 3, 4} << 40 << false << false << 2 << 4 << 3;
    }
    // A disk given another number runs out of memory at each allocation in
    // turn. Either nothing changed (films, index, list, modified flag), or the
    // base is modified, every film of the disk carries the new number, the
    // index agrees with the films and the list is sorted or sorts itself
    // before the next film is placed: a film stored next takes its place.
    void renumberedDiskStaysSound() {
        QFETCH(QList<int>, disks);
        QFETCH(int, copies);
        QFETCH(bool, descending);
        QFETCH(bool, sortOnce);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, stored);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        QStringList faults;
        const long n = Sweep(faults, [&](TSweepRun& run) {
            TPair pair(1, 0);
            TFilmClass& base = *pair.Partner;
            std::vector<TFilmType*> all = AddNumberedFilms(base, disks, copies);
            TFilmTreeModel& model = base.Tree->Model();
            if (sortOnce)
                model.SortOnce(ckDiskNumbers, order);
            else
                model.SetSortColumn(ckDiskNumbers, order);
            const int header = model.HeaderSortColumn();
            // A film of the list focused and selected: the list's rows have
            // persistent indexes to carry through a sort.
            base.Tree->FocusRow(1, true);
            const TFilmType* focused = base.Tree->FocusedFilm();
            // The rows were painted: their texts are cached.
            for (TFilmType* film : all)
                model.FilmText(film, ckDiskNumbers);
            base.SetModified(false);
            const auto shownFilms = [&base] {
                std::vector<const TFilmType*> films;
                for (int row = 0; row < base.Tree->NodeCount(); ++row)
                    films.push_back(base.Tree->FilmAt(row));
                return films;
            };
            const std::vector<const TFilmType*> rowsBefore = shownFilms();
            std::vector<const TFilmType*> onDisk;
            for (TFilmType* film : all)
                if (film->Disks[0]->Number == from)
                    onDisk.push_back(film);

            run.Fail([&] { ChangeDiskNumber(base, from, to); });
            const bool failed = run.Failed, fired = run.Fired;

            QStringList why;
            const auto carrying = [&](int number) {
                return int(std::count_if(onDisk.begin(), onDisk.end(), [number](auto* film) {
                    return film->Disks[0]->Number == number;
                }));
            };
            if (!base.GetModified()) {
                if (carrying(from) != int(onDisk.size()))
                    why << QStringLiteral("not modified, %1 of %2 films renumbered")
                               .arg(onDisk.size() - size_t(carrying(from)))
                               .arg(onDisk.size());
                if (shownFilms() != rowsBefore)
                    why << QStringLiteral("not modified, the rows moved");
            } else if (carrying(to) != int(onDisk.size())) {
                why << QStringLiteral("%1 of %2 films renumbered")
                           .arg(carrying(to))
                           .arg(onDisk.size());
            }
            if (const QString index = IndexFaults(base, all); !index.isEmpty())
                why << index;
            if (base.Tree->FocusedFilm() != focused)
                why << QStringLiteral("the focus left its film");
            if (model.HeaderSortColumn() != header)
                why << QStringLiteral("header sort column %1").arg(model.HeaderSortColumn());
            if (failed != fired)
                why << QStringLiteral("a failure %1").arg(failed ? "not armed" : "swallowed");
            if (!fired && !base.GetModified())
                why << QStringLiteral("run in full, the base is not modified");
            // A later sort mends the list's order; the rest stands now.
            for (const QString& fault : ListFaults(base, descending))
                if (!fault.startsWith(QStringLiteral("rows out of order")))
                    why << fault;

            if (const QString next = StoreNextFaults(base, stored, descending, all);
                !next.isEmpty())
                why << next;
            return why;
        });
        QVERIFY2(n < 100000, "the renumbering never completes");
        QVERIFY2(n > 1, "the renumbering allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void newSortColumnStaysSound_data() {
        QTest::addColumn<bool>("descending");
        QTest::newRow("ascending") << false;
        QTest::newRow("descending") << true;
    }
    // The list, sorted by title with a film focused, is sorted by disk
    // number instead and runs out of memory at each allocation in turn: it is
    // sorted, or sorts itself before the next film is placed, and the focus
    // stays on its film.
    void newSortColumnStaysSound() {
        QFETCH(bool, descending);
        QStringList faults;
        const long n = Sweep(faults, [&](TSweepRun& run) {
            TPair pair(1, 0);
            TFilmClass& base = *pair.Partner;
            std::vector<TFilmType*> all = AddNumberedFilms(base, {3, 1, 4, 1, 5, 9, 2, 6});
            base.Tree->FocusRow(2, true);
            const TFilmType* focused = base.Tree->FocusedFilm();
            run.Fail([&] {
                base.Tree->Model().SetSortColumn(ckDiskNumbers, descending ? Qt::DescendingOrder
                                                                           : Qt::AscendingOrder);
            });
            QStringList why;
            if (base.Tree->FocusedFilm() != focused)
                why << QStringLiteral("the focus left its film");
            if (const QString next = StoreNextFaults(base, 4, descending, all); !next.isEmpty())
                why << next;
            return why;
        });
        QVERIFY2(n < 100000, "the sort never completes");
        QVERIFY2(n > 1, "the sort allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A failure inside Qt's own bookkeeping of the rows below those removed
    // (endRemoveRows moving a persistent index, as the focus is) leaves
    // Qt's model in pieces, which no caller can mend: rows that go as one
    // run are removed here with no row focused.
    void rowsLeaveWithTheirFilms_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("focused");
        QTest::newRow("one row") << 7 << false;
        QTest::newRow("a run of rows") << 1 << false;
        QTest::newRow("scattered rows, a row focused") << 2 << true;
    }
    // Rows taken out of the list (films filtered out, deleted): after a
    // failure at any allocation the list shows all of them or none, its
    // index agrees, and the focus is on a row.
    void rowsLeaveWithTheirFilms() {
        QFETCH(int, step);
        QFETCH(bool, focused);
        QStringList faults;
        const long n = Sweep(faults, [&](TSweepRun& run) {
            TPair pair(1, 20);
            TFilmClass& base = *pair.Partner;
            if (focused)
                base.Tree->FocusRow(9, true);
            std::vector<const TFilmType*> leaving;
            for (int row = 3; row < (step == 7 ? 4 : 13); row += step)
                leaving.push_back(base.Tree->FilmAt(row));
            run.Fail([&] {
                if (leaving.size() == 1)
                    base.Tree->Model().RemoveFilm(leaving.front());
                else
                    base.Tree->Model().RemoveFilms(leaving);
            });
            QStringList why;
            const int shown = base.Tree->NodeCount();
            if (shown != 20 && shown != 20 - int(leaving.size()))
                why << QStringLiteral("%1 rows").arg(shown);
            for (int row = 0; row < shown; ++row)
                if (base.Tree->Model().RowOf(base.Tree->FilmAt(row)) != row) {
                    why << QStringLiteral("row %1 not found").arg(row);
                    break;
                }
            for (const TFilmType* film : leaving)
                if (base.Tree->Model().Contains(film) != (shown == 20))
                    why << QStringLiteral("the index disagrees");
            const QModelIndex focus = base.Tree->Selection().currentIndex();
            if (focus.isValid() && focus.row() >= shown)
                why << QStringLiteral("focus past the end");
            return why;
        });
        QVERIFY2(n < 100000, "the step never completes");
        QVERIFY2(n > 1, "the step allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestJoinFailure)
#include "tst_joinfailure.moc"
