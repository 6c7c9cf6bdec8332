// Running out of memory at every allocation, in turn, of the steps that put
// films into a base's list: a transfer to the partner, the films of an import
// shown after it was cut short, the filter pass. After each failure every
// base shows the films it holds, a base whose films changed is marked
// modified, and the busy state and the progress bar are off. The same for
// what a failed step leaves to its guard (the disk index of films that
// joined) and for the purge of the recycle bin. The steps are driven
// directly (no event loop, no timer), so the n-th allocation is the same one
// on every run.
#include "alloc_fail_kit.h"
#include "basefile_kit.h"

#include "base/DiskIndex.h"
#include "base/FilmActions.h"
#include "base/FilmClass.h"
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
        long n = 1;
        for (;; ++n) {
            TPair pair(1, 20);
            TFilmClass& base = *pair.Partner;
            if (focused)
                base.Tree->FocusRow(9, true);
            std::vector<const TFilmType*> leaving;
            for (int row = 3; row < (step == 7 ? 4 : 13); row += step)
                leaving.push_back(base.Tree->FilmAt(row));
            AllocFail::FailAt(n);
            try {
                if (leaving.size() == 1)
                    base.Tree->Model().RemoveFilm(leaving.front());
                else
                    base.Tree->Model().RemoveFilms(leaving);
            } catch (const std::bad_alloc&) {
            }
            AllocFail::Off();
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
            if (!why.isEmpty() && faults.size() < 12)
                faults << QStringLiteral("allocation %1: %2")
                              .arg(n)
                              .arg(why.join(QStringLiteral("; ")));
            if (!AllocFail::HasFired())
                break;
            QVERIFY2(n < 100000, "the step never completes");
        }
        QVERIFY2(n > 1, "the step allocates nothing");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestJoinFailure)
#include "tst_joinfailure.moc"
