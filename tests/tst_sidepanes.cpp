// The column lights and highlight buttons, the side panes, the recycle-bin
// window and its badge, driven through the main window offscreen.
#include "base/Description.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"
#include "base/ZCodec.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "script_prompts.h"
#include "settings/SendFilms.h"
#include "settings/Unit17.h"
#include "stored_films.h"
#include "ui/ColumnLights.h"
#include "ui/Details.h"
#include "ui/Recycled.h"
#include "ui/SidePanes.h"
#include "ui/Trash.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/ViewLinks.h"
#include "ui/controls/AlphaButton.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <new>
#include <utility>

namespace {

// Stored films are added first and then the base's FilterComboChange runs, the same step the bin
// and screenshot tests repeat by hand after they change films, so later checks look at the base
// after that step.
void AddFilms(TFilmClass* base, int count) {
    AddStoredFilms(*base, count);
    base->FilterComboChange();
}

} // namespace

// Each test gets a new scripted main window in init and destroys it in cleanup. Settings go to a
// temporary directory, so nothing a test saves outlives the run. The prompts object outlives each
// form, so answers can be queued before a call that asks a question.
class TestSidePanes : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Queued answers and file names are used in order by the form's questions and file dialogs.
    // The lent-panel test reuses them across its simulated restarts.
    TScriptPrompts m_prompts;
    // Reset in cleanup and, in lentPanelPlacementSurvivesARestart, replaced mid-test to stand for
    // a program restart.
    std::unique_ptr<TForm1> m_form;

    TForm1& Form() { return *m_form; }
    TColumnLights& Lights() { return Form().ColumnLights(); }
    TSidePanes& Panes() { return Form().Panes(); }
    // Needs an active base: BaseWindow is looked up for ActiveBase, so calling this with no base
    // open is outside what the tests do.
    TFilmView* View() { return Form().BaseWindow(ActiveBase)->Tree(); }
    // Creating a base through the menu command makes it ActiveBase, which is why the global is
    // returned rather than a value from the call.
    TFilmClass* NewBase(int films) {
        Form().CreateBaseMenuItemClick();
        AddFilms(ActiveBase, films);
        return ActiveBase;
    }
    // A new base of Films with every column shown, sorted by the first
    // column record's column (light 0) in Order; that column is returned.
    int NewBaseSortedByFirstColumn(int films, Qt::SortOrder order) {
        // All columns are made visible and LoadColumnLeds is called so the lights match the modes
        // before the sort is set. ViewModes[0].ID is the column kind that light 0 stands for, and
        // it is also what the sort model and header use as the section index.
        TFilmClass* base = NewBase(films);
        for (TViewPole& pole : base->ViewModes)
            pole.Visible = 1;
        Form().LoadColumnLeds(base);
        const int kind = base->ViewModes[0].ID;
        base->Tree->Model().SetSortColumn(kind, order);
        return kind;
    }
    // Closes the active base, answering No to the save question.
    void CloseActive() {
        // Two answers are queued in this order, the second being No for the save question, so
        // closing never blocks on a dialog whether or not the base was changed.
        m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
        Form().CloseBaseMenuClick();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }
    // Each test starts from a fresh main window with no base open.
    void init() { m_form = NewScriptedForm(m_prompts); }
    void cleanup() {
        m_prompts.Answers.clear();
        m_form.reset();
        // ActiveBase is global: every test must close the base it opened, or this check fails and
        // the next test would start with a leftover base.
        QCOMPARE(ActiveBase, nullptr);
    }

    // With no base, every column light and every highlight button is disabled; the names, tooltip
    // and glyph are checked because other code finds these widgets by object name.
    void withoutBaseEverythingIsDisabled() {
        for (int i = 0; i < TColumnLights::LightCount; ++i)
            QVERIFY(!Lights().Light(i)->isEnabled());
        for (int i = 0; i < TColumnLights::ButtonCount; ++i)
            QVERIFY(!Lights().Button(i)->isEnabled());
        QCOMPARE(Lights().Light(0)->objectName(), QStringLiteral("SButton1"));
        QCOMPARE(Lights().Button(0)->objectName(), QStringLiteral("FNewButton"));
        QCOMPARE(Lights().Button(0)->toolTip(), QStringLiteral("Отметить новые фильмы"));
        QVERIFY(!Lights().Button(6)->Glyph().isNull());
    }

    // Every light mirrors the Visible flag of the column record at its own index, lit green or
    // unlit red, and its tooltip names that column's kind.
    void lightsFollowTheActiveBase() {
        TFilmClass* base = NewBase(2);
        for (int i = 0; i < TColumnLights::LightCount; ++i) {
            TLED* light = Lights().Light(i);
            QVERIFY(light->isEnabled());
            QCOMPARE(light->Lit(), base->ViewModes[size_t(i)].Visible != 0);
            QCOMPARE(light->Color(), light->Lit() ? lcGreen : lcRed);
            QCOMPARE(light->toolTip(), ColumnKindName(base->ViewModes[size_t(i)].ID));
        }
        for (int i = 0; i < TColumnLights::ButtonCount; ++i)
            QVERIFY(Lights().Button(i)->isEnabled());
        QCOMPARE(Lights().Button(0)->Down(), base->New != 0);
        // Closing the only base turns the lights and buttons off again, as in the no-base test.
        CloseActive();
        QVERIFY(!Lights().Light(0)->isEnabled());
        QVERIFY(!Lights().Button(0)->isEnabled());
    }

    void hidingTheSortColumnMovesSortAndCursor() {
        // Light 0 stands for the first column record; make it the sort and
        // cursor column, with a visible column after it.
        const int kind = NewBaseSortedByFirstColumn(3, Qt::DescendingOrder);
        TFilmClass* base = ActiveBase;
        TFilmTree& tree = *base->Tree;
        const int next = base->ViewModes[1].ID;
        // The cursor is put on the column that is about to be hidden, so both the sort and the
        // focus must move.
        tree.SetFocusedColumn(kind);
        TLED* light = Lights().Light(0);
        QVERIFY(light->Lit());
        Lights().SButtonClick(light);
        QVERIFY(!light->Lit());
        QCOMPARE(base->ViewModes[0].Visible, uint8_t(0));
        QVERIFY(View()->header()->isSectionHidden(kind));
        // The sort moves to the next visible column, the one from ViewModes[1], and keeps its
        // descending direction; the cursor moves to the same column.
        QCOMPARE(tree.Model().SortColumn(), next);
        QCOMPARE(tree.Model().SortDirection(), Qt::DescendingOrder);
        QCOMPARE(tree.FocusedColumn(), next);
        // Hiding another column leaves sort and cursor where they are.
        Lights().SButtonClick(Lights().Light(5));
        QCOMPARE(tree.Model().SortColumn(), next);
        QCOMPARE(tree.FocusedColumn(), next);
        // Shown again, the column returns to its place.
        Lights().SButtonClick(light);
        QVERIFY(!View()->header()->isSectionHidden(kind));
        // Showing the column again puts it back at visual position 0, not at the end of the
        // header.
        QCOMPARE(View()->header()->visualIndex(kind), 0);
        CloseActive();
    }

    // A column change cut short by a failure (no memory) while the tree's
    // repainting is held lets go of the hold; done again, it works.
    void columnChangeCutShortHoldsNoRepainting_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a light switched off") << "light";
        QTest::newRow("the columns applied") << "apply";
        QTest::newRow("a header clicked") << "header";
    }
    // The hook throws std::bad_alloc only while the view's updates are off, and std::exchange
    // makes it throw only the first time. The change therefore fails part-way through, and the
    // view must still have updates turned back on afterwards. The same change done again must then
    // complete normally.
    void columnChangeCutShortHoldsNoRepainting() {
        QFETCH(QString, change);
        const int kind = NewBaseSortedByFirstColumn(3, Qt::AscendingOrder);
        TFilmClass* base = ActiveBase;
        TFilmTree& tree = *base->Tree;
        TLED* light = Lights().Light(0);
        const auto act = [&] {
            if (change == "light")
                Lights().SButtonClick(light);
            else if (change == "apply")
                Form().ApplyColumns(base);
            else
                View()->HeaderClick(kind);
        };
        bool failed = false;
        const QMetaObject::Connection hook =
            connect(&tree.Model(), &QAbstractItemModel::headerDataChanged, this, [&] {
                if (!View()->updatesEnabled() && !std::exchange(failed, true))
                    throw std::bad_alloc();
            });
        // The exception has to pass out of act(); a change that caught it inside would make this
        // check fail.
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, act());
        disconnect(hook);
        QVERIFY(failed);
        // If the hold on repainting were kept after the throw, the view would stay frozen for
        // every later change.
        QVERIFY(View()->updatesEnabled());

        act();
        QVERIFY(View()->updatesEnabled());
        // The test expects the light to end lit and the column shown after the failed switch and
        // the retry, and a header click to leave the sort ascending.
        if (change == "light") {
            QVERIFY(light->Lit());
            QVERIFY(!View()->header()->isSectionHidden(kind));
        } else if (change == "header") {
            QCOMPARE(tree.Model().SortDirection(), Qt::AscendingOrder);
        }
        CloseActive();
    }

    // Dragging light 7 onto light 3 swaps their column records. Kinds, tooltips and lit states all
    // change places, and the header's visual order follows the model.
    void droppingALightExchangesTwoColumns() {
        TFilmClass* base = NewBase(1);
        base->ViewModes[3].Visible = 1;
        base->ViewModes[7].Visible = 0;
        Form().LoadColumnLeds(base);
        const TViewModes before = base->ViewModes;
        TLED* three = Lights().Light(3);
        TLED* seven = Lights().Light(7);
        const QString hint3 = three->toolTip();
        const QString hint7 = seven->toolTip();
        // A drag is accepted only onto a different light: the light itself and a highlight button
        // are refused.
        QVERIFY(Lights().SButtonDragOver(seven, three));
        QVERIFY(!Lights().SButtonDragOver(seven, seven));
        QVERIFY(!Lights().SButtonDragOver(seven, Lights().Button(0)));
        Lights().SButtonDragDrop(seven, three);
        QCOMPARE(base->ViewModes[3].ID, before[7].ID);
        QCOMPARE(base->ViewModes[7].ID, before[3].ID);
        QCOMPARE(three->toolTip(), hint7);
        QCOMPARE(seven->toolTip(), hint3);
        // Before the drop column 3 was visible and column 7 hidden, so after the swap light 3 is
        // unlit and light 7 lit.
        QVERIFY(!three->Lit());
        QVERIFY(seven->Lit());
        QCOMPARE(base->ViewModes[7].Visible, uint8_t(1));
        // Visual position 3 now shows the kind that was at 7, and position 7 shows the kind that
        // was at 3.
        QCOMPARE(View()->header()->logicalIndex(3), int(before[7].ID));
        QCOMPARE(View()->header()->logicalIndex(7), int(before[3].ID));
        CloseActive();
    }

    // The tree font is the largest size over all column records, hidden ones included: column 4 is
    // hidden, yet its 12-point size wins over the 8 points of the rest.
    void applyColumnsTakesTheLargestFont() {
        TFilmClass* base = NewBase(1);
        for (TViewPole& pole : base->ViewModes)
            pole.SelFSize = pole.NoSelFSize = 8;
        base->ViewModes[4].NoSelFSize = 12;
        base->ViewModes[4].Visible = 0;
        Form().ApplyColumns(base);
        QCOMPARE(base->TreeFontSize, 12);
        QCOMPARE(View()->font().pointSize(), 12);
        // The row height is the font's pixel height plus 7. At 96 dpi, 12 points is 12 * 96 / 72 =
        // 16 pixels, giving 23.
        QCOMPARE(View()->RowHeight(), qRound(12 * View()->logicalDpiY() / 72.0) + 7);
        CloseActive();
    }

    // A highlight button sets its base flag and ticks the matching menu item at once. A menu item
    // only sets the flag, and the button catches up on RefreshLedsAndMarks.
    void highlightButtonsAndMenuTicks() {
        TFilmClass* base = NewBase(1);
        QAction* viewed = Form().Command(QStringLiteral("ShowViewedMenuItem"));
        QAction* fresh = Form().Command(QStringLiteral("ShowNewMenuItem"));
        QVERIFY(viewed->isEnabled());
        base->View = 0;
        Form().RefreshLedsAndMarks();
        TAlphaButton* eye = Lights().Button(1);
        QVERIFY(!eye->Down());
        Lights().FButtonClick(eye);
        QVERIFY(eye->Down());
        QCOMPARE(base->View, uint8_t(1));
        QVERIFY(viewed->isChecked());
        // Button 5 sets ShowDVD; it has no menu command, so only the base flag is checked.
        Lights().FButtonClick(Lights().Button(5)); // DVD: no menu item
        QCOMPARE(base->ShowDVD, uint8_t(1));
        // The menu item flips the switch; the button follows on refresh.
        const uint8_t wasNew = base->New;
        fresh->trigger();
        QCOMPARE(base->New, uint8_t(wasNew ? 0 : 1));
        QCOMPARE(fresh->isChecked(), base->New != 0);
        Form().RefreshLedsAndMarks();
        QCOMPARE(Lights().Button(0)->Down(), base->New != 0);
        CloseActive();
    }

    // GenRate fills the description, details and links panes for one film. The caption joins the
    // original titles and the film's title.
    void genRateFillsThePanes() {
        TFilmClass* base = NewBase(3);
        base->Boxes = {"Полка"};
        TFilmType* film = base->Films[0].get();
        film->OriginalTitles.Add(QStringLiteral("Second original"));
        film->Details.Put(dlGenre, QStringLiteral("драма"));
        film->Box = 0;
        // Film 1 shares disk 10 with film 0.
        RemoveFilmFromDiskIndex(&base->DiskIndex, base->Films[1].get());
        base->Films[1]->Disks[0]->Number = 10;
        AddFilmToDiskIndex(&base->DiskIndex, base->Films[1].get(), true);

        TCommentForm* comment = Panes().CommentForm();
        comment->GenRate(film, base->FileName);
        const QString line = QStringLiteral("Original 0/Second original | Film 0");
        QCOMPARE(comment->windowTitle(), QStringLiteral("Описание фильма : ") + line);
        QCOMPARE(Panes().DetailsForm()->windowTitle(), QStringLiteral("Детали фильма : ") + line);
        QTableWidget* grid = Panes().DetailsForm()->OtherInfo();
        QStringList values;
        // The details grid has seven rows, and column 1 holds the values. Row 0 must match
        // FilmDetailText for remark 0 under the base's RemarkOrder.
        for (int r = 0; r < 7; ++r)
            values << grid->item(r, 1)->text();
        QCOMPARE(values[0], FilmDetailText(*film, base->RemarkOrder, 0, base->Boxes));
        QVERIFY(values.contains(QStringLiteral("драма")));
        const TLinksModel& links = Panes().ViewLinksForm()->Model();
        QCOMPARE(int(links.Nodes().size()), 1);
        // The links pane lists disk 10 as its only node, with film 1, the other film on that disk,
        // as its child.
        QCOMPARE(links.Nodes()[0].Children[0].Film, base->Films[1].get());
        QTreeView* tree = Panes().ViewLinksForm()->ViewLinksTree();
        QCOMPARE(tree->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Диски"));
        QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));
        // A film of the disk is freed while listed: its row goes.
        base->FreeFilmRecord(base->Films[1].get());
        QVERIFY(Panes().ViewLinksForm()->Model().Nodes()[0].Children.empty());
        // The shown film is freed: every pane lets go of it.
        base->FreeFilmRecord(film);
        QCOMPARE(comment->ShownFilm(), nullptr);
        QCOMPARE(comment->windowTitle(), QStringLiteral("Описание фильма"));
        QVERIFY(grid->item(0, 1)->text().isEmpty());
        QVERIFY(Panes().ViewLinksForm()->Model().Nodes().empty());
        CloseActive();
    }

    // The offset and size both point about 1 GiB into a base file that does not exist. Reading
    // fails, the pane shows the failure notice, and the film's description stays empty.
    void damagedDescriptionOffsetShowsItsReason() {
        TFilmClass* base = NewBase(1);
        TFilmType* film = base->Films[0].get();
        film->DescriptionOffset = 1 << 30;
        film->DescriptionSize = 1 << 30;
        Panes().CommentForm()->GenRate(film, QStringLiteral("/nonexistent/base.mvk"));
        QVERIFY(Panes().CommentForm()->RichView()->toPlainText().startsWith(
            QStringLiteral("Описание фильма не удалось прочитать")));
        QVERIFY(film->Description.isEmpty());
        CloseActive();
    }

    void descriptionsAreShownOrNamed() {
        TFilmClass* base = NewBase(2);
        QTextDocument doc;
        doc.setHtml(QStringLiteral("<p>Сталкер идёт в Зону</p>"));
        TFilmType* film = base->Films[0].get();
        // The description is stored as the compressed form of SaveDescription's bytes, and
        // DescriptionSize is set to the stored length to match.
        film->Description = CompressBlock(SaveDescription(doc));
        film->DescriptionSize = int32_t(film->Description.size());
        QTextBrowser* view = Panes().CommentForm()->RichView();
        Panes().CommentForm()->GenRate(film, QString());
        QCOMPARE(view->toPlainText(), QStringLiteral("Сталкер идёт в Зону"));
        // Another program's description is named, not shown.
        TFilmType* foreign = base->Films[1].get();
        // A block that decompresses but is not in this program's description format gets a named
        // notice instead of its text.
        foreign->Description = CompressBlock(QByteArray("\x01\x02 someone else's format"));
        foreign->DescriptionSize = int32_t(foreign->Description.size());
        Panes().CommentForm()->GenRate(foreign, QString());
        QCOMPARE(view->toPlainText(), UnreadableDescriptionNotice(24));
        // A film without one leaves the pane empty.
        film->Description.clear();
        film->DescriptionSize = 0;
        Panes().CommentForm()->GenRate(film, QString());
        QVERIFY(view->toPlainText().isEmpty());
        CloseActive();
    }

    // Closing the base clears the shown film and the bin list. It also resets the bin window's
    // caption and the badge label to their no-base texts.
    void closingTheBaseClearsThePanesAndTheBin() {
        TFilmClass* base = NewBase(3);
        base->RecycleFilm(base->Films[1].get());
        Panes().RecycleBinChanged();
        Panes().CommentForm()->GenRate(base->Films[1].get(), QString());
        QCOMPARE(Panes().TrashForm()->Model().rowCount(), 1);
        CloseActive();
        QCOMPARE(Panes().CommentForm()->ShownFilm(), nullptr);
        QCOMPARE(Panes().TrashForm()->Model().rowCount(), 0);
        QCOMPARE(Panes().TrashForm()->windowTitle(),
                 QStringLiteral("\"Мусорная корзина\" - база фильмов не выбрана"));
        QCOMPARE(Panes().RecycledForm()->Label1()->text(), QStringLiteral("Нет удаленных"));
    }

    // Row heights in the details grid come from each remark's colour record: the F_Height of the
    // remark in that row plus 2.
    void detailRowsFollowTheirColours() {
        TFilmClass* base = NewBase(1);
        for (int i = 0; i < 7; ++i)
            base->CommColors[size_t(i)].F_Height = 10 + i;
        base->RemarkOrder = {6, 5, 4, 3, 2, 1, 0};
        // The description pane is hidden: the heights follow all the same.
        QVERIFY(!Panes().CommentForm()->isVisible());
        Form().UpdateDetailsRowHeights(base);
        QTableWidget* grid = Panes().DetailsForm()->OtherInfo();
        // With the order reversed, row 0 shows remark 6 (height 16, giving 18) and row 6 shows
        // remark 0 (height 10, giving 12).
        QCOMPARE(grid->rowHeight(0), 16 + 2);
        QCOMPARE(grid->rowHeight(6), 10 + 2);
        // Dragging row 0 to row 6 moves the order and the heights with it.
        Panes().DetailsForm()->SetRowCaptions(*base);
        const QString first = grid->item(0, 0)->text();
        // Moving header section 0 to position 6 rotates RemarkOrder, so remark 6 goes last, and
        // its caption and height 18 go with it. Logical index 6 back at position 6 shows the
        // header is put back in plain order once the rows are rebuilt.
        grid->verticalHeader()->moveSection(0, 6);
        QCOMPARE(base->RemarkOrder, (TRemarkOrder{5, 4, 3, 2, 1, 0, 6}));
        QCOMPARE(grid->item(6, 0)->text(), first);
        QCOMPARE(grid->rowHeight(6), 16 + 2);
        QCOMPARE(grid->verticalHeader()->logicalIndex(6), 6);
        CloseActive();
    }

    // Three of four films are recycled. The bin caption and the badge show the count, and the
    // badge shows its full picture.
    void restoreAndEmptyFromTheBinWindow() {
        TFilmClass* base = NewBase(4);
        for (int i : {0, 1, 2})
            base->RecycleFilm(base->Films[size_t(i)].get());
        base->FilterComboChange();
        Panes().RecycleBinChanged();
        TTrashForm* trash = Panes().TrashForm();
        QCOMPARE(trash->windowTitle(),
                 QStringLiteral("\"Мусорная корзина\" - содержит 3 удаленных фильма"));
        QCOMPARE(Panes().RecycledForm()->Label1()->text(), QStringLiteral("Содержит 3"));
        QCOMPARE(Panes().RecycledForm()->PictureName(), QStringLiteral("RECYCLED_FULL"));
        QTreeView* view = trash->TrashView();
        view->selectionModel()->select(trash->Model().index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Restoring the selected first row brings film 0 back to normal status and into the tree,
        // leaving two films in the bin.
        trash->N3Click();
        QCOMPARE(base->DeletedCount, 2);
        QCOMPARE(trash->Model().rowCount(), 2);
        QCOMPARE(base->Films[0]->Status, uint8_t(FilmStatusNormal));
        QVERIFY(base->Tree->Model().RowOf(base->Films[0].get()) >= 0);
        QCOMPARE(Panes().RecycledForm()->Label1()->text(), QStringLiteral("Содержит 2"));
        // Showing a bin film fires the base's show event.
        view->setCurrentIndex(trash->Model().index(1, 0));
        trash->N1Click();
        QCOMPARE(Panes().CommentForm()->ShownFilm(), base->Films[2].get());
        // Delete does nothing in the list.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(base->DeletedCount, 2);
        // Emptying the bin clears the count and the list, drops the shown film and resets the
        // status text.
        trash->N5Click();
        QCOMPARE(base->DeletedCount, 0);
        QCOMPARE(trash->Model().rowCount(), 0);
        QCOMPARE(Panes().CommentForm()->ShownFilm(), nullptr);
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Работа с базой"));
        QCOMPARE(Panes().RecycledForm()->Label2()->text(), QStringLiteral("фильмов"));
        CloseActive();
    }

    // The badge toggles the bin window only for some points: the test expects a double click at
    // (100, 20) to do nothing, while (49, 49) opens it and (10, 10) closes it. The menu tick
    // follows each change.
    void badgeDoubleClickTogglesTheBinWindow() {
        TRecycledForm* badge = Panes().RecycledForm();
        TTrashForm* trash = Panes().TrashForm();
        QVERIFY(!trash->isVisible());
        Form().show();
        badge->DoubleClickAt(QPoint(100, 20));
        QVERIFY(!trash->isVisible());
        badge->DoubleClickAt(QPoint(49, 49));
        QVERIFY(trash->isVisible());
        QVERIFY(Form().Command(QStringLiteral("OpenTrashMenuItem"))->isChecked());
        badge->DoubleClickAt(QPoint(10, 10));
        QVERIFY(!trash->isVisible());
        QVERIFY(!Form().Command(QStringLiteral("OpenTrashMenuItem"))->isChecked());
    }

    // Each Windows menu item is enabled once a base is open and toggles its pane. The description
    // pane opens docked.
    void windowsMenuItems() {
        NewBase(1);
        Form().show();
        QAction* contents = Form().Command(QStringLiteral("ContentsMenuItem"));
        QAction* details = Form().Command(QStringLiteral("DetailsMenuItem"));
        QAction* links = Form().Command(QStringLiteral("LinksMenuItem"));
        QAction* badge = Form().Command(QStringLiteral("RecycledMenuItem"));
        for (QAction* item : {contents, details, links, badge})
            QVERIFY(item->isEnabled());
        contents->trigger();
        QVERIFY(Panes().CommentForm()->isVisible());
        QVERIFY(contents->isChecked());
        QVERIFY(Form().DockArea()->IsDocked(Panes().CommentForm()));
        contents->trigger();
        QVERIFY(!Panes().CommentForm()->isVisible());
        QVERIFY(!contents->isChecked());
        details->trigger();
        QVERIFY(Panes().DetailsForm()->isVisible());
        links->trigger();
        QVERIFY(Panes().ViewLinksForm()->isVisible());
        badge->trigger();
        QVERIFY(Panes().RecycledForm()->isVisible());
        badge->trigger();
        QVERIFY(!Panes().RecycledForm()->isVisible());
        CloseActive();
    }

    // Not a check: it writes a picture of the main window with its panes open when KINO_SCREENSHOT
    // names a file, and is skipped otherwise.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        const QStringList titles = {"Сталкер",         "Солярис",       "Зеркало",
                                    "Андрей Рублёв",   "Летят журавли", "Кин-дза-дза!",
                                    "Служебный роман", "Ирония судьбы", "Белое солнце пустыни"};
        Form().resize(1180, 720);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        TFilmClass* base = NewBase(0);
        base->Boxes = {"Полка 1", "Полка 2"};
        AddStoredFilms(*base, int(titles.size()));
        for (int i = 0; i < titles.size(); ++i) {
            TFilmType& film = *base->Films[size_t(i)];
            film.TranslatedTitles.Put(0, titles[i]);
            film.Details.Put(dlGenre, i % 2 ? QStringLiteral("комедия") : QStringLiteral("драма"));
            film.Details.Put(dlDirector, QStringLiteral("Режиссёр %1").arg(i + 1));
            // Years step by three from 1962, so the ninth film gets 1962 + 3 * 8 = 1986.
            film.Year = int16_t(1962 + 3 * i);
            film.Box = i % 2;
            film.Modified = 46000.5 + i;
        }
        // Three films share disk 10.
        for (int i : {3, 4}) {
            RemoveFilmFromDiskIndex(&base->DiskIndex, base->Films[size_t(i)].get());
            base->Films[size_t(i)]->Disks[0]->Number = 10;
            AddFilmToDiskIndex(&base->DiskIndex, base->Films[size_t(i)].get(), true);
        }
        base->RecycleFilm(base->Films[7].get());
        base->RecycleFilm(base->Films[8].get());
        // Film 8 is given a different status from film 7 after recycling, so the bin shows two
        // kinds of deleted entry.
        base->Films[8]->Status = FilmStatusSuperseded;
        base->FilterComboChange();
        QTextDocument doc;
        doc.setHtml(QStringLiteral("<h3>Сталкер</h3><p>Проводник ведёт писателя и профессора "
                                   "через Зону к комнате, где исполняются желания.</p>"));
        base->Films[0]->Description = CompressBlock(SaveDescription(doc));
        base->Films[0]->DescriptionSize = int32_t(base->Films[0]->Description.size());
        // Each of these commands opens one pane: description, details, links and the bin.
        for (const char* item :
             {"ContentsMenuItem", "DetailsMenuItem", "LinksMenuItem", "OpenTrashMenuItem"})
            Form().Command(QString::fromLatin1(item))->trigger();
        Form().ShowBase(base);
        base->Tree->FocusRow(base->Tree->Model().RowOf(base->Films[0].get()), true);
        base->UpdateSelectionStatus();
        Panes().RecycledForm()->show();
        QTest::qWait(200);
        QImage shot = Form().grab().toImage();
        // The badge floats over the main window's lower right corner.
        QPainter painter(&shot);
        // The badge is its own window and does not appear in the main window's grab, so its own
        // grab is painted into the lower right corner of the picture.
        painter.drawPixmap(shot.width() - 180, shot.height() - 110, Panes().RecycledForm()->grab());
        painter.end();
        QVERIFY(shot.save(target));
        // The base was changed, so the answers cover the close and save questions, in the same
        // order as in CloseActive.
        m_prompts.Answers = {TModalResult::Yes, TModalResult::No};
        Form().CloseBaseMenuClick();
    }

    // The lent-films panel is made at start, hidden; its placement goes into
    // the base's settings and comes back when the base opens after a restart.
    void lentPanelPlacementSurvivesARestart() {
        QVERIFY(Panes().LentPanel());
        QVERIFY(!Panes().LentPanel()->isVisible());
        Form().resize(900, 560);
        Form().show();
        TFilmClass* base = NewBase(3);
        TOneFriend friendRecord;
        friendRecord.Id = 1;
        friendRecord.Name = QStringLiteral("Петя");
        base->Friends = {friendRecord};
        // Two of the three films are lent to friend 1, so the restored panel lists two films under
        // one tab.
        base->Films[0]->LentTo = base->Films[2]->LentTo = 1;
        QAction* item = Form().Command(QStringLiteral("SendFilmsMenuItem"));
        item->trigger();
        QVERIFY(Panes().LentPanel()->isVisible());
        // GetWindowPlacement reads the panel's placement for this base, and here it must record
        // the panel as visible and docked.
        const std::optional<TWindowPlace> place =
            Form().GetWindowPlacement(THost::swSendFilms, base);
        QVERIFY(place);
        QCOMPARE(place->Visible, uint8_t(1));
        QCOMPARE(place->Docked, uint8_t(1));
        const QString file = m_settingsDir.filePath(QStringLiteral("lent.mvk"));
        // Save As takes its file name from the queued prompts instead of a dialog, and the
        // placement is written with the base.
        m_prompts.Files = {file};
        Form().SaveAsBaseMenuItemClick();
        CloseActive();

        // A restart: the panel comes back docked, shown and ticked.
        m_form.reset();
        m_form = NewScriptedForm(m_prompts);
        Form().resize(900, 560);
        TViewSendFilmForm* panel = Panes().LentPanel();
        item = Form().Command(QStringLiteral("SendFilmsMenuItem"));
        QVERIFY(!item->isChecked());
        QVERIFY(Form().OpenBase(file));
        QVERIFY(Form().isVisible());
        QVERIFY(panel->isVisible());
        QVERIFY(Form().DockArea()->IsDocked(panel));
        QVERIFY(item->isChecked());
        QCOMPARE(panel->TabSet1()->count(), 1);
        QCOMPARE(panel->FilmsListBox()->model()->rowCount(), 2);
        // Below the base's window, as it was left.
        QWidget* baseWindow = Form().BaseWindow(ActiveBase);
        // The panel's top in form coordinates is at or below the bottom of the base's window, the
        // layout it was saved in.
        QVERIFY(baseWindow->mapTo(&Form(), QPoint()).y() + baseWindow->height() <=
                panel->mapTo(&Form(), QPoint()).y());
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (!target.isEmpty()) {
            QVERIFY(QTest::qWaitForWindowExposed(&Form()));
            QTest::qWait(200);
            QVERIFY(Form().grab().save(target));
        }

        // The dock caption's close box hides it and unticks the item.
        auto* grabber = panel->parentWidget()->findChild<TDockGrabber*>();
        QVERIFY(grabber);
        // A click at the centre of the grabber's close rectangle hides the docked panel, and its
        // menu tick must clear too, so the hidden state is saved with the base.
        QTest::mouseClick(grabber, Qt::LeftButton, {}, grabber->CloseRect().center());
        QVERIFY(!panel->isVisible());
        QVERIFY(!item->isChecked());
        // So the base remembers it hidden.
        CloseActive();
        // A second restart checks that the hidden state came back from the file.
        m_form.reset();
        m_form = NewScriptedForm(m_prompts);
        QVERIFY(Form().OpenBase(file));
        QVERIFY(!Panes().LentPanel()->isVisible());
        QVERIFY(!Form().Command(QStringLiteral("SendFilmsMenuItem"))->isChecked());
        // Floating, its own close box unticks it too.
        item = Form().Command(QStringLiteral("SendFilmsMenuItem"));
        item->trigger();
        panel = Panes().LentPanel();
        QVERIFY(item->isChecked());
        // The panel is floated at (40, 40), when a dock handler exists, so that closing its own
        // top-level window is what is tested.
        if (TDockHandler* docking = TDockHandler::Instance())
            docking->FloatWindow(panel, QPoint(40, 40));
        QVERIFY(panel->window()->close());
        QVERIFY(!item->isChecked());
        CloseActive();
    }

    // OK of the settings dialog: every pane's caption follows the gradient
    // switch at once, active or not.
    void gradientSwitchReachesEveryPane() {
        NewBase(1);
        Form().show();
        const QList<TPaneWindow*> panes = {Panes().CommentForm(), Panes().DetailsForm(),
                                           Panes().ViewLinksForm(), Panes().TrashForm(),
                                           Panes().LentPanel()};
        for (TPaneWindow* pane : panes)
            QCOMPARE(pane->Tag(), 1);
        // Activating the details pane makes it the one pane whose Tag differs from the rest.
        Panes().DetailsForm()->FormActivate();
        QCOMPARE(Panes().DetailsForm()->Tag(), 2);
        for (bool gradient : {false, true}) {
            // The trigger below opens the settings dialog and waits on it, so the dialog's
            // checkbox and OK button are set from a zero-delay timer that fires once that wait is
            // running.
            QTimer::singleShot(0, this, [this, gradient] {
                TSetupForm& dialog = Form().SetupForm();
                dialog.GradientCheckBox()->setChecked(gradient);
                dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
            });
            Form().Command(QStringLiteral("SetupMenuItem"))->trigger();
            QCOMPARE(ActiveBase->UseGradient != 0, gradient);
            for (TPaneWindow* pane : panes)
                QCOMPARE(pane->Tag(),
                         pane == Panes().DetailsForm() ? (gradient ? 2 : 4) : (gradient ? 1 : 3));
        }
        CloseActive();
    }

    // Activation tags follow the base's UseGradient. With no base open, activation gives 2, the
    // same value as with the gradient on.
    void activationTags() {
        TCommentForm* comment = Panes().CommentForm();
        comment->FormActivate();
        QCOMPARE(comment->Tag(), 2);
        TFilmClass* base = NewBase(1);
        base->UseGradient = 0;
        comment->FormActivate();
        QCOMPARE(comment->Tag(), 4);
        // Deactivating with the gradient off gives 3. The trash pane deactivated with it back on
        // gives 1.
        comment->FormDeactivate();
        QCOMPARE(comment->Tag(), 3);
        base->UseGradient = 1;
        Panes().TrashForm()->FormDeactivate();
        QCOMPARE(Panes().TrashForm()->Tag(), 1);
        CloseActive();
    }
};

// Builds the application object and runs each private slot in declaration order, with init before
// and cleanup after every test.
QTEST_MAIN(TestSidePanes)
#include "tst_sidepanes.moc"
