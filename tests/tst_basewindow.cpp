// The base window driven through its widgets: filter, keys, hot keys, range
// selection, quick search, deleting with its focus rules, the header, the
// cell plans the delegate paints, activation, closing and copying into a
// partner base.
#include "base/Config.h"
#include "base/ConfigClass.h"
#include "base/DateTime.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTexts.h"
#include "base/gui/FilmArt.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>
#include <map>

namespace {

// Stands in for the window's host and records what the window tells it: the status text for each
// panel, the busy and progress flags, and every base it is asked to free. OpenBases returns
// whatever the test put in bases, and each Window adds its own base there.
class TFakeHost : public THost {
public:
    std::map<int, QString> status;
    std::vector<TFilmClass*> bases;
    std::vector<TFilmClass*> freed;
    bool busy = false;
    bool progress = false;
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    void SetBusy(bool b) override { busy = b; }
    void SetProgressVisible(bool v) override { progress = v; }
    std::vector<TFilmClass*> OpenBases() override { return bases; }
    void FreeBase(TFilmClass* base) override { freed.push_back(base); }
};

// Answers every MessageDlg with answer, which is Yes unless a test changes it, and keeps each
// question's text in asked, so a test can count the prompts and compare their wording.
class TFakePrompts : public TSilentPrompts {
public:
    TModalResult answer = TModalResult::Yes;
    QStringList asked;
    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons) override {
        asked << text;
        return answer;
    }
};

// Window hands these titles out round-robin. Their file order (Вий, Бриллиантовая рука, Асса,
// Брат, Бумер, ...) decides the rows, sort results and quick-search matches the tests expect.
const char* const Titles[] = {"Вий",     "Бриллиантовая рука",
                              "Асса",    "Брат",
                              "Бумер",   "Вокзал для двоих",
                              "Гараж",   "Бег",
                              "Девчата", "Ёлки",
                              "Жмурки",  "Зеркало"};

// Builds an unmarked, not-new film with one disk numbered number and one video file of seconds
// length. Odd numbers get the genre Комедия and even numbers Драма, so the filter tests can count
// the comedies. For example, number 3 gives Комедия, RecordOffset 300 and RecordEnd 390.
std::unique_ptr<TFilmType> MakeNumberedFilm(const QString& title, int number, int seconds) {
    auto film = NewFilm();
    film->Marked = 0;
    film->IsNew = 0;
    film->TranslatedTitles.Add(title);
    film->OriginalTitles.Add(QStringLiteral("Original %1").arg(number));
    film->Details.Put(dlGenre, number % 2 ? "Комедия" : "Драма");
    film->Disks.front()->Number = number;
    auto file = std::make_unique<TVideoFile>();
    file->FirstVideo = std::make_unique<TVideoStream>();
    file->FirstVideo->Duration = seconds;
    // Packs the width into the high 16 bits and the height into the low 16 bits.
    file->FirstVideo->Resolution = 720 << 16 | 576;
    film->Disks.front()->Files.push_back(std::move(file));
    // Stored in the file, unless the test says otherwise.
    film->RecordOffset = 100 * number;
    film->RecordEnd = 100 * number + 90;
    film->RecordDirty = 0;
    return film;
}

// One base window built the same way for every test. Film i gets Titles[i % 12], disk number i and
// 600 * (i + 1) seconds, so the films run 10, 20, 30, ... minutes. The tests read the FilmId of
// film i as i.
struct Window {
    TFakeHost host;
    TFakePrompts prompts;
    TFilmClass base{QString(), false, QStringLiteral("Тест"), &host, &prompts};
    std::unique_ptr<TMyForm> form;
    TFilmView* view = nullptr;

    // Settings, hot keys and films go into the base before the form is built on it. Once the form
    // is shown, sort column -1 keeps file order, so row r shows Films[r], and FilterComboChange
    // fills the tree. Row 0 and the title column start focused, with the view active and holding
    // the keyboard focus so key clicks reach it.
    explicit Window(int films = 8) {
        SetDefaultSettings(base);
        base.ViewModes[2].Visible = 1;  // title
        base.ViewModes[11].Visible = 1; // disk numbers
        base.HotKeys = DefaultHotKeys();
        for (int i = 0; i < films; ++i) {
            base.Films.push_back(
                MakeNumberedFilm(QString::fromUtf8(Titles[i % 12]), i, 600 * (i + 1)));
            // The id is pre-incremented from the base's LastFilmId. The tests rely on the result:
            // after copying, for example, the partner's next ids follow its own last one.
            base.Films.back()->FilmId = ++base.LastFilmId;
        }
        // OpenBases then lists this base.
        host.bases.push_back(&base);
        form = std::make_unique<TMyForm>(base);
        view = form->Tree();
        view->ApplyViewModes();
        form->FillFilterCombo();
        form->resize(500, 400);
        form->show();
        // Set after the form exists, so the following FilterComboChange fills the tree in file
        // order.
        base.Tree->Model().SetSortColumn(-1, Qt::AscendingOrder); // file order
        base.FilterComboChange();
        base.Tree->FocusRow(0, true);
        base.Tree->SetFocusedColumn(ckTitle);
        QApplication::setActiveWindow(form.get());
        view->setFocus();
    }
    TFilmTree& tree() { return *base.Tree; }
    // First translated title of the film shown at row, not of Films[row]; the two differ once a
    // test sorts.
    QString title(int row) { return tree().FilmAt(row)->TranslatedTitles.Get(0); }
    // Goes through QTest, so the key passes through the view's own key handling as a user's press
    // would.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(view, Qt::Key(k), m);
    }
};

// Types text the way a keyboard does, Cyrillic included.
void Type(QWidget* widget, const QString& text) {
    // Each character is sent as a press and a release with key code 0 and only the text set. The
    // receiving widget must therefore go by the event's text, which is how characters with no
    // Qt::Key value arrive.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// Each slot builds its own Window or Windows, so no base, form or tree carries over from one test
// to the next.
class TestBaseWindow : public QObject {
    Q_OBJECT
private slots:
    void filterFillsTreeAndStatus();
    void filterItems_data();
    void filterItems();
    void badMaskKeepsTree();
    void addFilmNodeKeepsFocusAndCounts();
    void changedFilmMovesWithItsFocus();
    void homeEndAndRange();
    void copyFocusedColumn();
    void hotKeysToggleSelectedFilms();
    void newFilmAndEditEvents();
    void ctrlArrowsResizeFocusedColumn();
    void arrowKeysRefreshStatus();
    void quickSearchTyping();
    void quickSearchKeys();
    void quickSearchOnEmptyTree();
    void quickSearchWithoutFocusStartsAtFirstFilm();
    void deleteFocus_data();
    void deleteFocus();
    void deleteAnswerNoKeepsAll();
    void deleteNeverStoredFreesIt();
    void deleteShownRecycledOnce();
    void headerClickSorts();
    void headerDragAndResizeWriteViewModes();
    void delegatePaintsPlans();
    void activationTags();
    void closing();
    void copyIntoPartner();
    void copyIntoFilteredPartner_data();
    void copyIntoFilteredPartner();
    void copyRefiltersSenderWithoutFailing_data();
    void copyRefiltersSenderWithoutFailing();
    void viewStateRoundTrip();
    void defaultsSortByTheTitleColumn();
    void manySelectedFilmsRestored();
    void texture_data();
    void texture();
    void screenshot();
};

// The second status panel reads as shown/marked/selected followed by a total time.
void TestBaseWindow::filterFillsTreeAndStatus() {
    Window w(5);
    QCOMPARE(w.tree().NodeCount(), 5);
    // The first panel carries the mode text.
    QCOMPARE(w.host.status[1], QString("Работа с базой"));
    // 5 shown, none marked; lengths 10+20+30+40+50 minutes.
    QCOMPARE(w.host.status[2], QString("5/0/0 = 2:30:00"));
    // The busy and progress flags are switched off again once filtering ends.
    QVERIFY(!w.host.busy && !w.host.progress);
    // Recycled films show only with ShowDeleted.
    w.base.Films[1]->Status = FilmStatusRecycled;
    w.base.FilterComboChange();
    QCOMPARE(w.tree().NodeCount(), 4);
    w.base.ShowDeleted = 1;
    w.base.FilterComboChange();
    QCOMPARE(w.tree().NodeCount(), 5);
}

// Six films: numbers 1, 3 and 5 are comedies, and the test marks films 0 and 3. The rows expect 6
// shown for all films, 2 for marked, 3 for the genre search, and 6 for an item whose mask index
// 999 lies beyond the list. With no item selected, all 6 are still shown, yet MatchesFilter is
// false. The matches column judges film 5, an unmarked comedy.
void TestBaseWindow::filterItems_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("matches");
    // The default masks: 0 all films, 1 marked; "Поиск" appended last.
    QTest::newRow("all films") << 0 << 6 << true;
    QTest::newRow("marked") << 1 << 2 << false;
    // -2 and -3 are markers that filterItems replaces with the index of an item it appends; -1 is
    // passed on unchanged as no selection.
    QTest::newRow("search item") << -2 << 3 << true;
    QTest::newRow("mask index beyond the list") << -3 << 6 << true;
    QTest::newRow("no item") << -1 << 6 << false;
}

void TestBaseWindow::filterItems() {
    QFETCH(int, item);
    QFETCH(int, shown);
    QFETCH(bool, matches);
    Window w(6);
    w.base.Films[0]->Marked = 255;
    w.base.Films[3]->Marked = 255;
    auto& items = w.base.ViewState.FilterItems;
    // Appends the row's item and points the index at it.
    if (item == -2) {
        items.push_back({QStringLiteral("Поиск"), 0, TSearchSave{"ЖАНР=[Комедия]"}});
        item = int(items.size()) - 1;
    } else if (item == -3) {
        items.push_back({QStringLiteral("Сломанный"), 999, std::nullopt});
        item = int(items.size()) - 1;
    }
    w.base.ViewState.FilterIndex = item;
    w.base.FilterComboChange();
    QCOMPARE(w.tree().NodeCount(), shown);
    // MatchesFilter chooses the expression alike; it ignores the status.
    w.base.Films[5]->Status = FilmStatusRecycled;
    // Film 5 is a comedy and unmarked, so it fails only the marked item and the no-item case.
    QCOMPARE(w.base.MatchesFilter(*w.base.Films[5]), matches);
}

// A search whose date clause holds a value that does not convert.
void TestBaseWindow::badMaskKeepsTree() {
    Window w(4);
    w.base.ViewState.FilterItems.push_back(
        {QStringLiteral("Поиск"), 0, TSearchSave{"ДАТА_СОЗДАНИЯ>[не дата]"}});
    w.form->FillFilterCombo();
    // Choosing the appended entry through the combo runs the filter. The test expects exactly one
    // message and the tree left at its 4 nodes.
    w.form->FilterCombo()->setCurrentIndex(w.form->FilterCombo()->count() - 1);
    // A clear message, the tree as it was, no busy animation left running.
    QCOMPARE(w.prompts.asked.size(), 1);
    QCOMPARE(w.tree().NodeCount(), 4);
    QVERIFY(!w.host.busy && !w.host.progress);
}

// Sorted by title, the four films read Асса, Брат, Бриллиантовая рука, Вий, so row 2 is
// Бриллиантовая рука. Аэлита sorts in at row 1, which pushes the focused film to row 3, yet the
// focus stays on it. The new film is marked, so MarkedCount becomes 1 and ShownCount 5.
void TestBaseWindow::addFilmNodeKeepsFocusAndCounts() {
    Window w(4);
    w.base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    w.base.Tree->FocusRow(2, true);
    TFilmType* focused = w.tree().FocusedFilm();
    auto film = MakeNumberedFilm("Аэлита", 40, 60);
    film->Marked = 255;
    TFilmType* added = film.get();
    w.base.Films.push_back(std::move(film));
    // The test checks that the filter accepts the film before handing it to AddFilmNode.
    QVERIFY(w.base.MatchesFilter(*added));
    w.base.AddFilmNode(added);
    QCOMPARE(w.tree().FilmAt(1), added); // Асса, Аэлита, Брат, ...
    QCOMPARE(w.tree().FocusedFilm(), focused);
    QCOMPARE(w.tree().ShownCount, 5);
    QCOMPARE(w.tree().MarkedCount, 1);
}

// Sorted by the date of change, an edit dates the focused film now: its row
// moves to the end in the widget too, the focus goes with it, and the keys
// walk the rows in their new order.
void TestBaseWindow::changedFilmMovesWithItsFocus() {
    // Modified values 40000 + i make ascending order equal to file order. Raising film 1 to 50000
    // moves it last, so the rows become films 0, 2, 3, 4, 5, 1. Up from row 5 therefore reaches
    // film 5, Home reaches film 0, and Down from there reaches film 2.
    Window w(6);
    for (int i = 0; i < 6; ++i)
        w.base.Films[size_t(i)]->Modified = 40000 + i;
    w.tree().Model().SetSortColumn(ckModified, Qt::AscendingOrder);
    w.tree().FocusRow(1, true);
    TFilmType* film = w.tree().FocusedFilm();
    QCOMPARE(film, w.base.Films[1].get());
    film->Modified = 50000;
    w.tree().Model().FilmChanged(film);
    QCOMPARE(w.tree().FocusedFilm(), film);
    QCOMPARE(w.tree().FocusedRow(), 5);
    // The moved film is also the only selected row, at its new position.
    QCOMPARE(w.tree().SelectedRows(), (std::vector<int>{5}));
    // Each row's top edge lies below the previous row's, so the view's layout follows the new
    // order, not only the model.
    for (int row = 1; row < 6; ++row)
        QVERIFY(w.view->visualRect(w.tree().Model().index(row, ckTitle)).top() >
                w.view->visualRect(w.tree().Model().index(row - 1, ckTitle)).top());
    w.key(Qt::Key_Up);
    QCOMPARE(w.tree().FocusedFilm(), w.base.Films[5].get());
    w.key(Qt::Key_Home);
    QCOMPARE(w.tree().FocusedFilm(), w.base.Films[0].get());
    w.key(Qt::Key_Down);
    QCOMPARE(w.tree().FocusedFilm(), w.base.Films[2].get());
}

// Two Downs focus row 2. Shift+Home selects 0 to 2 with the focus staying on row 2. Shift+End then
// selects from the focused row 2 to the last row, replacing the earlier range rather than adding
// to it.
void TestBaseWindow::homeEndAndRange() {
    Window w(6);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Down);
    QCOMPARE(w.tree().FocusedRow(), 2);
    w.key(Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(w.tree().SelectedRows(), (std::vector<int>{0, 1, 2}));
    QCOMPARE(w.tree().FocusedRow(), 2);
    w.key(Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(w.tree().SelectedRows(), (std::vector<int>{2, 3, 4, 5}));
    // Four selected films of 30, 40, 50 and 60 minutes total 180 minutes, shown as 3:00:00.
    QCOMPARE(w.host.status[2], QString("6/0/4 = 3:00:00"));
    // A plain Home collapses the selection to the new focused row and drops the range anchor.
    w.key(Qt::Key_Home);
    QCOMPARE(w.tree().SelectedRows(), (std::vector<int>{0}));
    QCOMPARE(w.tree().FocusedRow(), 0);
    QVERIFY(!w.tree().RangeAnchor());
    w.key(Qt::Key_End);
    QCOMPARE(w.tree().FocusedRow(), 5);
    QCOMPARE(w.tree().SelectedRows(), (std::vector<int>{5}));
}

// Ctrl+Insert copies the focused column's text of the selected rows, joined with CR LF and with no
// line break after the last one.
void TestBaseWindow::copyFocusedColumn() {
    Window w(5);
    // The two shifted Downs select rows 0, 1 and 2.
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    QApplication::clipboard()->clear();
    w.key(Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             w.title(0) + "\r\n" + w.title(1) + "\r\n" + w.title(2));
    // The focused column decides what is copied.
    w.key(Qt::Key_Right);
    QCOMPARE(w.tree().FocusedColumn(), int(ckDiskNumbers));
    w.key(Qt::Key_Insert, Qt::ControlModifier);
    // Rows 0 to 2 hold disks 0 to 2.
    QCOMPARE(QApplication::clipboard()->text(), QString("0\r\n1\r\n2"));
}

// Alt+V on three selected rows sets Viewed to 255, sets FixedDirty, and stamps Modified with the
// clock. OnModified fires once per film, so the count reaches 3. Alt+N sets IsNew on the
// selection, and Space marks it without opening the quick search.
void TestBaseWindow::hotKeysToggleSelectedFilms() {
    Window w(5);
    // A fixed clock lets the test compare Modified with Clock::Now() exactly.
    Clock::SetFixedNow(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    int modified = 0;
    w.base.OnModified = [&](bool v) { modified += v ? 1 : 0; };
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_V, Qt::AltModifier); // FilmFormView
    QCOMPARE(modified, 3);
    for (int row = 0; row < 5; ++row) {
        const TFilmType* f = w.tree().FilmAt(row);
        QCOMPARE(f->Viewed, uint8_t(row < 3 ? 255 : 0));
        QCOMPARE(f->FixedDirty, uint8_t(row < 3 ? 1 : 0));
        if (row < 3)
            QCOMPARE(f->Modified, Clock::Now());
    }
    w.key(Qt::Key_N, Qt::AltModifier); // FilmFormNew
    QCOMPARE(w.tree().FilmAt(1)->IsNew, uint8_t(255));
    w.key(Qt::Key_Space); // FilmFormSelect: marks, and opens no quick search
    QCOMPARE(w.tree().FilmAt(2)->Marked, uint8_t(255));
    // All three selected films are now marked.
    QCOMPARE(w.tree().MarkedCount, 3);
    QVERIFY(w.form->SearchPanel()->isHidden());
    // Clearing the fixed time keeps it from reaching later tests.
    Clock::SetFixedNow(std::nullopt);
}

// Insert raises OnNewFilm with the base and the text the base was built with. Return and a double
// click on a title cell each raise OnEditFilm.
void TestBaseWindow::newFilmAndEditEvents() {
    Window w(3);
    QStringList events;
    w.base.OnNewFilm = [&](TFilmClass* b, const QString& c) {
        QCOMPARE(b, &w.base);
        events << "new " + c;
    };
    w.base.OnEditFilm = [&](TFilmClass*, const QString& c) { events << "edit " + c; };
    w.key(Qt::Key_Insert); // FilmFormAdd
    w.key(Qt::Key_Return);
    const QRect cell = w.view->visualRect(w.view->model()->index(1, ckTitle));
    // The double click goes to the viewport at the centre of row 1's title cell.
    QTest::mouseDClick(w.view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(events, (QStringList{"new Тест", "edit Тест", "edit Тест"}));
}

// Two Ctrl+Right widenings and one Ctrl+Left narrowing leave the title column 10 pixels wider. The
// new width is written back to the title's ViewModes entry as PixelLen.
void TestBaseWindow::ctrlArrowsResizeFocusedColumn() {
    Window w(3);
    const int before = w.view->header()->sectionSize(ckTitle);
    w.key(Qt::Key_Right, Qt::ControlModifier);
    w.key(Qt::Key_Right, Qt::ControlModifier);
    w.key(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(w.view->header()->sectionSize(ckTitle), before + 10);
    // The entry is found by ID, since the position of a column in ViewModes can change.
    const auto pole = std::find_if(w.base.ViewModes.begin(), w.base.ViewModes.end(),
                                   [](const TViewPole& p) { return p.ID == ckTitle; });
    QCOMPARE(pole->PixelLen, before + 10);
}

// Each Down raises OnShowFilm once for the newly focused film. After two Downs, row 2, a 30-minute
// film, is the only selected row.
void TestBaseWindow::arrowKeysRefreshStatus() {
    Window w(4);
    QList<const TFilmType*> shown;
    w.base.OnShowFilm = [&](TFilmType* f, const QString&) { shown << f; };
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Down);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), w.tree().FilmAt(2));
    QCOMPARE(w.host.status[2], QString("4/0/1 = 0:30:00"));
    // A held key's repeated releases wait for the last one.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(w.view, &repeated);
    QCOMPARE(shown.size(), 2);
    // The window's hint shows nowhere: the tree has no hints.
    QCOMPARE(w.form->property("Hint").toString(), QString("Выбор фильма"));
    QVERIFY(w.form->toolTip().isEmpty());
    QVERIFY(w.view->toolTip().isEmpty());
}

// With all 12 titles sorted, the titles starting with б read Бег, Брат, Бриллиантовая рука, Бумер.
// Lowercase input matches the capitalised titles.
void TestBaseWindow::quickSearchTyping() {
    Window w(12);
    w.base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    w.base.Tree->FocusRow(0, true);
    QLineEdit* edit = w.form->SearchEdit();
    // The first letter typed into the tree opens the search panel and moves the keyboard focus to
    // its edit.
    Type(w.view, "б");
    QVERIFY(edit->hasFocus());
    Type(edit, "у");
    QVERIFY(!w.form->SearchPanel()->isHidden());
    QCOMPARE(edit->text(), QString("бу"));
    QCOMPARE(w.title(w.tree().FocusedRow()), QString("Бумер"));
    // The match is selected, the film focused before is not any more.
    QCOMPARE(w.tree().SelectedRows(), std::vector<int>{w.tree().FocusedRow()});
    // A letter no title continues with is refused.
    Type(edit, "я");
    QCOMPARE(edit->text(), QString("бу"));
    QCOMPARE(w.title(w.tree().FocusedRow()), QString("Бумер"));
    // Backspace searches again from the current match.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString("б"));
    QCOMPARE(w.title(w.tree().FocusedRow()), QString("Бумер"));
    // Ctrl+Enter: the next match after the current one, wrapping once.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    // Nothing starting with б follows Бумер, so the search wraps to the first match, Бег, and the
    // next Ctrl+Enter reaches Брат.
    QCOMPARE(w.title(w.tree().FocusedRow()), QString("Бег"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(w.title(w.tree().FocusedRow()), QString("Брат"));
}

// Row 1, Бриллиантовая рука, already matches б, so typing keeps the focus there. Up and Down move
// only the focus while the selection stays on row 1. Up stops at row 0.
void TestBaseWindow::quickSearchKeys() {
    Window w(6);
    QStringList edits;
    w.base.OnEditFilm = [&](TFilmClass*, const QString&) { edits << "edit"; };
    w.base.Tree->FocusRow(1, true);
    Type(w.view, "б"); // rows: Вий, Бриллиантовая рука, Асса, Брат, Бумер, ...
    QLineEdit* edit = w.form->SearchEdit();
    QCOMPARE(w.tree().FocusedRow(), 1);
    // Up moves to the row above, not before the first; the search stays,
    // and so does the selection.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(w.tree().FocusedRow(), 0);
    QCOMPARE(w.tree().SelectedRows(), std::vector<int>{1});
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(w.tree().FocusedRow(), 0);
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(w.tree().FocusedRow(), 1);
    QVERIFY(!w.form->SearchPanel()->isHidden());
    // Enter ends the search and edits the film.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(w.form->SearchPanel()->isHidden());
    QCOMPARE(edits, QStringList{"edit"});
    QVERIFY(w.view->hasFocus());
    // Esc ends it without editing; the match stays selected.
    Type(w.view, "б");
    Type(w.form->SearchEdit(), "р");
    QCOMPARE(w.tree().FocusedRow(), 1);
    QTest::keyClick(w.form->SearchEdit(), Qt::Key_Escape);
    QVERIFY(w.form->SearchPanel()->isHidden());
    QCOMPARE(edits.size(), 1);
    QVERIFY(w.tree().IsSelected(1));
}

// With no rows, the typed letter is refused and the edit stays empty. Ctrl+Enter and Up do nothing
// either. SearchMatch stays -1, meaning no match.
void TestBaseWindow::quickSearchOnEmptyTree() {
    Window w(0);
    Type(w.view, "а");
    QLineEdit* edit = w.form->SearchEdit();
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(w.tree().SearchMatch, int64_t(-1));
    QCOMPARE(w.tree().NodeCount(), 0);
}

// With no current index and no selection, the search starts at row 0. Row 0, Вий, starts with в,
// so it becomes the match with SearchMatch 0.
void TestBaseWindow::quickSearchWithoutFocusStartsAtFirstFilm() {
    Window w(6); // Вий, Бриллиантовая рука, Асса, ...
    w.tree().Selection().clearCurrentIndex();
    w.tree().ClearSelection();
    w.tree().SetFocusedColumn(ckTitle);
    Type(w.view, "в");
    QCOMPARE(w.tree().FocusedRow(), 0);
    QCOMPARE(w.tree().SearchMatch, int64_t(0));
    QCOMPARE(w.form->SearchEdit()->text(), QString("в"));
}

// Rows first to last of 5 films are deleted, and focusFilm is the FilmId that should hold the
// focus afterwards. That is the next film for a range in the middle, the film before for a range
// ending the list, and none when every film goes. The question text differs for one film and for
// several, and the several-film text carries the count.
void TestBaseWindow::deleteFocus_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("focusFilm"); // FilmId, -1 none
    QTest::addColumn<QString>("question");
    QTest::newRow("one in the middle")
        << 2 << 2 << 3 << "Вы действительно хотите удалить фильм\n\r\n\r";
    QTest::newRow("last films")
        << 3 << 4 << 2 << "Вы действительно хотите удалить выделенные фильмы\r\r\t\t(выделено - 2)";
    QTest::newRow("all")
        << 0 << 4 << -1
        << "Вы действительно хотите удалить выделенные фильмы\r\r\t\t(выделено - 5)";
}

// The range is selected through the tree. DeleteSelected then asks once and recycles every
// selected stored film.
void TestBaseWindow::deleteFocus() {
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, focusFilm);
    QFETCH(QString, question);
    Window w(5);
    int binSignals = 0;
    w.base.OnRecycleBinChanged = [&] { ++binSignals; };
    w.tree().FocusRow(first, true);
    w.tree().SelectRange(first, last);
    w.base.DeleteSelected();
    QCOMPARE(w.prompts.asked, QStringList{question});
    QCOMPARE(w.tree().NodeCount(), 5 - (last - first + 1));
    QCOMPARE(w.base.DeletedCount, last - first + 1);
    QCOMPARE(int(w.base.RecycleBin.size()), last - first + 1);
    // Stored films are only flagged: their Status becomes recycled, FixedDirty is set, and they
    // are counted in DeletedCount and RecycleBin.
    QCOMPARE(w.base.Films.size(), size_t(5)); // stored films stay in the list
    // The bin signal fires once per delete command, however many films it takes.
    QCOMPARE(binSignals, 1);
    QVERIFY(w.base.GetModified());
    for (int i = first; i <= last; ++i) {
        QCOMPARE(w.base.Films[size_t(i)]->Status, uint8_t(FilmStatusRecycled));
        QCOMPARE(w.base.Films[size_t(i)]->FixedDirty, uint8_t(1));
    }
    if (focusFilm < 0) {
        QCOMPARE(w.tree().FocusedRow(), -1);
    } else {
        QCOMPARE(w.tree().FocusedFilm()->FilmId, focusFilm);
        // When a film keeps the focus, it is the only one left selected.
        QCOMPARE(w.tree().SelectedCount(), 1);
    }
    QCOMPARE(w.tree().ShownCount, 5 - (last - first + 1));
}

// Answering No leaves the nodes, the deleted count and the modified flag untouched.
void TestBaseWindow::deleteAnswerNoKeepsAll() {
    Window w(3);
    w.prompts.answer = TModalResult::No;
    w.base.DeleteSelected();
    QCOMPARE(w.tree().NodeCount(), 3);
    QCOMPARE(w.base.DeletedCount, 0);
    QVERIFY(!w.base.GetModified());
}

// A film with RecordOffset and RecordEnd at -1 and a dirty record counts as never stored. Deleting
// it takes it out of Films and out of the disk index rather than recycling it.
void TestBaseWindow::deleteNeverStoredFreesIt() {
    Window w(3);
    auto film = MakeNumberedFilm("Новый", 9, 60);
    film->RecordOffset = film->RecordEnd = -1;
    film->RecordDirty = 1;
    TFilmType* fresh = film.get();
    w.base.Films.push_back(std::move(film));
    AddFilmToDiskIndex(&w.base.DiskIndex, fresh, true);
    w.base.AddFilmNode(fresh);
    // Whoever shows the film hears of it while the record still exists.
    bool told = false;
    // FilmsFreed must name this base and this film, and not the whole base. The slot reads the
    // title to show the film still exists while the signal runs.
    const QMetaObject::Connection heard = QObject::connect(
        &TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, [&](const TFreedFilms& freed) {
            told = freed.Base() == &w.base && freed.Contains(fresh) && !freed.WholeBase();
            QCOMPARE(fresh->TranslatedTitles.Get(0), QString("Новый"));
        });
    w.tree().FocusRow(w.tree().Model().RowOf(fresh), true);
    w.base.DeleteSelected();
    // Disconnecting keeps the lambda, which captures this test's locals, from running after the
    // test ends.
    QObject::disconnect(heard);
    QVERIFY(told);
    QCOMPARE(w.base.Films.size(), size_t(3));
    QVERIFY(w.base.RecycleBin.empty());
    // The film's disk 9 is gone from the index.
    QVERIFY(!FindDiskEntry(9, &w.base.DiskIndex));
    QCOMPARE(w.tree().NodeCount(), 3);
}

// With ShowDeleted the recycled film stays listed. Deleting it a second time neither counts it
// again nor adds it to the bin twice.
void TestBaseWindow::deleteShownRecycledOnce() {
    Window w(3);
    w.base.ShowDeleted = 1;
    w.tree().FocusRow(1, true);
    w.base.DeleteSelected();
    QCOMPARE(w.base.DeletedCount, 1);
    w.base.FilterComboChange(); // the recycled film is shown again
    QCOMPARE(w.tree().NodeCount(), 3);
    w.tree().FocusRow(1, true);
    QCOMPARE(w.tree().FocusedFilm()->Status, uint8_t(FilmStatusRecycled));
    w.base.DeleteSelected();
    QCOMPARE(w.base.DeletedCount, 1);
    QCOMPARE(w.base.RecycleBin.size(), size_t(1));
}

// A left click on a header section sorts by that column, ordered by DisplayCollator. A second
// click flips the direction. The sort glyph appears only on the sort column.
void TestBaseWindow::headerClickSorts() {
    Window w(6);
    QHeaderView* h = w.view->header();
    auto click = [&](int logical, Qt::MouseButton button = Qt::LeftButton) {
        // Clicks 5 pixels inside the section's left edge, halfway down the header.
        const QPoint at(h->sectionViewportPosition(logical) + 5, h->height() / 2);
        QTest::mouseClick(h->viewport(), button, {}, at);
    };
    click(ckTitle);
    QCOMPARE(w.tree().Model().SortColumn(), int(ckTitle));
    QStringList titles;
    for (int r = 0; r < 6; ++r)
        titles << w.title(r);
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return DisplayCollator().compare(a, b) < 0;
    });
    QCOMPARE(titles, sorted);
    // The decoration role carries the sort glyph.
    const QVariant glyph = w.view->model()->headerData(ckTitle, Qt::Horizontal, Qt::DecorationRole);
    QVERIFY(!glyph.isNull());
    click(ckTitle);
    QCOMPARE(w.tree().Model().SortDirection(), Qt::DescendingOrder);
    QCOMPARE(
        w.view->model()->headerData(ckTitle, Qt::Horizontal, Qt::DecorationRole).value<QImage>(),
        SortGlyphImage(false));
    // A right click changes nothing.
    click(ckDiskNumbers, Qt::RightButton);
    QCOMPARE(w.tree().Model().SortColumn(), int(ckTitle));
    click(ckDiskNumbers);
    QCOMPARE(w.tree().Model().SortColumn(), int(ckDiskNumbers));
    QVERIFY(w.view->model()->headerData(ckTitle, Qt::Horizontal, Qt::DecorationRole).isNull());
    // Ascending by disk number, row r holds disk r.
    for (int r = 0; r < 6; ++r)
        QCOMPARE(w.tree().FilmAt(r)->Disks.front()->Number, r);
}

// Moving a header section rewrites ViewModes in the new visual order: entry v holds the ID of the
// column shown at visual position v, checked across all 13 entries. OnColumnsChanged fires once
// for the move.
void TestBaseWindow::headerDragAndResizeWriteViewModes() {
    Window w(3);
    int lights = 0;
    w.view->OnColumnsChanged = [&] { ++lights; };
    QHeaderView* h = w.view->header();
    const int titleAt = h->visualIndex(ckTitle);
    const int diskAt = h->visualIndex(ckDiskNumbers);
    h->moveSection(diskAt, titleAt); // the disk column goes before the title
    QCOMPARE(lights, 1);
    for (int v = 0; v < 13; ++v)
        QCOMPARE(int(w.base.ViewModes[size_t(v)].ID), h->logicalIndex(v));
    QVERIFY(w.base.ViewModes[size_t(titleAt)].ID == ckDiskNumbers);
    QCOMPARE(w.base.ViewModes[size_t(titleAt)].Visible, uint8_t(1));
    // Resizing is written to the moved entry, which now sits at the title's former position.
    h->resizeSection(ckDiskNumbers, 77);
    QCOMPARE(w.base.ViewModes[size_t(titleAt)].PixelLen, 77);
    // The icons go to the new leftmost column.
    QCOMPARE(w.view->FirstVisibleColumn(), int(ckDiskNumbers));
}

// Colours are stored with red in the low byte, so SelBack 0x00FFFF paints as QColor(255, 255, 0)
// and NoSelCursor 0x00FF00 as green. Film 0 is marked and viewed, row 1 is selected and row 2 is
// focused. The delegate reports a TCellPlan for every painted cell.
void TestBaseWindow::delegatePaintsPlans() {
    Window w(4);
    for (TViewPole& p : w.base.ViewModes) {
        p.SelBack = 0x00FFFF;
        p.NoSelBack = 0xFFFFFF;
        p.SelCursor = 0xFF0000;
        p.NoSelCursor = 0x00FF00;
    }
    w.base.View = 1;
    w.base.Films[0]->Marked = 255;
    w.base.Films[0]->Viewed = 255;
    w.tree().FocusRow(2, true);
    w.tree().SelectRange(1, 1);
    std::map<std::pair<int, int>, TCellPlan> plans;
    w.view->Delegate()->OnPaintPlan = [&](const QModelIndex& i, const TCellPlan& p) {
        // Each cell's last plan is kept under its row and column.
        plans[{i.row(), i.column()}] = p;
    };
    // Grabbing the form paints every visible cell, which fills plans.
    w.form->grab();
    QCOMPARE(w.view->FirstVisibleColumn(), int(ckTitle));
    // Marked, not selected: Sel colours, no cursor, the eye in the first column.
    const TCellPlan& marked = plans.at({0, ckTitle});
    QCOMPARE(marked.Background, TCellBackground::Back);
    QCOMPARE(marked.Back, QColor(255, 255, 0));
    QCOMPARE(marked.Icons.size(), size_t(1));
    QCOMPARE(marked.Icons[0].Icon, TStateIcon::Eye);
    QVERIFY(plans.at({0, ckDiskNumbers}).Icons.empty());
    QCOMPARE(plans.at({0, ckDiskNumbers}).Back, QColor(255, 255, 0));
    // Selected, not focused: the cursor fills the focused column only.
    QCOMPARE(plans.at({1, ckTitle}).Background, TCellBackground::Cursor);
    QCOMPARE(plans.at({1, ckTitle}).Cursor, QColor(0, 255, 0));
    QCOMPARE(plans.at({1, ckDiskNumbers}).Background, TCellBackground::Back);
    // Focused: back colour with the cursor inset, and the focus rectangle.
    QCOMPARE(plans.at({2, ckTitle}).Background, TCellBackground::FocusedCursor);
    QVERIFY(plans.at({2, ckTitle}).FocusRect);
    QVERIFY(!plans.at({2, ckDiskNumbers}).FocusRect);
    QCOMPARE(plans.at({3, ckTitle}).Text, w.title(3));
}

// Tag is 2 when shown active with the gradient and 1 when deactivated. Without the gradient it is
// 4 when active and 3 when inactive. OnActivate runs before OnRepaintHost.
void TestBaseWindow::activationTags() {
    Window w(1);
    QStringList events;
    w.base.OnActivate = [&](TFilmClass*) { events << "activate"; };
    w.base.OnRepaintHost = [&] { events << "repaint"; };
    w.base.UseGradient = 1;
    w.form->ShowBase();
    QCOMPARE(w.form->Tag(), 2);
    QCOMPARE(events, (QStringList{"activate", "repaint"}));
    w.form->FormDeactivate();
    QCOMPARE(w.form->Tag(), 1);
    w.base.UseGradient = 0;
    w.form->FormActivate();
    QCOMPARE(w.form->Tag(), 4);
    w.form->FormDeactivate();
    // The same value is also readable as the Tag property.
    QCOMPARE(w.form->property("Tag").toInt(), 3);
}

// While OnCloseQuery returns false, close() fails and the base keeps its films. Once it returns
// true, the host frees the base, the films and tree nodes are cleared, and the caption and window
// title both become the same fixed text.
void TestBaseWindow::closing() {
    auto w = std::make_unique<Window>(3);
    bool allow = false;
    w->base.OnCloseQuery = [&](TFilmClass*) { return allow; };
    QVERIFY(!w->form->close());
    QVERIFY(w->host.freed.empty());
    QCOMPARE(w->base.Films.size(), size_t(3));
    allow = true;
    QVERIFY(w->form->close());
    QCOMPARE(w->host.freed, std::vector<TFilmClass*>{&w->base});
    QVERIFY(w->base.Films.empty());
    QCOMPARE(w->tree().NodeCount(), 0);
    QCOMPARE(w->base.Caption, QString("Kinolent"));
    QCOMPARE(w->form->windowTitle(), QString("Kinolent"));
}

// Rows 1 and 3 are selected and copied to the end of the partner's two films. They get the
// partner's next ids, 2 and 3. Each copy is an unstored record: offset -1, RecordDirty set,
// FixedDirty clear. The copies join the partner's disk index and mark only the partner modified.
void TestBaseWindow::copyIntoPartner() {
    Window from(4);
    Window to(2);
    from.base.SendTo = &to.base;
    to.base.SendFrom = &from.base;
    from.tree().FocusRow(1, true);
    // Adds row 3 to the focused row 1.
    from.tree().SelectRange(3, 3);
    from.base.CopyFilmsFrom();
    QCOMPARE(to.base.Films.size(), size_t(4));
    QCOMPARE(to.tree().NodeCount(), 4);
    QCOMPARE(to.base.Films[2]->FilmId, 2);
    QCOMPARE(to.base.Films[3]->FilmId, 3);
    QCOMPARE(to.base.LastFilmId, 3);
    const TFilmType& copy = *to.base.Films[2];
    QCOMPARE(copy.TranslatedTitles.Get(0), from.title(1));
    QCOMPARE(copy.RecordOffset, -1);
    QCOMPARE(copy.RecordDirty, uint8_t(1));
    QCOMPARE(copy.FixedDirty, uint8_t(0));
    QVERIFY(FindDiskEntry(3, &to.base.DiskIndex));
    QVERIFY(to.base.GetModified());
    QVERIFY(!from.base.GetModified());
    QCOMPARE(from.base.Films.size(), size_t(4));
    // A base that goes leaves no partner pointing at it.
    {
        TFilmClass gone(QString(), false, "gone");
        gone.SendTo = &to.base;
        to.base.SendFrom = &gone;
        gone.SendFrom = &from.base;
        from.base.SendTo = &gone;
    }
    QVERIFY(!to.base.SendFrom && !to.base.SendTo);
    QVERIFY(!from.base.SendTo);
}

// The partner's two films, Вий and Бриллиантовая рука, show no duplicate titles before the copy,
// so none are shown. Copying Вий, the retitled Брат and Брат gives 4 duplicates shown. An empty
// mask shows all 5 films. A mask that cannot convert never has its filter applied beforehand,
// since that would raise.
void TestBaseWindow::copyIntoFilteredPartner_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<int>("shown"); // the partner's nodes after the copy
    // The copy of "Вий" repeats the partner's own, which is now shown too;
    // the two copies of "Брат" repeat each other.
    QTest::newRow("duplicate titles") << "ДУБЛИРОВАНИЕ_НАЗВАНИЯ=[русское название]" << false << 4;
    QTest::newRow("every film") << "" << false << 5;
    // A selected item never raises out of a command: the copies join the
    // partner and, as the item cannot judge them, are shown.
    QTest::newRow("value that does not convert") << "ДАТА_СОЗДАНИЯ>[не дата]" << true << 5;
}

void TestBaseWindow::copyIntoFilteredPartner() {
    QFETCH(QString, mask);
    QFETCH(bool, raises);
    QFETCH(int, shown);
    Window from(4); // Вий, Бриллиантовая рука, Асса, Брат
    Window to(2);   // Вий, Бриллиантовая рука
    from.base.Films[2]->TranslatedTitles.Put(0, QStringLiteral("Брат"));
    to.base.ViewState.FilterItems.push_back({QStringLiteral("Поиск"), 0, TSearchSave{mask}});
    to.base.ViewState.FilterIndex = int(to.base.ViewState.FilterItems.size()) - 1;
    if (!raises) {
        to.base.FilterComboChange();
        // The duplicate mask shows none of the partner's two distinct titles, and the empty mask
        // shows both.
        QCOMPARE(to.tree().NodeCount(), mask.isEmpty() ? 2 : 0);
    }
    from.base.SendTo = &to.base;
    to.base.SendFrom = &from.base;
    from.tree().FocusRow(0, true);
    // Adds rows 2 and 3 to the focused row 0, giving three selected rows.
    from.tree().SelectRows({2, 3}); // Вий, Асса (now "Брат"), Брат
    QCOMPARE(from.tree().SelectedRows().size(), size_t(3));
    from.base.CopyFilmsFrom();
    QCOMPARE(to.base.Films.size(), size_t(5));
    QCOMPARE(to.tree().NodeCount(), shown);
    QCOMPARE(to.tree().ShownCount, shown);
    QVERIFY(to.base.GetModified());
}

// After the copies join the partner the sender applies its filter again. A
// film changed since (still shown) may have reached a value the filter
// cannot judge: the copy is done, nothing is reported, the sender's list
// stays; a change the filter can judge is shown as ever.
void TestBaseWindow::copyRefiltersSenderWithoutFailing_data() {
    QTest::addColumn<bool>("disk"); // the change: a disk, or a title without "б"
    QTest::addColumn<QStringList>("senderAfter");
    QTest::newRow("filter judges the change")
        << false << QStringList{"Бриллиантовая рука", "Бумер"};
    QTest::newRow("filter cannot judge the change")
        << true << QStringList{"Бриллиантовая рука", "Брат", "Бумер"};
}

// The sender's filter, contains б and not on disk abc, shows Бриллиантовая рука, Брат and Бумер.
// Брат, at row 1, is then changed. Renamed Сестра, it drops out when the sender filters again.
// Given a disk, the disk clause cannot be judged: the film stays, no message appears, and the copy
// still succeeds.
void TestBaseWindow::copyRefiltersSenderWithoutFailing() {
    QFETCH(bool, disk);
    QFETCH(QStringList, senderAfter);
    Window from(6); // Вий, Бриллиантовая рука, Асса, Брат, Бумер, Вокзал для двоих
    Window to(2);
    for (auto& film : from.base.Films)
        film->Disks.clear(); // the disk clause converts for films without disks
    from.base.ViewState.FilterItems.push_back(
        {QStringLiteral("Поиск"), 0,
         TSearchSave{QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[б] and not НОМЕР_ДИСКА=[abc]")}});
    from.base.ViewState.FilterIndex = int(from.base.ViewState.FilterItems.size()) - 1;
    from.base.FilterComboChange();
    QCOMPARE(from.tree().NodeCount(), 3);
    TFilmType* changed = from.base.Films[3].get();
    // Films[3] is Брат, the second row of the filtered list.
    QCOMPARE(from.tree().FilmAt(1), changed);
    if (disk)
        changed->Disks.push_back(std::make_unique<TDiskInfo>());
    else
        changed->TranslatedTitles.Put(0, QStringLiteral("Сестра"));
    from.base.SendTo = &to.base;
    to.base.SendFrom = &from.base;
    from.tree().FocusRow(1, true);
    try {
        from.base.CopyFilmsFrom();
    } catch (const Exception& e) {
        QFAIL(qPrintable(QStringLiteral("the copy raised: ") + e.Message()));
    }
    QVERIFY(from.prompts.asked.isEmpty());
    QCOMPARE(to.base.Films.size(), size_t(3));
    // The copy carries over the added disk, so its last disk index is 0; without a disk it is -1.
    QCOMPARE(to.base.Films.back()->LastDiskIndex(), disk ? 0 : -1);
    QVERIFY(to.tree().Model().RowOf(to.base.Films.back().get()) >= 0);
    QVERIFY(to.base.GetModified());
    QStringList shown;
    for (int row = 0; row < from.tree().NodeCount(); ++row)
        shown << from.title(row);
    QCOMPARE(shown, senderAfter);
    QCOMPARE(from.tree().ShownCount, int(senderAfter.size()));
}

// Forty films sorted by disk number in descending order, so row r holds film 39 - r. Focus on row
// 31 is film 8, and rows 33 and 34 are films 6 and 5. CaptureView stores these ids together with
// the sort column, the direction (1 for descending), the focused column and the top row. A second
// window restores the same rows and the same top node from them.
void TestBaseWindow::viewStateRoundTrip() {
    Window w(40);
    w.form->resize(500, 200);
    w.base.Tree->Model().SetSortColumn(ckDiskNumbers, Qt::DescendingOrder);
    // Scrolling to row 30 makes TopNode nonzero, so the restored top can be compared.
    w.view->scrollTo(w.view->model()->index(30, 0), QAbstractItemView::PositionAtTop);
    w.tree().FocusRow(31, true);
    w.tree().SelectRange(33, 34);
    w.tree().SetFocusedColumn(ckDiskNumbers);
    w.form->CaptureView();
    const TBaseViewState saved = w.base.ViewState;
    // Disk numbers descending: row r holds film 39 - r.
    QCOMPARE(saved.FocusNode, 8);
    QCOMPARE(saved.Selected, (std::vector<int32_t>{8, 6, 5}));
    QCOMPARE(saved.SortCol, int(ckDiskNumbers));
    QCOMPARE(saved.SortDirection, 1);
    QCOMPARE(saved.FocusColumn, int(ckDiskNumbers));
    QVERIFY(saved.TopNode > 0);

    Window other(40);
    other.form->resize(500, 200);
    other.base.ViewState = saved;
    // Columns first, so the sort order is in place before ApplyPosition maps the saved ids to
    // rows.
    other.form->ApplyColumns(false);
    other.form->ApplyPosition();
    QCOMPARE(other.tree().Model().SortColumn(), int(ckDiskNumbers));
    QCOMPARE(other.tree().FocusedFilm()->FilmId, 8);
    QCOMPARE(other.tree().FocusedColumn(), int(ckDiskNumbers));
    QCOMPARE(other.tree().SelectedRows(), (std::vector<int>{31, 33, 34}));
    other.form->CaptureView();
    QCOMPARE(other.base.ViewState.TopNode, saved.TopNode);
}

// The defaults sort by the title column and make it the header's sort
// column, which the block stores as its position, so a reopened base keeps
// the order and the mark it showed.
void TestBaseWindow::defaultsSortByTheTitleColumn() {
    Window w(6);
    // ApplyColumns(true) applies the defaults.
    w.form->ApplyColumns(true);
    QCOMPARE(w.tree().Model().SortColumn(), int(ckTitle));
    QVERIFY(!w.view->model()->headerData(ckTitle, Qt::Horizontal, Qt::DecorationRole).isNull());
    w.form->CaptureView();
    QCOMPARE(w.base.ViewState.SortCol, int(ckTitle));
    TConfig config;
    StoreBaseSettings(w.base, config);
    QCOMPARE(config.ReadInteger("Films", "SortCol", -9), 2);
    QCOMPARE(config.ReadInteger("Films", "FocusColumn", -9), 2);
    // A click on the title column flips it, as on any sort column.
    const QHeaderView* h = w.view->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(ckTitle) + 5, h->height() / 2));
    QCOMPARE(w.tree().Model().HeaderSortColumn(), int(ckTitle));
    QCOMPARE(w.tree().Model().SortDirection(), Qt::DescendingOrder);
    w.form->CaptureView();
    StoreBaseSettings(w.base, config);
    QCOMPARE(config.ReadInteger("Films", "SortDirection", -9), 1);
}

// Selected is built from the highest id downward. Whenever id % 7 == 3, the step is 2, skipping
// the id below it. For example, 10 is followed by 8, so 9 is skipped, and 3 is followed by 1, so 2
// is never selected. The focus is restored on FilmId 5.
void TestBaseWindow::manySelectedFilmsRestored() {
    // Every film of a large base selected: restoring the selection looks
    // each film up once and selects the rows in one step.
    Window w(0);
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        w.base.Films.push_back(NewFilm());
        w.base.Films.back()->FilmId = ++w.base.LastFilmId;
    }
    w.base.FilterComboChange();
    QCOMPARE(w.tree().NodeCount(), count);
    w.base.ViewState.Selected.clear();
    for (int id = count - 1; id >= 0; id -= (id % 7 == 3) ? 2 : 1)
        w.base.ViewState.Selected.push_back(id);
    w.base.ViewState.FocusNode = 5;
    w.form->ApplyPosition();
    QCOMPARE(w.tree().SelectedCount(), int(w.base.ViewState.Selected.size()));
    QVERIFY(w.tree().IsSelected(count - 1));
    QVERIFY(!w.tree().IsSelected(2));
    QCOMPARE(w.tree().FocusedFilm()->FilmId, 5);
}

// Each row gives height, bits per pixel, pixel buffer bytes and whether an image comes out. 24-bit
// rows of 3 pixels take 9 bytes padded to 12, so two rows need 24 bytes and 23 is short. 32-bit
// rows take exactly 12. A negative height stores rows top-down.
void TestBaseWindow::texture_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("pixBytes");
    QTest::addColumn<bool>("shown");
    // 3 x 2 pixels; rows of 24-bit pixels are padded to 12 bytes.
    QTest::newRow("24 bit, bottom-up") << 2 << 24 << 24 << true;
    QTest::newRow("24 bit, top-down") << -2 << 24 << 24 << true;
    QTest::newRow("32 bit") << 2 << 32 << 24 << true;
    QTest::newRow("short pixel buffer") << 2 << 24 << 23 << false;
    QTest::newRow("palette bitmap") << 2 << 8 << 8 << false;
    QTest::newRow("no rows") << 0 << 24 << 24 << false;
    // The least int height yields no image.
    QTest::newRow("least height") << int(INT32_MIN) << 24 << 24 << false;
}

void TestBaseWindow::texture() {
    QFETCH(int, height);
    QFETCH(int, bpp);
    QFETCH(int, pixBytes);
    QFETCH(bool, shown);
    Window w(1);
    TTexture t;
    t.Width = 3;
    t.Height = height;
    t.Bpp = bpp;
    t.Pix = QByteArray(pixBytes, '\0');
    // First stored row: a blue-green-red pixel of pure red, then two of blue.
    const int step = bpp / 8;
    t.Pix[2] = char(0xFF);
    if (pixBytes > step)
        t.Pix[step] = char(0xFF);
    w.base.Texture = t;
    const QImage image = TextureToImage(w.base);
    QCOMPARE(!image.isNull(), shown);
    if (!shown)
        return;
    QCOMPARE(image.size(), QSize(3, 2));
    // With height 2, bottom-up, the first stored row is image row 1; with -2 it is row 0.
    const int storedFirst = height > 0 ? 1 : 0; // bottom-up rows are stored last first
    QCOMPARE(QColor(image.pixel(0, storedFirst)), QColor(255, 0, 0));
    QCOMPARE(QColor(image.pixel(1, storedFirst)), QColor(0, 0, 255));
    QCOMPARE(QColor(image.pixel(0, 1 - storedFirst)), QColor(0, 0, 0));
    // The tree paints it under the cells.
    w.view->ApplyViewModes();
    QVERIFY(w.view->Look().HasTexture);
}

// Runs only when KINO_SCREENSHOT names a file. It fills 300 films and saves a picture of the
// window there.
void TestBaseWindow::screenshot() {
    const QString path = qEnvironmentVariable("KINO_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("set KINO_SCREENSHOT to a PNG path to write the screenshot");
    Window w(0);
    static const char* const words[] = {"Тайна",  "Город", "Ночь", "Война",  "Любовь", "Дорога",
                                        "Остров", "Зима",  "Тень", "Звезда", "Море",   "Сердце"};
    static const char* const tails[] = {"",       " двух миров", " на Неве", " навсегда",
                                        " и мир", " дракона",    " 2",       " в огне"};
    static const char* const genres[] = {"Драма", "Комедия", "Фантастика", "Боевик", "Мелодрама"};
    for (int i = 0; i < 300; ++i) {
        // Titles combine a word and a tail. For i = 1 that is words[7] and tails[3], giving Зима
        // навсегда. The length is 3600 + (i * 397) % 4000 seconds, so film 1 runs 3997 seconds.
        const QString title =
            QString::fromUtf8(words[(i * 7) % 12]) + QString::fromUtf8(tails[(i * 3 + i / 12) % 8]);
        auto film = MakeNumberedFilm(title, i + 1, 3600 + (i * 397) % 4000);
        film->Details.Put(dlGenre, QString::fromUtf8(genres[i % 5]));
        film->Details.Put(dlDirector, QStringLiteral("Режиссёр %1").arg(i % 17));
        film->Viewed = i % 3 == 0 ? 255 : 0;
        film->IsNew = i % 11 == 0 ? 255 : 0;
        film->Marked = i % 9 == 0 ? 255 : 0;
        film->MediaType = i % 5 == 0 ? 0 : 3;
        film->FilmId = ++w.base.LastFilmId;
        w.base.Films.push_back(std::move(film));
    }
    // Only these five columns stay visible, at the given pixel widths.
    const std::map<int, int> widths{
        {ckTitle, 250}, {ckGenre, 110}, {ckTime, 70}, {ckDiskNumbers, 90}, {ckDirector, 160}};
    for (TViewPole& p : w.base.ViewModes) {
        p.Visible = widths.count(p.ID) ? 1 : 0;
        if (p.Visible)
            p.PixelLen = widths.at(p.ID);
    }
    w.base.ShowDVD = 1;
    w.base.HorzLines = 1;
    w.base.VertLines = 1;
    w.base.LineColor = 0x606020;
    w.base.LineStyle = 0;
    w.view->ApplyViewModes();
    w.form->resize(900, 560);
    w.base.Tree->Model().SetSortColumn(ckTitle, Qt::AscendingOrder);
    w.base.FilterComboChange();
    w.tree().FocusRow(3, true);
    w.tree().SelectRange(5, 7);
    // The test fails if the grabbed image cannot be saved to the path.
    QVERIFY(w.form->grab().save(path));
}

QTEST_MAIN(TestBaseWindow)
#include "tst_basewindow.moc"
