// The film list without its widget: sorting, cached texts, rows that follow
// their films, quick search, range selection, the focus after deleting,
// window snapping and the plan of a painted cell.
#include "base/DateTime.h"
#include "base/FilmCellPlan.h"
#include "base/FilmTree.h"
#include "base/MyUtils.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Every entry the loop fills gets the same colours and fonts, so cell expectations hold for any
// column. The Sel set (size 10, style 1) and the NoSel set (size 8) differ, so a test can tell
// from the font which set a cell used.
TViewModes Modes() {
    TViewModes modes;
    for (int i = 0; i < 13; ++i) {
        modes[size_t(i)].ID = uint8_t(i);
        modes[size_t(i)].Visible = 1;
        modes[size_t(i)].PixelLen = 100;
        modes[size_t(i)].SelFore = 0x0000FF;     // red
        modes[size_t(i)].SelBack = 0x00FFFF;     // yellow
        modes[size_t(i)].NoSelFore = 0x000000;   // black
        modes[size_t(i)].NoSelBack = 0xFFFFFF;   // white
        modes[size_t(i)].SelCursor = 0xFF0000;   // blue
        modes[size_t(i)].NoSelCursor = 0x00FF00; // green
        modes[size_t(i)].SelFName = "DejaVu Sans";
        modes[size_t(i)].SelFSize = 10;
        modes[size_t(i)].SelFStyle = 1;
        modes[size_t(i)].NoSelFName = "DejaVu Sans";
        modes[size_t(i)].NoSelFSize = 8;
    }
    return modes;
}

// Clears Marked and IsNew so each test sets only the flags it checks. A disk of -2 removes every
// disk, and any other value becomes the first disk's number, so the default -1 keeps one disk
// numbered -1. This relies on NewFilm giving at least one disk, because front() is read otherwise.
// Created feeds the date sort.
std::unique_ptr<TFilmType> Film(const QString& title, int disk = -1, double created = 0) {
    auto film = NewFilm();
    film->TranslatedTitles.Add(title);
    film->Marked = 0;
    film->IsNew = 0;
    if (disk == -2)
        film->Disks.clear();
    else
        film->Disks.front()->Number = disk;
    film->Created = created;
    return film;
}

// The fixture owns the films, while the model only gets raw pointers from Show. modes is declared
// before tree, so the tree is built with a pointer to a filled table. Members are destroyed in
// reverse order, so the tree goes before the films and modes it points at.
struct Fixture {
    TViewModes modes = Modes();
    TFilmList films;
    TFilmTree tree{&modes};

    // Only stores the film. The model sees it after Show or an explicit model AddFilm.
    void Add(std::unique_ptr<TFilmType> film) { films.push_back(std::move(film)); }
    // Passes every owned film in insertion order. With a sort column set beforehand the model
    // sorts them; with -1 they keep this order.
    void Show() {
        std::vector<TFilmType*> shown;
        for (auto& f : films)
            shown.push_back(f.get());
        tree.Model().SetFilms(std::move(shown));
    }
    // Reads the first translated title of each row in display order, which is what the order
    // checks compare.
    QStringList Titles() const {
        QStringList out;
        for (int row = 0; row < tree.NodeCount(); ++row)
            out << tree.FilmAt(row)->TranslatedTitles.Get(0);
        return out;
    }
};

} // namespace

// QTEST_MAIN runs each private slot as a test. A slot with a _data partner runs once per row added
// there and reads the row through QFETCH.
class TestFilmModel : public QObject {
    Q_OBJECT
private slots:
    void sortByTitle_data();
    void sortByTitle();
    void sortByDiskNumberPutsNoDiskFirst();
    void sortByDateAndDirection();
    void addedFilmTakesSortedPlace();
    void selectionFollowsFilmsWhenSorted();
    void textsAreCachedUntilFilmChanges();
    void removedFilmLeavesNoTrace();
    void rowOfFollowsEveryChange();
    void rowOfFollowsManySingleEdits_data();
    void rowOfFollowsManySingleEdits();
    void scatteredRemovalKeepsSelectionOfTheRest();
    void toggleRepaintsEachRunOnce();
    void selectRowsByFilmId();
    void quickSearch_data();
    void quickSearch();
    void homeEndRanges();
    void copyFocusedColumnOfSelection();
    void focusAfterDelete_data();
    void focusAfterDelete();
    void snapRect_data();
    void snapRect();
    void togglesFlipFlagAndDirtyFixedPart();
    void selectionStatus();
    void stringsContain_data();
    void stringsContain();
    void cellPlanColoursAndCursor_data();
    void cellPlanColoursAndCursor();
    void cellPlanIcons_data();
    void cellPlanIcons();
    void cellPlanLines();
};

void TestFilmModel::sortByTitle_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("sorted");
    // Ёлки lands between Б and Ещё, which plain code-point order would not give, because Ё's code
    // point comes before А's.
    QTest::newRow("cyrillic") << QStringList{"Ёлки", "Бриллиантовая рука", "Асса", "Ещё"}
                              << QStringList{"Асса", "Бриллиантовая рука", "Ёлки", "Ещё"};
    // A title that is a prefix of another sorts before it: Мат, then Матрица, then Матрица 2.
    QTest::newRow("prefix first") << QStringList{"Матрица 2", "Матрица", "Мат"}
                                  << QStringList{"Мат", "Матрица", "Матрица 2"};
    // Equal but for case: they compare equal and keep their order.
    QTest::newRow("case ignored") << QStringList{"брат", "Брат", "БРАТ", "Альфа"}
                                  << QStringList{"Альфа", "брат", "Брат", "БРАТ"};
    // Cyrillic titles come before Latin ones, and alien precedes Zorro even though lower-case
    // letters have higher code points than upper-case ones.
    QTest::newRow("latin and cyrillic")
        << QStringList{"Zorro", "alien", "Аватар"} << QStringList{"Аватар", "alien", "Zorro"};
}

void TestFilmModel::sortByTitle() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, sorted);
    Fixture f;
    for (const QString& t : titles)
        f.Add(Film(t));
    // The sort column is set before Show, so SetFilms itself must put the films in order.
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    QCOMPARE(f.Titles(), sorted);
}

void TestFilmModel::sortByDiskNumberPutsNoDiskFirst() {
    Fixture f;
    f.Add(Film("b", 3));
    f.Add(Film("a", 0));
    f.Add(Film("c", -2)); // no disk at all
    f.Add(Film("d", 12));
    // 0, 3 and 12 must come out as numbers, and the film without disks must come before the disk
    // numbered 0.
    f.tree.Model().SetSortColumn(ckDiskNumbers, Qt::AscendingOrder);
    f.Show();
    // Numeric, not text order ("12" after "3"), and no disk (-1) before 0.
    QCOMPARE(f.Titles(), (QStringList{"c", "a", "b", "d"}));
}

void TestFilmModel::sortByDateAndDirection() {
    Fixture f;
    f.Add(Film("x", -1, 300));
    f.Add(Film("y", -1, 100));
    f.Add(Film("z", -1, 200));
    f.Show();
    // Show comes first, so these SetSortColumn calls reorder rows that are already shown. The
    // header signal fires at least once across each of the two sort changes.
    QSignalSpy header(&f.tree.Model(), &QAbstractItemModel::headerDataChanged);
    f.tree.Model().SetSortColumn(ckCreated, Qt::AscendingOrder);
    QCOMPARE(f.Titles(), (QStringList{"y", "z", "x"}));
    f.tree.Model().SetSortColumn(ckCreated, Qt::DescendingOrder);
    QCOMPARE(f.Titles(), (QStringList{"x", "z", "y"}));
    QVERIFY(header.count() >= 2);
    // No sort column keeps the order.
    f.tree.Model().SetSortColumn(-1, Qt::AscendingOrder);
    QCOMPARE(f.Titles(), (QStringList{"x", "z", "y"}));
    // Column -1 compares as equal here, which is why switching to it leaves the last order in
    // place.
    QCOMPARE(f.tree.Model().CompareFilms(f.films[0].get(), f.films[1].get(), -1), 0);
}

void TestFilmModel::addedFilmTakesSortedPlace() {
    Fixture f;
    f.Add(Film("Бета"));
    f.Add(Film("Дельта"));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    f.tree.FocusRow(1, true); // Дельта
    f.Add(Film("Альфа"));
    // AddFilm returns the row the film lands on. Альфа goes before Бета at 0. Гамма then falls
    // between Бета (1) and Дельта (3) at row 2.
    QCOMPARE(f.tree.Model().AddFilm(f.films.back().get()), 0);
    f.Add(Film("Гамма"));
    QCOMPARE(f.tree.Model().AddFilm(f.films.back().get()), 2);
    QCOMPARE(f.Titles(), (QStringList{"Альфа", "Бета", "Гамма", "Дельта"}));
    // The focused film stays focused.
    QCOMPARE(f.tree.FocusedFilm()->TranslatedTitles.Get(0), QString("Дельта"));
    // Adding a shown film again gives its row and no second one.
    QCOMPARE(f.tree.Model().AddFilm(f.films[0].get()), 1);
    // Adding an already shown film returns its current row and leaves the count at 4.
    QCOMPARE(f.tree.NodeCount(), 4);
}

void TestFilmModel::selectionFollowsFilmsWhenSorted() {
    Fixture f;
    for (const char* t : {"d", "c", "b", "a"})
        f.Add(Film(t));
    f.tree.Model().SetSortColumn(-1, Qt::AscendingOrder);
    f.Show();
    // FocusRow with true also selects the focused row: d at row 0 and c at row 1 end up selected
    // together.
    f.tree.FocusRow(0, true); // d
    f.tree.SelectRange(1, 1); // c
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    QCOMPARE(f.tree.FocusedFilm(), f.films[0].get());
    // After the title sort the rows are a b c d, so the selected c and d are found at rows 2 and
    // 3. The selection is tied to films, not row numbers.
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{2, 3}));
}

void TestFilmModel::textsAreCachedUntilFilmChanges() {
    Fixture f;
    f.Add(Film("Old"));
    f.Show();
    // The first call fills a cached text. Writing the title directly leaves that cache stale until
    // FilmChanged is called.
    QCOMPARE(f.tree.Model().CellText(0, ckTitle), QString("Old"));
    f.films[0]->TranslatedTitles.Put(0, "New");
    QCOMPARE(f.tree.Model().CellText(0, ckTitle), QString("Old"));
    QSignalSpy changed(&f.tree.Model(), &QAbstractItemModel::dataChanged);
    // FilmChanged drops the cached texts and emits exactly one dataChanged for the film.
    f.tree.Model().FilmChanged(f.films[0].get());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.tree.Model().CellText(0, ckTitle), QString("New"));
    // Column settings take effect once announced.
    f.modes[ckTitle].BefText = "<";
    f.tree.Model().ViewModesChanged();
    // The display role through index().data() applies the column's BefText prefix after
    // ViewModesChanged.
    QCOMPARE(f.tree.Model().index(0, ckTitle).data().toString(), QString("<New"));
}

void TestFilmModel::removedFilmLeavesNoTrace() {
    Fixture f;
    for (const char* t : {"a", "b", "c", "d", "e"})
        f.Add(Film(t));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    f.tree.FocusRow(4, false);
    // HomeEnd(false, true) acts as Shift+Home. Starting from the last row, it places the range
    // anchor on e.
    f.tree.HomeEnd(false, true); // anchor on "e"
    QCOMPARE(f.tree.RangeAnchor(), f.films[4].get());
    // ForgetFilm does more than clear the anchor. It also takes e out of the rows, since only a
    // and d remain after b and c are removed.
    f.tree.ForgetFilm(f.films[4].get());
    QVERIFY(!f.tree.RangeAnchor());
    f.tree.Model().RemoveFilms({f.films[1].get(), f.films[2].get()});
    QCOMPARE(f.Titles(), (QStringList{"a", "d"}));
    QCOMPARE(f.tree.Model().RowOf(f.films[4].get()), -1);
}

// The row of every film, asked after each kind of change, is where the
// film is.
void TestFilmModel::rowOfFollowsEveryChange() {
    Fixture f;
    for (const char* t : {"d", "b", "f"})
        f.Add(Film(t));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    // Checks in both directions. A film with a row must be shown at that row, and every shown row
    // must map back to itself through RowOf.
    auto check = [&](const char* step) {
        for (const auto& film : f.films) {
            const int row = f.tree.Model().RowOf(film.get());
            if (row >= 0)
                QVERIFY2(f.tree.FilmAt(row) == film.get(), step);
            else
                QVERIFY2(std::find(f.films.begin(), f.films.end(), film) != f.films.end(), step);
        }
        for (int row = 0; row < f.tree.NodeCount(); ++row)
            QVERIFY2(f.tree.Model().RowOf(f.tree.FilmAt(row)) == row, step);
    };
    check("shown");
    f.Add(Film("a")); // at the front: every row moves
    f.tree.Model().AddFilm(f.films.back().get());
    check("added first");
    f.Add(Film("z")); // at the end
    f.tree.Model().AddFilm(f.films.back().get());
    check("added last");
    f.tree.Model().RemoveFilms({f.films[1].get()});
    check("removed");
    // A removed film answers -1 rather than a stale row.
    QCOMPARE(f.tree.Model().RowOf(f.films[1].get()), -1);
    f.tree.Model().SetSortColumn(ckTitle, Qt::DescendingOrder);
    check("sorted");
    // The descending sort works on the films left: a, d, f and z.
    QCOMPARE(f.Titles(), (QStringList{"z", "f", "d", "a"}));
    // After Clear, no film has a row.
    f.tree.Model().Clear();
    QCOMPARE(f.tree.Model().RowOf(f.films[0].get()), -1);
}

// Films added and removed one at a time, in and out of order: every row
// asked between the edits is where its film is, however many edits pile up.
// How often rows are asked for decides when the row index is made again:
// often (every film every few edits), one film per edit, or so rarely that
// more edits pile up than the index keeps track of.
void TestFilmModel::rowOfFollowsManySingleEdits_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("askEvery");
    QTest::addColumn<bool>("askAll");
    // 300 edits, with every shown film asked every third edit.
    QTest::newRow("all films, often") << 300 << 3 << true;
    // 2000 edits, with one random film asked after each.
    QTest::newRow("one film per edit") << 2000 << 1 << false;
    // 2600 edits asked only at steps 0 and 1300, so about 1300 edits pile up between asks.
    QTest::newRow("rarely") << 2600 << 1300 << true;
}

void TestFilmModel::rowOfFollowsManySingleEdits() {
    QFETCH(int, steps);
    QFETCH(int, askEvery);
    QFETCH(bool, askAll);
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.Add(Film(QStringLiteral("t%1").arg(i * 7 % 40, 3, 10, QLatin1Char('0'))));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    TFilmTreeModel& model = f.tree.Model();
    // shown mirrors what the model should hold, in insertion order, not row order.
    std::vector<TFilmType*> shown;
    for (const auto& film : f.films)
        shown.push_back(film.get());
    // A linear congruential generator with a fixed seed makes every run repeat the same edits.
    // Shifting by 16 uses the high bits, since the low bits of such a generator cycle quickly.
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < steps; ++step) {
        // About half the steps remove a random film. The size check keeps at least one film, so
        // next never gets 0 as a modulus.
        if (next(2) == 0 && shown.size() > 1) {
            const size_t i = next(uint32_t(shown.size()));
            model.RemoveFilm(shown[i]);
            shown.erase(shown.begin() + std::ptrdiff_t(i));
        } else {
            // Random titles t000..t999 can repeat, so equal titles also have to keep correct rows.
            f.Add(Film(QStringLiteral("t%1").arg(next(1000), 3, 10, QLatin1Char('0'))));
            model.AddFilm(f.films.back().get());
            shown.push_back(f.films.back().get());
        }
        // Asked now and then, as the edit commands do.
        if (step % askEvery == 0) {
            // askAll checks every shown film. Otherwise one random index i is checked through the
            // range [i, i + 1).
            const size_t from = askAll ? 0 : next(uint32_t(shown.size()));
            const size_t to = askAll ? shown.size() : from + 1;
            for (size_t i = from; i < to; ++i) {
                const int row = model.RowOf(shown[i]);
                QVERIFY(row >= 0);
                QCOMPARE(model.FilmAt(row), shown[i]);
            }
        }
    }
    QCOMPARE(model.NodeCount(), int(shown.size()));
    for (int row = 0; row < model.NodeCount(); ++row)
        QCOMPARE(model.RowOf(model.FilmAt(row)), row);
    // The rows must still be in title order, with neighbours allowed to compare equal.
    for (int row = 1; row < model.NodeCount(); ++row)
        QVERIFY(model.CompareFilms(model.FilmAt(row - 1), model.FilmAt(row), ckTitle) <= 0);
}

// Rows removed from many places at once: the rest keep their order, their
// selection and the focus.
void TestFilmModel::scatteredRemovalKeepsSelectionOfTheRest() {
    Fixture f;
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h"})
        f.Add(Film(t));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    // Focusing f with true selects it as well. SelectRows then adds b, c, g and h.
    f.tree.FocusRow(5, true);        // f
    f.tree.SelectRows({1, 2, 6, 7}); // b c g h
    f.tree.Model().RemoveFilms(
        {f.films[0].get(), f.films[2].get(), f.films[4].get(), f.films[7].get()});
    // Removing a, c, e and h leaves b d f g. Of these, b, f and g were selected, so they sit at
    // rows 0, 2 and 3.
    QCOMPARE(f.Titles(), (QStringList{"b", "d", "f", "g"}));
    QCOMPARE(f.tree.FocusedFilm(), f.films[5].get());
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{0, 2, 3}));
    for (int row = 0; row < f.tree.NodeCount(); ++row)
        QCOMPARE(f.tree.Model().RowOf(f.tree.FilmAt(row)), row);
}

// A hot key over a selection flips every selected film and repaints each
// run of adjacent rows with one signal.
void TestFilmModel::toggleRepaintsEachRunOnce() {
    Fixture f;
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g"})
        f.Add(Film(t));
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    // This focus does not select, so the selection is exactly the two ranges. The second
    // SelectRange adds to the first rather than replacing it.
    f.tree.FocusRow(0, false);
    f.tree.SelectRange(0, 2);
    f.tree.SelectRange(4, 5);
    QSignalSpy changed(&f.tree.Model(), &QAbstractItemModel::dataChanged);
    QVERIFY(f.tree.ForEachSelected(ToggleViewed));
    // Rows 0–2 and 4–5 are two runs, so two dataChanged signals carry the top-left and
    // bottom-right of each run.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);
    QCOMPARE(changed[0][1].toModelIndex().row(), 2);
    QCOMPARE(changed[1][0].toModelIndex().row(), 4);
    QCOMPARE(changed[1][1].toModelIndex().row(), 5);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(f.films[size_t(i)]->Viewed != 0, i <= 2 || i == 4 || i == 5);
}

void TestFilmModel::selectRowsByFilmId() {
    Fixture f;
    for (const char* t : {"c", "a", "b", "d"})
        f.Add(Film(t));
    for (int i = 0; i < 4; ++i)
        f.films[size_t(i)]->FilmId = 10 + i;
    f.tree.Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    f.Show();
    // Films c, a, b, d carry ids 10..13. After sorting, a (11) is row 0, b (12) row 1, c (10) row
    // 2 and d (13) row 3.
    const auto rowOf = f.tree.RowsByFilmId();
    QCOMPARE(rowOf.at(10), 2); // "c"
    QCOMPARE(rowOf.at(11), 0); // "a"
    // -1 and 99 are out of range and ignored. The rest are selected in row order regardless of the
    // order given.
    f.tree.SelectRows({rowOf.at(13), rowOf.at(11), rowOf.at(12), -1, 99});
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{0, 1, 3}));
}

void TestFilmModel::quickSearch_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("found");
    // Rows: Абв, Бар, бант, Барс, Вода
    QTest::newRow("any case") << -1 << "БА" << false << 1;
    // The search starts after from, so row 1 itself is skipped and бант at row 2 is found.
    QTest::newRow("after from") << 1 << "ба" << false << 2;
    QTest::newRow("longer text") << -1 << "барс" << false << 3;
    // Nothing matches even with wrapping, so the result is -1.
    QTest::newRow("no match") << -1 << "бaz" << true << -1;
    // Only Абв at row 0 matches, which lies before from. It is found only when wrapping is
    // allowed.
    QTest::newRow("no wrap") << 3 << "аб" << false << -1;
    QTest::newRow("wraps once") << 3 << "аб" << true << 0;
    // Empty text matches the first row after from.
    QTest::newRow("empty text") << 2 << "" << false << 3;
}

void TestFilmModel::quickSearch() {
    QFETCH(int, from);
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, found);
    Fixture f;
    for (const char* t : {"Абв", "Бар", "бант", "Барс", "Вода"})
        f.Add(Film(QString::fromUtf8(t)));
    f.tree.Model().SetSortColumn(-1, Qt::AscendingOrder);
    f.Show();
    f.tree.FocusRow(0, true);
    // Quick search looks in the focused column, so the title column is chosen here.
    f.tree.SetFocusedColumn(ckTitle);
    QCOMPARE(f.tree.QuickSearchFind(from, text, wrap), found);
}

void TestFilmModel::homeEndRanges() {
    Fixture f;
    for (const char* t : {"a", "b", "c", "d", "e"})
        f.Add(Film(t));
    f.Show();
    f.tree.FocusRow(2, true);
    // Shift+Home from row 2 selects rows 0..2 with the anchor on row 2, and the focus stays put.
    f.tree.HomeEnd(false, true);
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{0, 1, 2}));
    QCOMPARE(f.tree.FocusedRow(), 2);
    // Shift+End after Shift+Home: from the anchor to the end, the earlier
    // range gone.
    f.tree.HomeEnd(true, true);
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{2, 3, 4}));
    QCOMPARE(f.tree.FocusedRow(), 2);
    // A plain End moves the focus to the last row, selects only that row and drops the anchor.
    f.tree.HomeEnd(true, false);
    QCOMPARE(f.tree.SelectedRows(), (std::vector<int>{4}));
    QCOMPARE(f.tree.FocusedRow(), 4);
    QVERIFY(!f.tree.RangeAnchor());
}

void TestFilmModel::copyFocusedColumnOfSelection() {
    Fixture f;
    for (const char* t : {"a", "b", "c", "d"})
        f.Add(Film(t));
    f.Show();
    f.tree.FocusRow(3, true);
    f.tree.SetFocusedColumn(ckTitle);
    // With a single selected row the text has no separator.
    QCOMPARE(f.tree.SelectedColumnText(), QString("d"));
    f.tree.SelectRange(0, 1);
    // The selected rows 0, 1 and 3 are joined in row order with CRLF and no trailing separator.
    QCOMPARE(f.tree.SelectedColumnText(), QString("a\r\nb\r\nd"));
}

void TestFilmModel::focusAfterDelete_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("focus");
    // Every row fits one rule: the row after the last deleted one, else the row before the first,
    // else -1. Here 2 is last, so 3.
    QTest::newRow("middle") << QList<int>{1, 2} << 5 << 3;
    // The last deleted row is 3, so the row after it, 4.
    QTest::newRow("gap") << QList<int>{0, 3} << 5 << 4;
    // Nothing follows row 4, so the row before the first deleted one, 2.
    QTest::newRow("last films") << QList<int>{3, 4} << 5 << 2;
    QTest::newRow("all") << QList<int>{0, 1, 2} << 3 << -1;
    // Nothing follows row 4 and nothing precedes row 0, so -1 even though rows 1–3 survive.
    QTest::newRow("first and last") << QList<int>{0, 4} << 5 << -1;
    QTest::newRow("none") << QList<int>{} << 5 << -1;
}

void TestFilmModel::focusAfterDelete() {
    QFETCH(QList<int>, selected);
    QFETCH(int, count);
    QFETCH(int, focus);
    QCOMPARE(TFilmTree::FocusAfterDelete(std::vector<int>(selected.begin(), selected.end()), count),
             focus);
}

void TestFilmModel::snapRect_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("result");
    QTest::addColumn<bool>("snapped");
    // Other window: (100, 100) 200 x 100, so right 300, bottom 200. Ours is
    // 50 x 40.
    QTest::newRow("right edge, 9 px") << QPoint(309, 500) << QPoint(300, 500) << true;
    // At exactly 10 px nothing snaps, so the reach is under 10 px.
    QTest::newRow("right edge, 10 px") << QPoint(310, 500) << QPoint(310, 500) << false;
    // Our right edge is 41 + 50 = 91, which is 9 px from the other's left edge 100. x becomes 50.
    QTest::newRow("left edge") << QPoint(41, 500) << QPoint(50, 500) << true;
    QTest::newRow("below") << QPoint(500, 191) << QPoint(500, 200) << true;
    // Our bottom is 65 + 40 = 105, which is near the other's top 100. y becomes 60.
    QTest::newRow("above") << QPoint(500, 65) << QPoint(500, 60) << true;
    // Both axes snap at once.
    QTest::newRow("corner") << QPoint(305, 195) << QPoint(300, 200) << true;
    QTest::newRow("far") << QPoint(500, 500) << QPoint(500, 500) << false;
}

void TestFilmModel::snapRect() {
    QFETCH(QPoint, pos);
    QFETCH(QPoint, result);
    QFETCH(bool, snapped);
    // pos is changed in place, and the return value tells whether anything snapped.
    QCOMPARE(SnapRect(pos, QRect(100, 100, 200, 100), QSize(50, 40)), snapped);
    QCOMPARE(pos, result);
}

void TestFilmModel::togglesFlipFlagAndDirtyFixedPart() {
    // A fixed clock lets Modified be compared exactly with Now.
    Clock::SetFixedNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    auto stored = Film("a");
    // A record with an offset, an end and no dirty flag counts as stored. Only then does a toggle
    // mark its fixed part dirty.
    stored->RecordOffset = 10;
    stored->RecordEnd = 100;
    stored->RecordDirty = 0;
    ToggleViewed(*stored);
    // Flags use 255 for on and 0 for off, and a second toggle turns the flag back off.
    QCOMPARE(stored->Viewed, uint8_t(255));
    QCOMPARE(stored->FixedDirty, uint8_t(1));
    QCOMPARE(stored->Modified, Clock::Now());
    ToggleViewed(*stored);
    QCOMPARE(stored->Viewed, uint8_t(0));
    auto fresh = Film("b"); // never stored: the whole record is dirty already
    ToggleMarked(*fresh);
    ToggleNew(*fresh);
    QCOMPARE(fresh->Marked, uint8_t(255));
    QCOMPARE(fresh->IsNew, uint8_t(255));
    QCOMPARE(fresh->FixedDirty, uint8_t(0));
    // Resets the clock so later tests see real time.
    Clock::SetFixedNow(std::nullopt);
}

void TestFilmModel::selectionStatus() {
    Fixture f;
    for (int i = 0; i < 3; ++i) {
        auto film = Film(QString::number(i));
        auto file = std::make_unique<TVideoFile>();
        file->FirstVideo = std::make_unique<TVideoStream>();
        // Durations are 600, 1200 and 1800 s, one stream per film.
        file->FirstVideo->Duration = 600 * (i + 1);
        film->Disks.front()->Files.push_back(std::move(file));
        f.Add(std::move(film));
    }
    f.Show();
    // The shown and marked counts are set directly, so the first two figures come straight from
    // these fields.
    f.tree.ShownCount = 3;
    f.tree.MarkedCount = 1;
    f.tree.FocusRow(1, true);
    // Only the focused row 1 is selected, and its 1200 s reads as 0:20:00.
    QCOMPARE(f.tree.SelectionStatusText(), QString("3/1/1 = 0:20:00"));
    f.tree.SelectRange(0, 2);
    // All three are selected: 600 + 1200 + 1800 = 3600 s, or 1:00:00.
    QCOMPARE(f.tree.SelectionStatusText(), QString("3/1/3 = 1:00:00"));
}

void TestFilmModel::stringsContain_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("found");
    // Lines: "Иван Петров", "Ёжик в тумане"
    QTest::newRow("exact part") << "Петров" << false << true;
    QTest::newRow("case differs") << "петров" << false << false;
    QTest::newRow("case ignored") << "петров" << true << true;
    QTest::newRow("yo ignored") << "ЁЖИК" << true << true;
    QTest::newRow("second line") << "в тум" << false << true;
    // Each line is searched on its own, so text spanning the line break is not found.
    QTest::newRow("across lines") << "Петров Ёжик" << true << false;
    QTest::newRow("empty text") << "" << false << true;
}

void TestFilmModel::stringsContain() {
    QFETCH(QString, text);
    QFETCH(bool, ignoreCase);
    QFETCH(bool, found);
    QCOMPARE(StringsContain({"Иван Петров", "Ёжик в тумане"}, text, ignoreCase), found);
    // An empty list finds nothing, even for empty text that matches any non-empty list.
    QVERIFY(!StringsContain({}, text, ignoreCase));
}

void TestFilmModel::cellPlanColoursAndCursor_data() {
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("focusedNode");
    QTest::addColumn<bool>("focusedColumn");
    QTest::addColumn<int>("background");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("cursor");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("bold");
    // The mode values are read with the low byte as red. For example, SelBack 0x00FFFF becomes
    // (255, 255, 0), which is yellow.
    const QColor white(255, 255, 255), yellow(255, 255, 0), red(255, 0, 0), blue(0, 0, 255),
        green(0, 255, 0), black(0, 0, 0);
    const int back = int(TCellBackground::Back), cursor = int(TCellBackground::Cursor),
              focused = int(TCellBackground::FocusedCursor);
    QTest::newRow("plain") << false << false << false << false << back << white << green << black
                           << false;
    // A marked film uses the Sel set even when not selected.
    QTest::newRow("marked") << true << false << false << false << back << yellow << blue << red
                            << true;
    // Selection shows only as the cursor in the focused column.
    QTest::newRow("selected, other column")
        << false << true << false << false << back << white << green << black << false;
    QTest::newRow("selected, cursor column")
        << false << true << false << true << cursor << white << green << black << false;
    QTest::newRow("marked selected")
        << true << true << false << true << cursor << yellow << blue << red << true;
    // A focused row in the focused column that is also selected gets FocusedCursor.
    QTest::newRow("focused") << false << true << true << true << focused << white << green << black
                             << false;
    // Without selection the background stays Back, but the focus rectangle is still drawn, since
    // it depends only on focusedNode and focusedColumn.
    QTest::newRow("focused, not selected")
        << true << false << true << true << back << yellow << blue << red << true;
}

void TestFilmModel::cellPlanColoursAndCursor() {
    QFETCH(bool, marked);
    QFETCH(bool, selected);
    QFETCH(bool, focusedNode);
    QFETCH(bool, focusedColumn);
    QFETCH(int, background);
    QFETCH(QColor, back);
    QFETCH(QColor, cursor);
    QFETCH(QColor, text);
    QFETCH(bool, bold);
    TViewModes modes = Modes();
    TCellLook look;
    look.ViewModes = &modes;
    auto film = Film("x");
    film->Marked = marked ? 255 : 0;
    const TCellPlan plan = PlanFilmCell(film.get(), "x", ckTitle, QSize(100, 20), look,
                                        {selected, focusedNode, focusedColumn, true});
    QCOMPARE(int(plan.Background), background);
    QCOMPARE(plan.Back, back);
    QCOMPARE(plan.Cursor, cursor);
    QCOMPARE(plan.TextColor, text);
    QCOMPARE(plan.Font.bold(), bold);
    // Point size becomes pixels at 96/72 with integer division: 10 gives 13 and 8 gives 10.
    QCOMPARE(plan.Font.pixelSize(), (marked ? 10 : 8) * 96 / 72);
    QCOMPARE(plan.FocusRect, focusedNode && focusedColumn);
    if (plan.Background == TCellBackground::FocusedCursor)
        QCOMPARE(plan.CursorRect, QRect(1, 1, 98, 19));
}

void TestFilmModel::cellPlanIcons_data() {
    QTest::addColumn<int>("mediaType");
    QTest::addColumn<bool>("viewed");
    QTest::addColumn<bool>("firstColumn");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<int>("textX");
    // ShowDVD and View on, the other switches off.
    QTest::newRow("viewed DVD") << 0 << true << true << QList<int>{2, 20} << 40;
    // Only media type 0 gets the DVD icon at x 2. The viewed icon keeps its place at x 20 either
    // way.
    QTest::newRow("viewed other") << 3 << true << true << QList<int>{20} << 40;
    // The text starts at 40 in the first column however many icons are drawn, so the icon space is
    // always reserved.
    QTest::newRow("DVD not viewed") << 0 << false << true << QList<int>{2} << 40;
    // Other columns draw no icons, and their text starts at 2.
    QTest::newRow("not first column") << 0 << true << false << QList<int>{} << 2;
}

void TestFilmModel::cellPlanIcons() {
    QFETCH(int, mediaType);
    QFETCH(bool, viewed);
    QFETCH(bool, firstColumn);
    QFETCH(QList<int>, xs);
    QFETCH(int, textX);
    TViewModes modes = Modes();
    TCellLook look;
    look.ViewModes = &modes;
    look.ShowDVD = true;
    look.View = true;
    look.RowHeight = 22;
    auto film = Film("x");
    film->MediaType = mediaType;
    film->Viewed = viewed ? 255 : 0;
    TCellState state;
    state.FirstColumn = firstColumn;
    const TCellPlan plan = PlanFilmCell(film.get(), "x", ckTitle, QSize(100, 22), look, state);
    QList<int> got;
    for (const TCellIcon& icon : plan.Icons)
        got << icon.X;
    QCOMPARE(got, xs);
    QCOMPARE(plan.TextRect.left(), textX);
    QCOMPARE(plan.TextRect.right(), 97);
    // With row height 22 and font size 8: (22 - 8) / 2 - 3 = 4.
    QCOMPARE(plan.TextRect.top(), (22 - 8) / 2 - 3);
    if (firstColumn)
        QCOMPARE(plan.IconY, (22 - 16) / 2 - 1 - 1);
}

void TestFilmModel::cellPlanLines() {
    TViewModes modes = Modes();
    TCellLook look;
    look.ViewModes = &modes;
    look.HorzLines = true;
    look.VertLines = true;
    look.LineStyle = 1;
    look.LineColor = 0x808080;
    auto film = Film("x");
    TCellPlan plan = PlanFilmCell(film.get(), "x", ckTitle, QSize(50, 20), look, {});
    // A default state draws the top and right lines and no focus rectangle.
    QVERIFY(plan.TopLine && plan.RightLine && !plan.FocusRect);
    // 0x808080 has equal bytes, so byte order does not matter: (128, 128, 128).
    QCOMPARE(plan.LineColor, QColor(128, 128, 128));
    QCOMPARE(plan.LinePen, LineStyleToPenStyle(1));
    // With every state flag set, the focus rectangle replaces the top line.
    plan = PlanFilmCell(film.get(), "x", ckTitle, QSize(50, 20), look, {true, true, true, true});
    QVERIFY(plan.FocusRect && !plan.TopLine);
    // A node without film gets only its lines.
    plan = PlanFilmCell(nullptr, "", ckTitle, QSize(50, 20), look, {});
    QVERIFY(!plan.HasFilm && plan.TopLine && plan.RightLine && plan.Icons.empty());
    // Stored switches off: no lines at all.
    look.HorzLines = look.VertLines = false;
    plan = PlanFilmCell(film.get(), "x", ckTitle, QSize(50, 20), look, {});
    QVERIFY(!plan.TopLine && !plan.RightLine);
}

// QTEST_MAIN supplies main and runs the slots. The moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(TestFilmModel)
#include "tst_filmmodel.moc"
