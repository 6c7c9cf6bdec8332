// The film commands of the main window on a base without a window: copying
// and restoring the first selected film, purging the recycle bin with deleted
// films shown, the show-deleted switch and the search entry "Поиск" with
// texts that look like filter syntax, also through the settings block.
#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/FilmActions.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"

#include <QScopeGuard>
#include <QtTest>
#include <functional>
#include <new>
#include <set>
#include <utility>

namespace {

// Stands in for the main window's progress bar and status bar. It records every call so a test can
// read what a command showed after it returns. progressMax starts at -1 so that a maximum set to
// 0, as by a purge of an empty bin, differs from one never set.
class TRecordingHost : public THost {
public:
    bool progressVisible = false;
    int progressMax = -1;
    // Every position reported, in the order reported.
    std::vector<int> positions;
    // The last text per panel; a later text for the same panel replaces the earlier one.
    std::map<int, QString> status;
    void SetProgressVisible(bool v) override { progressVisible = v; }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int p) override { positions.push_back(p); }
    void SetStatusText(int panel, const QString& text) override {
        // The hook is swapped for null before it is called, so it fires at one status text only.
        // If it throws, the text is not stored, because the throw skips the assignment below.
        if (failOnStatus)
            std::exchange(failOnStatus, nullptr)();
        status[panel] = text;
    }
    // Runs once, at the next status text (a failure there, say).
    std::function<void()> failOnStatus;
};

// The tree's widget as far as a command holds back its repainting.
class THoldCountingView : public TFilmTreeView {
public:
    // BeginUpdate adds one and EndUpdate takes one away, so 0 after a command, even one that
    // threw, means every hold on repainting was released. The other overrides do nothing, so the
    // view needs no real widget.
    int holds = 0;
    void BeginUpdate() override { ++holds; }
    void EndUpdate() override { --holds; }
    void TakeFocus() override {}
    void ScrollToFocused() override {}
    void Repaint() override {}
    void TreeDestroyed() override {}
};

// Answers every message with OK and keeps its text in said, so a test can check whether a command
// warned and what it named.
class TRecordingPrompts : public TSilentPrompts {
public:
    QStringList said;
    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons) override {
        said << text;
        return TModalResult::OK;
    }
};

// A base of films "Film 0" .. "Film N-1", each stored (as if read from a
// file) with disk number 10 + i, and a filter box "Все" (every film) and
// "Отмеченные" (marked films).
struct TFixture {
    TRecordingHost host;
    TRecordingPrompts prompts;
    // host and prompts are declared before base, so they are built before base receives their
    // addresses. Members are destroyed in reverse order, so both also outlive base.
    TFilmClass base{QString(), false, QStringLiteral("x"), &host, &prompts};

    // Each film looks as if read from a file: not marked or new, record bytes 100(i+1) to
    // 100(i+1)+50, and not dirty. For example, i = 2 gives disk 12, offset 300, end 350 and FilmId
    // 2. Each film also goes into the disk index, as the reader does.
    explicit TFixture(int count) {
        for (int i = 0; i < count; ++i) {
            auto film = NewFilm();
            film->Marked = film->IsNew = 0;
            film->TranslatedTitles.Add(QStringLiteral("Film %1").arg(i));
            film->Details.Put(dlActors, QStringLiteral("Actor%1").arg(i));
            film->Disks[0]->Number = 10 + i;
            film->RecordOffset = 100 * (i + 1);
            film->RecordEnd = 100 * (i + 1) + 50;
            film->RecordDirty = 0;
            film->FilmId = i;
            base.Films.push_back(std::move(film));
            AddFilmToDiskIndex(&base.DiskIndex, base.Films.back().get(), true);
        }
        // The next id handed out is count, so a copy in a base of 4 films gets FilmId 4. With
        // count 0 this is -1, and the search test's ++ then starts at 0.
        base.LastFilmId = count - 1;
        base.SearchMasks.Names = {QStringLiteral("Все"), QStringLiteral("Отмеченные")};
        // Exprs runs parallel to Names. The second field of each filter item below is the index of
        // its mask here.
        base.SearchMasks.Exprs = {QString(), QStringLiteral("ОТМЕТКА=[отмечен]")};
        base.ViewState.FilterItems = {{QStringLiteral("Все"), 0, std::nullopt},
                                      {QStringLiteral("Отмеченные"), 1, std::nullopt}};
        base.ViewState.FilterIndex = 0;
        // Runs the "Все" filter, so the tree holds every film before any test selects a row. It
        // must come after the films and masks are in place. Clearing the modified flag afterwards
        // lets tests prove that a command set it.
        base.FilterComboChange();
        base.SetModified(false);
    }
    TFilmType* Film(int i) { return base.Films[size_t(i)].get(); }
    // Gives -1 for a film that has no node in the tree, as the copy test checks.
    int RowOf(const TFilmType* film) { return base.Tree->Model().RowOf(film); }
    // Focuses the film's row and selects it, so it becomes the first selected film for the copy
    // and restore commands.
    void Select(const TFilmType* film) { base.Tree->FocusRow(RowOf(film), true); }
    // Recycles films as deleting them from the tree does.
    void Recycle(std::initializer_list<int> films) {
        // The filter pass after recycling drops the recycled films from the tree while deleted
        // films are hidden.
        for (int i : films)
            base.RecycleFilm(Film(i));
        base.FilterComboChange();
    }
    // Sorted, so comparisons do not depend on the order of rows in the tree.
    QStringList ShownTitles() {
        QStringList titles;
        for (int row = 0; row < base.Tree->NodeCount(); ++row)
            titles << base.Tree->FilmAt(row)->TranslatedTitles.Get(0);
        titles.sort();
        return titles;
    }
    // A linear scan of every disk entry; true if any entry lists this exact film.
    bool Indexed(const TFilmType* film) {
        for (const auto& entry : base.DiskIndex)
            for (const TFilmType* f : entry->Films)
                if (f == film)
                    return true;
        return false;
    }
};

} // namespace

class TestFilmActions : public QObject {
    Q_OBJECT

private slots:
    // Rows of Film 2 and Film 3 are selected, and the copy is taken of Film 2 only. It gets FilmId
    // 4 (LastFilmId 3 + 1). Offsets of -1 and RecordDirty 1 mark a record not yet written. Disk 12
    // then lists both the source and the copy.
    void copyTakesTheFirstSelectedFilmAsANewRecord() {
        TFixture f(4);
        f.Film(2)->Marked = 255;
        f.Film(2)->Year = 1979;
        f.base.Tree->SelectRange(f.RowOf(f.Film(2)), f.RowOf(f.Film(3)));
        TFilmType* copy = CopyFirstSelectedFilm(f.base);
        QVERIFY(copy);
        QCOMPARE(int(f.base.Films.size()), 5);
        QCOMPARE(f.base.Films.back().get(), copy);
        QCOMPARE(copy->FilmId, 4);
        QCOMPARE(f.base.LastFilmId, 4);
        QCOMPARE(copy->TranslatedTitles.Get(0), QStringLiteral("Film 2"));
        QCOMPARE(copy->Year, int16_t(1979));
        QCOMPARE(copy->Marked, uint8_t(255));
        QCOMPARE(copy->RecordOffset, -1);
        QCOMPARE(copy->RecordEnd, -1);
        QCOMPARE(copy->RecordDirty, uint8_t(1));
        QCOMPARE(copy->FixedDirty, uint8_t(0));
        QVERIFY(f.base.GetModified());
        // Listed under the disk number with its source; shown, focused and
        // selected alone.
        QVERIFY(f.Indexed(copy));
        QCOMPARE(FindDiskEntry(12, &f.base.DiskIndex)->Films.size(), size_t(2));
        QCOMPARE(f.base.Tree->NodeCount(), 5);
        QCOMPARE(f.base.Tree->FocusedFilm(), copy);
        QCOMPARE(f.base.Tree->SelectedCount(), 1);
        QCOMPARE(f.base.Tree->ShownCount, 5);
        QCOMPARE(f.base.Tree->MarkedCount, 1);
        QVERIFY(f.prompts.said.isEmpty());
    }

    // The copy of a recycled film is normal. The source stays in the bin, so DeletedCount remains
    // 1.
    void copyOfARecycledFilmIsNormalAndOneNotMatchingGetsNoNode() {
        TFixture f(3);
        f.Recycle({1});
        SetShowDeleted(f.base, true);
        f.Select(f.Film(1));
        TFilmType* copy = CopyFirstSelectedFilm(f.base);
        QVERIFY(copy);
        QCOMPARE(copy->Status, uint8_t(FilmStatusNormal));
        QCOMPARE(f.base.DeletedCount, 1);

        // Under the filter of marked films: a film unmarked since the filter
        // ran gives a copy that does not match, so it gets no node and the
        // focus stays.
        f.Film(0)->Marked = 255;
        f.base.ViewState.FilterIndex = 1;
        f.base.FilterComboChange();
        f.Select(f.Film(0));
        f.Film(0)->Marked = 0;
        // Film 0 was marked when the filter ran and has since been unmarked. Its copy fails
        // "Отмеченные", so the tree keeps its single node and its focus.
        TFilmType* hidden = CopyFirstSelectedFilm(f.base);
        QVERIFY(hidden);
        QCOMPARE(f.RowOf(hidden), -1);
        QCOMPARE(f.base.Tree->FocusedFilm(), f.Film(0));
        QCOMPARE(f.base.Tree->NodeCount(), 1);

        f.base.Tree->ClearSelection();
        // With nothing selected the command returns null and adds no film. The 5 films are the 3
        // built plus the two earlier copies.
        QCOMPARE(CopyFirstSelectedFilm(f.base), nullptr);
        QCOMPARE(int(f.base.Films.size()), 5);
    }

    // The base file does not exist, so the 40 bytes of description at offset 500 cannot be read
    // for the copy. The copy is still made, without a description, and the one message names the
    // source film.
    void copyWithAnUnreadableDescriptionWarnsAndKeepsTheCopy() {
        TFixture f(1);
        QTemporaryDir dir;
        f.base.FileName = dir.filePath(QStringLiteral("gone.mvk")); // no such file
        f.Film(0)->DescriptionSize = 40;
        f.Film(0)->DescriptionOffset = 500;
        f.Select(f.Film(0));
        TFilmType* copy = CopyFirstSelectedFilm(f.base);
        QVERIFY(copy);
        QCOMPARE(copy->DescriptionSize, 0);
        QVERIFY(copy->Description.isEmpty());
        QCOMPARE(f.prompts.said.size(), 1);
        QVERIFY(f.prompts.said[0].contains(QStringLiteral("Film 0")));
        QCOMPARE(f.base.Tree->FocusedFilm(), copy);
    }

    void restoreBringsTheFilmBackOnce_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("never written") << false;
    }
    // In the "stored" row the recycled film keeps its file offsets, and restoring sets FixedDirty.
    // In the "never written" row the offsets are -1, and FixedDirty stays 0.
    void restoreBringsTheFilmBackOnce() {
        QFETCH(bool, stored);
        TFixture f(3);
        TFilmType* film = f.Film(1);
        f.Recycle({1});
        if (!stored) {
            // A record never written that sits in the bin (the reader or a
            // supersede put it there).
            film->RecordOffset = film->RecordEnd = -1;
            film->RecordDirty = 1;
            film->FixedDirty = 0;
        }
        // Recycling took the film out of the disk index; restoring must put it back.
        QVERIFY(!f.Indexed(film));
        SetShowDeleted(f.base, true);
        // Cleared here so that the GetModified check below proves the restore set the flag.
        f.base.SetModified(false);
        int binEvents = 0;
        f.base.OnRecycleBinChanged = [&] { ++binEvents; };
        f.Select(film);

        QCOMPARE(RestoreFirstSelectedFilm(f.base), film);
        QCOMPARE(film->Status, uint8_t(FilmStatusNormal));
        QCOMPARE(f.base.DeletedCount, 0);
        QVERIFY(f.base.RecycleBin.empty());
        QCOMPARE(binEvents, 1);
        QVERIFY(f.base.GetModified());
        QCOMPARE(film->FixedDirty, uint8_t(stored ? 1 : 0));
        QVERIFY(f.Indexed(film));
        // Disk 11 lists the film exactly once after it comes back.
        QCOMPARE(FindDiskEntry(11, &f.base.DiskIndex)->Films.size(), size_t(1));
        // It had its node: no second one.
        QCOMPARE(f.base.Tree->NodeCount(), 3);

        // Shown without the deleted films again, it stays.
        SetShowDeleted(f.base, false);
        QCOMPARE(f.base.Tree->NodeCount(), 3);
        // Restoring a film that is not in the bin leaves the bin alone.
        f.Select(f.Film(0));
        // A film not in the bin is still returned. It fires no bin event and is not listed a
        // second time under disk 10.
        QCOMPARE(RestoreFirstSelectedFilm(f.base), f.Film(0));
        QCOMPARE(binEvents, 1);
        QCOMPARE(f.base.DeletedCount, 0);
        QCOMPARE(FindDiskEntry(10, &f.base.DiskIndex)->Films.size(), size_t(1));
        f.base.Tree->ClearSelection();
        QCOMPARE(RestoreFirstSelectedFilm(f.base), nullptr);
    }

    void showDeletedSwitchesTheBinFilmsInAndOut() {
        TFixture f(4);
        // Films 0 and 3 go to the bin, so only Film 1 and Film 2 are shown until the switch is
        // turned on.
        f.Recycle({0, 3});
        QCOMPARE(f.ShownTitles(), QStringList({"Film 1", "Film 2"}));
        SetShowDeleted(f.base, true);
        QCOMPARE(f.base.ShowDeleted, uint8_t(1));
        QCOMPARE(f.base.Tree->NodeCount(), 4);
        SetShowDeleted(f.base, false);
        QCOMPARE(f.base.ShowDeleted, uint8_t(0));
        QCOMPARE(f.ShownTitles(), QStringList({"Film 1", "Film 2"}));
    }

    void purgeFreesTheBinAndLeavesNothingPointingAtIt_data() {
        QTest::addColumn<bool>("showDeleted");
        QTest::newRow("deleted films hidden") << false;
        QTest::newRow("deleted films shown") << true;
    }
    void purgeFreesTheBinAndLeavesNothingPointingAtIt() {
        QFETCH(bool, showDeleted);
        // Films 2 and 4 are marked and then recycled, so the purge must also bring MarkedCount
        // down to 0.
        TFixture f(6);
        f.Film(2)->Marked = 255;
        f.Film(4)->Marked = 255;
        const std::set<int32_t> purgedIds = {1, 2, 4};
        f.Recycle({1, 2, 4});
        // The reader lists a recycled film in the bin; a stray index entry
        // must not outlive it either.
        AddFilmToDiskIndex(&f.base.DiskIndex, f.Film(4), true);
        SetShowDeleted(f.base, showDeleted);
        // With deleted films shown, the selection runs from Film 2's row to Film 5's and covers
        // rows that the purge removes.
        if (showDeleted) {
            f.Select(f.Film(2));
            f.base.Tree->SelectRange(f.RowOf(f.Film(2)), f.RowOf(f.Film(5)));
        }
        f.base.SetModified(false);
        std::vector<const TFilmType*> told;
        // The handler looks for freed films still in f.base.Films. It can count 3 only if the
        // signal comes before the purged films leave the list. It is disconnected right after the
        // purge, so no other test feeds it.
        const QMetaObject::Connection heard = QObject::connect(
            &TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, [&](const TFreedFilms& freed) {
                for (const auto& film : f.base.Films)
                    if (freed.Contains(film.get()))
                        told.push_back(film.get());
            });
        int binEvents = 0;
        f.base.OnRecycleBinChanged = [&] { ++binEvents; };

        ReindexBase(f.base);
        QObject::disconnect(heard);

        QCOMPARE(int(told.size()), 3);
        QCOMPARE(binEvents, 1);
        QCOMPARE(int(f.base.Films.size()), 3);
        for (const auto& film : f.base.Films)
            QVERIFY(!purgedIds.count(film->FilmId));
        QVERIFY(f.base.RecycleBin.empty());
        QCOMPARE(f.base.DeletedCount, 0);
        QCOMPARE(f.base.FullRewrite, uint8_t(1));
        QVERIFY(f.base.GetModified());
        // The progress maximum equals the 3 films in the bin, and the bar is hidden again
        // afterwards.
        QCOMPARE(f.host.progressMax, 3);
        QVERIFY(!f.host.progressVisible);
        // Every node and index entry holds a live film (the sanitizers catch
        // a freed one here).
        QCOMPARE(f.ShownTitles(), QStringList({"Film 0", "Film 3", "Film 5"}));
        QCOMPARE(f.base.Tree->ShownCount, 3);
        QCOMPARE(f.base.Tree->MarkedCount, 0);
        for (int row : f.base.Tree->SelectedRows())
            QVERIFY(f.base.Tree->FilmAt(row)->FilmId >= 0);
        for (const auto& entry : f.base.DiskIndex)
            for (const TFilmType* film : entry->Films)
                QVERIFY(!purgedIds.count(film->FilmId));
        // Three entries are left: disks 10, 13 and 15 of Films 0, 3 and 5.
        QCOMPARE(int(f.base.DiskIndex.size()), 3);

        // An empty bin purges nothing.
        ReindexBase(f.base);
        QCOMPARE(int(f.base.Films.size()), 3);
        QCOMPARE(f.host.progressMax, 0);
    }

    // A switch whose filter pass fails (no memory) stays as it was, and
    // switching again works.
    void showDeletedSwitchThatFailsStaysAsItWas() {
        // The hook throws at the first status text, which is inside the filter pass. The exchange
        // in SetStatusText disarms it, so the second switch below runs to the end.
        TFixture f(4);
        f.Recycle({0});
        f.host.failOnStatus = [] { throw std::bad_alloc(); };
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, SetShowDeleted(f.base, true));
        QCOMPARE(f.base.ShowDeleted, uint8_t(0));
        SetShowDeleted(f.base, true);
        QCOMPARE(f.base.ShowDeleted, uint8_t(1));
        QCOMPARE(f.base.Tree->NodeCount(), 4);
    }

    // A purge cut short by a failure (no memory) holds back no repainting
    // and leaves no progress bar; run again, it purges the bin.
    void purgeCutShortLeavesNothingHeldAndRunsAgain_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("removing the rows") << "rows";
        QTest::newRow("announcing the freed films") << "announce";
    }
    void purgeCutShortLeavesNothingHeldAndRunsAgain() {
        // The view is detached by a scope guard before it is destroyed, because locals are
        // destroyed in reverse order. The base's tree therefore never keeps a pointer to a
        // destroyed view.
        QFETCH(QString, failure);
        TFixture f(4);
        THoldCountingView view;
        f.base.Tree->View = &view;
        const auto detach = qScopeGuard([&] { f.base.Tree->View = nullptr; });
        f.Recycle({1});
        SetShowDeleted(f.base, true);
        QCOMPARE(f.base.Tree->NodeCount(), 4);
        bool failed = false;
        // Throws only the first time it is called, so the second purge below passes the same hook
        // point without failing.
        const auto fail = [&failed] {
            if (!std::exchange(failed, true))
                throw std::bad_alloc();
        };
        const QMetaObject::Connection hook =
            failure == "rows"
                ? QObject::connect(&f.base.Tree->Model(), &QAbstractItemModel::rowsRemoved, fail)
                : QObject::connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, fail);
        // The hook is connected either to the model's row removal or to the announcement of freed
        // films, so each row fails the purge at a different step.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, ReindexBase(f.base));
        QObject::disconnect(hook);
        QCOMPARE(view.holds, 0);
        QVERIFY(!f.host.progressVisible);

        QVERIFY(ReindexBase(f.base));
        QCOMPARE(view.holds, 0);
        QVERIFY(!f.host.progressVisible);
        QVERIFY(f.base.RecycleBin.empty());
        QCOMPARE(int(f.base.Films.size()), 3);
        QCOMPARE(f.ShownTitles(), QStringList({"Film 0", "Film 2", "Film 3"}));
        QCOMPARE(f.base.Tree->ShownCount, 3);
    }

    // Texts that look like filter syntax are searched as written.
    void searchTextsAreSearchedAsWritten_data() {
        // Each row's text goes between the brackets of ТЕКСТ_БЕЗ_РЕГИСТРА=[...] unchanged. The
        // match ignores case: "фИЛьм 1" finds "Фильм 1 [x". "Другой" matches no row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("plain, any case") << "фИЛьм 1" << QStringList{"Фильм 1 [x"};
        QTest::newRow("opening bracket") << "[x" << QStringList{"Фильм 1 [x"};
        QTest::newRow("bracket pair start") << "1 [" << QStringList{"Фильм 1 [x"};
        QTest::newRow("parenthesis") << "(a" << QStringList{"(a and b) or c"};
        QTest::newRow("operator words") << "and b) or" << QStringList{"(a and b) or c"};
        QTest::newRow("not") << "not x" << QStringList{"not x=1"};
        QTest::newRow("compare signs") << "x=1" << QStringList{"not x=1"};
        QTest::newRow("double quotes") << "\"кавычки\"" << QStringList{"\"Кавычки\" и 'апостроф'"};
        QTest::newRow("apostrophe") << "'апостроф'" << QStringList{"\"Кавычки\" и 'апостроф'"};
        QTest::newRow("nothing") << "нет такого" << QStringList{};
    }
    void searchTextsAreSearchedAsWritten() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // None of these texts holds "]", so none is refused.
        QVERIFY(TextSearchRefusal(text).isEmpty());
        TFixture f(0);
        for (const char* title :
             {"Фильм 1 [x", "(a and b) or c", "not x=1", "\"Кавычки\" и 'апостроф'", "Другой"}) {
            auto film = NewFilm();
            film->TranslatedTitles.Add(QString::fromUtf8(title));
            // From LastFilmId -1 in an empty fixture, the ids run 0 to 4.
            film->FilmId = ++f.base.LastFilmId;
            f.base.Films.push_back(std::move(film));
        }
        const QString expression = TextSearchExpression(text);
        QCOMPARE(expression, QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[") + text + "]");
        // Adds the "Поиск" entry last, selects it and shows the films that match. The three checks
        // below confirm this.
        ApplySearchEntry(f.base, expression);
        QCOMPARE(f.ShownTitles(), found);
        const TFilterItem& item = f.base.ViewState.FilterItems.back();
        QCOMPARE(item.Text, QStringLiteral("Поиск"));
        QCOMPARE(item.Search->Text, expression);
        QCOMPARE(f.base.ViewState.FilterIndex, int(f.base.ViewState.FilterItems.size()) - 1);

        // Through the settings block ("FindStr") the same entry and the same
        // films come back.
        TConfig config;
        // The expression is stored under group "Films", key "FindStr". After the view state is
        // wiped, loading rebuilds the entry from it, and the filter pass shows the same films.
        StoreBaseSettings(f.base, config);
        QCOMPARE(config.ReadString(QStringLiteral("Films"), QStringLiteral("FindStr"), QString()),
                 expression);
        f.base.ViewState = {};
        LoadBaseSettings(f.base, config);
        QCOMPARE(f.base.ViewState.FilterItems.back().Search->Text, expression);
        f.base.FilterComboChange();
        QCOMPARE(f.ShownTitles(), found);
    }

    void aClosingBracketIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("alone") << "]";
        QTest::newRow("would end the value") << "a] or ОТМЕТКА=[отмечен";
        QTest::newRow("pair") << "[x]";
    }
    // A "]" would end the value early, and the text after it would be read as filter syntax, as in
    // the "would end the value" row. The refusal quotes the bracket.
    void aClosingBracketIsRefused() {
        QFETCH(QString, text);
        const QString why = TextSearchRefusal(text);
        QVERIFY(!why.isEmpty());
        QVERIFY(why.contains(QStringLiteral("\"]\"")));
    }

    // The saved mask named "Поиск" has mask index 2, so its expression comes from Exprs. It
    // carries no Search, so it is not taken for the search entry: SearchEntryIndex gives -1, and
    // TakeSearchEntry gives an empty text and removes nothing.
    void anotherSearchReplacesTheEntryAndASavedMaskNamedSearchSurvives() {
        TFixture f(3);
        f.Film(1)->Marked = 255;
        // A saved mask named like the search entry, last in the box: it is a
        // mask, applied with its own expression.
        f.base.SearchMasks.Names << QStringLiteral("Поиск");
        f.base.SearchMasks.Exprs << QStringLiteral("ОТМЕТКА=[отмечен]");
        f.base.ViewState.FilterItems.push_back({QStringLiteral("Поиск"), 2, std::nullopt});
        f.base.ViewState.FilterIndex = 2;
        f.base.FilterComboChange();
        QCOMPARE(f.ShownTitles(), QStringList{"Film 1"});
        QCOMPARE(SearchEntryIndex(f.base), -1);
        QCOMPARE(TakeSearchEntry(f.base), QString());
        QCOMPARE(int(f.base.ViewState.FilterItems.size()), 3);

        // The second search replaces the first instead of adding to the box, so 4 items remain,
        // with the entry at index 3. Item 2, the saved mask, keeps no Search.
        ApplySearchEntry(f.base, TextSearchExpression(QStringLiteral("film 0")));
        ApplySearchEntry(f.base, TextSearchExpression(QStringLiteral("film 2")));
        const std::vector<TFilterItem>& items = f.base.ViewState.FilterItems;
        QCOMPARE(int(items.size()), 4);
        QCOMPARE(SearchEntryIndex(f.base), 3);
        QVERIFY(!items[2].Search);
        QCOMPARE(f.ShownTitles(), QStringList{"Film 2"});
        // The filter search's own entry replaces it the same way.
        ApplySearchEntry(f.base, QStringLiteral("ОТМЕТКА=[отмечен]"));
        QCOMPARE(int(items.size()), 4);
        f.base.ViewState.FilterIndex = 2;
        f.base.FilterComboChange();
        QCOMPARE(f.ShownTitles(), QStringList{"Film 1"});

        // Taking the entry offers its expression; with it selected, no
        // item stays selected.
        f.base.ViewState.FilterIndex = 3;
        QCOMPARE(TakeSearchEntry(f.base), QStringLiteral("ОТМЕТКА=[отмечен]"));
        QCOMPARE(int(items.size()), 3);
        QCOMPARE(f.base.ViewState.FilterIndex, -1);
        QVERIFY(!items[2].Search);
    }
};

QTEST_MAIN(TestFilmActions)
#include "tst_filmactions.moc"
