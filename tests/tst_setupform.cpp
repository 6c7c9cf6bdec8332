// The settings dialog: loading and storing every page, the questions OK may
// ask, the hot-key capture, the page it remembers, and what the main window
// does with the stored settings.
#include "settings_kit.h"

#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/gui/MyForm.h"
#include "settings/Unit17.h"
#include "ui/Registry.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {

class TFormPrompts : public TWindowPrompts {
public:
    QStringList Texts;
    std::deque<TModalResult> Answers;
    TModalResult MessageDlg(const QString& text, TMsgDlgType, TMsgDlgButtons) override {
        Texts << text;
        if (Answers.empty())
            return TModalResult::No;
        const TModalResult r = Answers.front();
        Answers.pop_front();
        return r;
    }
    // Read errors always choose Stop, and both file choosers return an empty string, so nothing in
    // these tests ever picks a file or goes on after a read error.
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
};

// Every setting the dialog shows, away from the defaults.
void ChangeEverySetting(TFilmClass& b) {
    // These hot-key values only need to differ from the defaults; the openAndOkChangesNothing row
    // that uses this function requires them, like every other field here, to come back byte for
    // byte after OK.
    b.HotKeys[hkMenuCalc] = 0x2041;
    b.HotKeys[hkFilmSendCopy] = 0xE05A;
    b.HotKeys[hkMenuFindBase] = 0x40E5; // a key without a name here
    AddMask(b.SearchMasks, QStringLiteral("Мои"), QStringLiteral("ГОД>[2000]"));
    b.ViewState.FilterIndex = 2;
    b.ViewState.FilterItems.push_back(
        {QStringLiteral("Поиск"), 0, TSearchSave{QStringLiteral("ГОД=[1999]")}});
    AddGenre(b.Genres, QStringLiteral("Аниме"));
    // Moving the first box to index 14 needs at least 15 boxes; listPagesStoreShownOrder shows
    // that the defaults give exactly 15 rows.
    b.Boxes.move(0, 14);
    // The empty second translation checks that an empty name in the middle of a list passes
    // through the grid unchanged.
    b.Translations = QStringList{QStringLiteral("Авторский"), QString()};
    b.Qualities = QStringList{QStringLiteral("DVD")};
    b.Owner.Name = QStringLiteral("И. И. Иванов");
    b.Owner.ICQ = QStringLiteral("12345");
    b.Owner.Fax = QStringLiteral("fax");
    b.NewDays = 30;
    b.ScanExt = QStringLiteral("*.mkv");
    b.SubExt = QStringLiteral("*.ass");
    b.UseScanExt = 1;
    b.UseSubExt = 0;
    b.Fragment = 60;
    b.UseBackup = 0;
    b.FElemCount = 1000;
    b.VertLines = 1;
    b.HorzLines = 1;
    b.LineStyle = 4;
    b.LineColor = 0x123456;
    // 255 is the value a checked auto-number box writes back (see miscPage), so it round-trips; a
    // nonzero value such as 7 would come back as 255.
    b.AutoNum = 255;
    b.UseGradient = 0;
}

// Sends only a KeyPress, with no release, straight to the widget, so the widget need not have
// focus and the window need not be shown; the optional native scan code is passed through as
// given.
void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = {}, quint32 scan = 0) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scan, 0, 0);
    QApplication::sendEvent(w, &press);
}

} // namespace

// Each test builds its own base and dialog. m_host and m_prompts outlive them and are reset before
// every test, so Log, Applied, BoxPicker and Messages hold only what the current test caused.
class TestSetupForm : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    // Records what the dialog asks of its host: Log entries such as "filter", "position" and
    // "shortcuts", the hot keys last applied, and the list given to the box picker.
    TSettingsHost m_host;
    // Answers the dialog's questions from its Answers and keeps every message asked in Messages;
    // the tests expect it to start empty.
    TSettingsPrompts m_prompts;

    // The log is cleared after SetDefaultSettings so that only entries made by the dialog are
    // seen. The file name is set because the window title is built from it. The caller owns the
    // base, and it must outlive any form it was passed to, since SetBase takes a raw pointer.
    std::unique_ptr<TFilmClass> NewBase() {
        auto base = std::make_unique<TFilmClass>(QString(), false, QString(), &m_host, &m_prompts);
        SetDefaultSettings(*base);
        m_host.Log.clear();
        base->FileName = QStringLiteral("/tmp/films.mvk");
        return base;
    }

    // Shows the dialog's pages for the base, as the settings command does.
    static void Open(TSetupForm& form, TFilmClass& base) {
        // SetBase must come before FormActivate, which fills the pages from the base that was set;
        // calling Open again on the same form reloads every page.
        form.SetBase(&base);
        form.FormActivate();
    }

private slots:
    // Standard-path test mode and an INI path inside the temporary directory keep anything the
    // dialog remembers in QSettings out of the user's real settings.
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // Qt Test calls init before every test function and before every data row, so one row's
    // prompts or log never leak into the next.
    void init() {
        m_host = TSettingsHost();
        m_prompts = TSettingsPrompts();
    }

    // Checks the bare layout with no base set: ten pages whose Tag property equals their index and
    // that are all enabled; the title only gets the file name after Open.
    void frame() {
        TSetupForm form;
        const QStringList captions{"\"Горячие\" клавиши",
                                   "Вывод информации",
                                   "Настройка поиска",
                                   "Жанры",
                                   "Коробки",
                                   "Качество/Перевод",
                                   "Цвета",
                                   "Реквизиты",
                                   "Разное",
                                   "Кодеки"};
        QCOMPARE(form.PageControl1()->count(), 10);
        for (int tag = 0; tag < 10; ++tag) {
            QCOMPARE(form.PageControl1()->tabText(tag), captions[tag]);
            QCOMPARE(form.PageControl1()->widget(tag)->property("Tag").toInt(), tag);
            QVERIFY(form.PageControl1()->isTabEnabled(tag));
        }
        QVERIFY(form.findChild<QPushButton*>("SaveAllButton")->isEnabled());
        QVERIFY(form.findChild<QPushButton*>("LoadAllButton")->isEnabled());
        QVERIFY(form.findChild<QPushButton*>("MaskFindButton")->isEnabled());
        auto base = NewBase();
        Open(form, *base);
        QCOMPARE(form.windowTitle(), QStringLiteral("Настройки базы : /tmp/films.mvk"));
    }

    // Each row's number selects a set-up in the test body: 0 keeps the defaults, 1 applies
    // ChangeEverySetting, 2 empties every list, and 3 puts column lengths outside what the cells
    // accept.
    void openAndOkChangesNothing_data() {
        QTest::addColumn<int>("settings");
        QTest::newRow("defaults") << 0;
        QTest::newRow("every setting changed") << 1;
        QTest::newRow("empty lists") << 2;
        QTest::newRow("lengths outside the cells") << 3;
    }
    // StoredForm takes the base's stored bytes before the dialog opens. OK with no edits must
    // yield the same bytes, ask nothing and log neither a filter pass nor a tree position, yet
    // still push the hot keys and the box list to the host.
    void openAndOkChangesNothing() {
        QFETCH(int, settings);
        auto base = NewBase();
        if (settings == 1)
            ChangeEverySetting(*base);
        if (settings == 2) {
            InitMasks(base->SearchMasks);
            base->ViewState.FilterItems.clear();
            base->Genres.clear();
            base->Boxes.clear();
            base->Translations.clear();
            base->Qualities.clear();
        }
        if (settings == 3) {
            // These lengths lie outside the cells' ranges, yet the stored bytes must not change;
            // contrast miscPage, where an out-of-range NewDays is stored clamped after OK.
            base->ViewModes[0].CharLen = 5000;
            base->ViewModes[1].PixelLen = -5;
            base->ViewModes[2].PixelLen = 20000;
        }
        const QByteArray before = StoredForm(*base);
        TSetupForm form;
        Open(form, *base);
        // Every list grid shows at least one row to type into.
        for (TSetupGrid* grid :
             {form.SearchStringGrid(), form.GenresStringGrid(), form.BoxStringGrid(),
              form.PerevStringGrid(), form.QualityStringGrid()})
            QVERIFY2(grid->rowCount() >= 1, qPrintable(grid->objectName()));
        // OKButtonClick returns true once the pages have been stored; the tests below show it
        // returning false when a question is answered No.
        QVERIFY(form.OKButtonClick());
        QCOMPARE(StoredForm(*base), before);
        QVERIFY(m_prompts.Messages.empty());
        // No filter pass and no tree position for unchanged masks.
        QVERIFY(!m_host.Log.contains("filter"));
        QVERIFY(!m_host.Log.contains("position"));
        QCOMPARE(m_host.Applied, base->HotKeys);
        QCOMPARE(m_host.BoxPicker, base->Boxes);
    }

    void miscPage() {
        auto base = NewBase();
        // 20000 shows as 10000 and 200 as 100, while 1000 elements shows unchanged; after OK the
        // clamped values are what is stored.
        base->NewDays = 20000;
        base->Fragment = 200;
        base->FElemCount = 1000;
        base->AutoNum = 7;
        // The line combo has six entries, so style 9 shows at index 5, its last.
        base->LineStyle = 9;
        base->UseSubExt = 1;
        base->UseScanExt = 0;
        TSetupForm form;
        Open(form, *base);
        // Values outside a range show at its nearer end.
        QCOMPARE(form.NewDays()->value(), 10000);
        QCOMPARE(form.FragmentEdit()->value(), 100);
        QCOMPARE(form.ElementSpinEdit()->value(), 1000);
        QVERIFY(form.AutoNumCheckBox()->isChecked());
        QCOMPARE(form.LineCombo()->count(), 6);
        QCOMPARE(form.LineCombo()->itemText(0), QStringLiteral("1"));
        QCOMPARE(form.LineCombo()->currentIndex(), 5);
        // Each extension edit is enabled only while its check box is checked, and it follows the
        // box as soon as that changes, not only when the dialog opens.
        QVERIFY(form.SubExtEdit()->isEnabled());
        QVERIFY(!form.ScanExtEdit()->isEnabled());
        form.SubExtCheck()->setChecked(false);
        QVERIFY(!form.SubExtEdit()->isEnabled());
        form.VideoExtCheck()->setChecked(true);
        QVERIFY(form.ScanExtEdit()->isEnabled());
        QVERIFY(form.OKButtonClick());
        // Any nonzero AutoNum shows as checked, and a checked box always writes 255; unchecking it
        // writes 0.
        QCOMPARE(base->AutoNum, uint8_t(255));
        QCOMPARE(base->NewDays, 10000);
        QCOMPARE(base->Fragment, uint8_t(100));
        QCOMPARE(base->FElemCount, 1000);
        QCOMPARE(base->UseSubExt, uint8_t(0));
        QCOMPARE(base->UseScanExt, uint8_t(1));
        form.AutoNumCheckBox()->setChecked(false);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->AutoNum, uint8_t(0));
    }

    // OwnerEdit is indexed by field: 0 is the name, 1 the home address and 8 the ICQ number. Id
    // has no edit, and OK keeps it as it was.
    void ownerCard() {
        auto base = NewBase();
        base->Owner.HomeAddress = QStringLiteral("Москва");
        base->Owner.Id = 5;
        TSetupForm form;
        Open(form, *base);
        QCOMPARE(form.OwnerEdit(1)->text(), QStringLiteral("Москва"));
        form.OwnerEdit(0)->setText(QStringLiteral("П. П."));
        form.OwnerEdit(8)->setText(QStringLiteral("777"));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Owner.Name, QStringLiteral("П. П."));
        QCOMPARE(base->Owner.ICQ, QStringLiteral("777"));
        QCOMPARE(base->Owner.Id, 5);
    }

    // The tag is the window's before OK and expected is its tag after turning the gradient off: 2
    // becomes 4 and 1 becomes 3.
    void gradientTags_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("expected");
        QTest::newRow("active") << 2 << 4;
        QTest::newRow("inactive") << 1 << 3;
    }
    void gradientTags() {
        QFETCH(int, tag);
        QFETCH(int, expected);
        auto base = NewBase();
        // The window is made over the same base; turning the gradient off in the dialog changes
        // its Tag after OK.
        TMyForm window(*base);
        window.SetTag(tag);
        int repaints = 0;
        // OK must repaint the host exactly once for the gradient change.
        base->OnRepaintHost = [&repaints] { ++repaints; };
        TSetupForm form;
        Open(form, *base);
        QVERIFY(form.GradientCheckBox()->isChecked());
        form.GradientCheckBox()->setChecked(false);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->UseGradient, uint8_t(0));
        QCOMPARE(window.Tag(), expected);
        QCOMPARE(repaints, 1);
    }

    // With filter 1 active, editing the expression of mask row 1 must run the filter again and
    // then restore the tree position.
    void editedMaskFiltersAgain() {
        auto base = NewBase();
        base->ViewState.FilterIndex = 1;
        TSetupForm form;
        Open(form, *base);
        TSetupGrid* grid = form.SearchStringGrid();
        grid->item(1, 1)->setText(QStringLiteral("ГОД=[1980]"));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->SearchMasks.Exprs[1], QStringLiteral("ГОД=[1980]"));
        // Only the filter and position entries are kept, so the comparison checks their order:
        // filtering comes before positioning.
        QCOMPARE(m_host.Log.filter(QRegularExpression("filter|position")),
                 (QStringList{"filter", "position"}));
    }

    // OK always leaves KeepFileSettings false, even when nothing on the pages was changed.
    void keepFileSettingsDropped() {
        auto base = NewBase();
        base->KeepFileSettings = true;
        TSetupForm form;
        Open(form, *base);
        QVERIFY(form.OKButtonClick());
        QVERIFY(!base->KeepFileSettings);
    }

    void listPagesStoreShownOrder() {
        auto base = NewBase();
        base->Genres.clear();
        TSetupForm form;
        Open(form, *base);
        // The 15 default boxes are numbered from 0, while the mask rows start at 1.
        QCOMPARE(form.BoxStringGrid()->rowCount(), 15);
        QCOMPARE(form.BoxStringGrid()->verticalHeaderItem(0)->text(), QStringLiteral("0"));
        QCOMPARE(form.SearchStringGrid()->verticalHeaderItem(0)->text(), QStringLiteral("1"));
        // Moving a row with the mouse renumbers the rows and stores them in
        // the order shown.
        const QString first = base->Boxes[0];
        // This only moves the header section. The grid must then rebuild its rows in the shown
        // order, so the first box is now at row 2 and the header maps each visual index to the
        // same logical index again.
        form.BoxStringGrid()->verticalHeader()->moveSection(0, 2);
        QCOMPARE(form.BoxStringGrid()->Rows()[2].Name, first);
        QCOMPARE(form.BoxStringGrid()->verticalHeader()->logicalIndex(2), 2);
        // A genre typed into an open editor is stored.
        TSetupGrid* genres = form.GenresStringGrid();
        // Cleared genres still show one row to type into.
        QCOMPARE(genres->rowCount(), 1);
        genres->setCurrentCell(0, 0);
        // The editor is left open on purpose: OK must commit its text before the pages are read.
        genres->editItem(genres->item(0, 0));
        auto* editor = genres->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Мюзикл"));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Genres, QStringList{QStringLiteral("Мюзикл")});
        QCOMPARE(base->Boxes[2], first);
        QCOMPARE(m_host.BoxPicker, base->Boxes);
    }

    void gridKeys() {
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        // Delete in the translation grid only without modifiers; the quality
        // grid takes it with any.
        TSetupGrid* perev = form.PerevStringGrid();
        TSetupGrid* quality = form.QualityStringGrid();
        perev->setCurrentCell(0, 0);
        quality->setCurrentCell(0, 0);
        Press(perev, Qt::Key_Delete, Qt::ShiftModifier);
        // The default translations fill three rows; Shift+Delete leaves them, and a plain Delete
        // removes the current row.
        QCOMPARE(perev->rowCount(), 3);
        Press(perev, Qt::Key_Delete);
        QCOMPARE(perev->rowCount(), 2);
        Press(quality, Qt::Key_Insert, Qt::ControlModifier);
        // Ctrl+Insert adds a fourth quality row, numbered 3 because these rows count from 0.
        QCOMPARE(quality->rowCount(), 4);
        QCOMPARE(quality->verticalHeaderItem(3)->text(), QStringLiteral("3"));
        // The mask grid adds nothing while its only row has no name.
        TSetupGrid* masks = form.SearchStringGrid();
        // One empty row: Insert adds nothing until that row has a name.
        masks->SetRows(ListRows({}, 1));
        Press(masks, Qt::Key_Insert);
        QCOMPARE(masks->rowCount(), 1);
    }

    // An empty list grid keeps one row; a name typed into it is stored, and
    // the only genre deleted is stored as one empty name.
    void emptyListsTakeTypedNames() {
        auto base = NewBase();
        base->Genres.clear();
        base->Boxes.clear();
        TSetupForm form;
        Open(form, *base);
        QCOMPARE(form.GenresStringGrid()->rowCount(), 1);
        form.GenresStringGrid()->item(0, 0)->setText(QStringLiteral("Мюзикл"));
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Genres, QStringList{QStringLiteral("Мюзикл")});
        // The untouched empty box row stores no name, so Boxes stays empty.
        QVERIFY(base->Boxes.isEmpty());
        // Opening the same form again reloads the genre grid from the base just stored.
        Open(form, *base);
        form.GenresStringGrid()->setCurrentCell(0, 0);
        Press(form.GenresStringGrid(), Qt::Key_Delete);
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Genres, QStringList{QString()});
    }

    // Keys of a dialog keep their roles in the hot-key edit: Tab and
    // Shift+Tab move on, Esc cancels, Return presses OK; none becomes the
    // selected action's hot key.
    void dialogKeysInTheHotKeyEdit_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("result"); // -1: the dialog stays open
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << -1;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << -1;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << int(QDialog::Rejected);
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << int(QDialog::Accepted);
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(QDialog::Accepted);
    }
    // The dialog opens on the hot-key page with the open-base action selected, whose default key
    // shows as Ctrl+O, so any capture of the pressed key would change that text.
    void dialogKeysInTheHotKeyEdit() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, result);
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        form.PageControl1()->setCurrentIndex(0);
        form.show();
        // Focus only lands once the window is active, hence this wait and the QTRY before the key
        // is sent.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.ActionCombo()->setCurrentRow(hkMenuOpenBase);
        form.HotKeyEdit()->setFocus();
        QTRY_VERIFY(form.HotKeyEdit()->hasFocus());
        QTest::keyClick(form.HotKeyEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form.HotKeyEdit()->text(), QStringLiteral("Ctrl+O"));
        if (result < 0) {
            QVERIFY(form.isVisible());
            QVERIFY(!form.HotKeyEdit()->hasFocus());
            // For Tab and Shift+Tab the dialog stays open, so OK is pressed here to show that the
            // stored key kept its value.
            QVERIFY(form.OKButtonClick());
        } else {
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), result);
        }
        // Whether the dialog was rejected, accepted by Return or closed by OK, the open-base key
        // is the default 0x404F.
        QCOMPARE(base->HotKeys[hkMenuOpenBase], uint16_t(0x404F));
    }

    // Return stays in a grid: it opens the cell's editor and closes it with
    // the typed text; the dialog stays open. Where no grid has the focus
    // Return presses OK.
    void returnEditsInTheGrid_data() {
        // page is the tab holding the grid, grid its object name, and column the cell that is
        // edited.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::newRow("masks") << 2 << "SearchStringGrid" << 1;
        QTest::newRow("genres") << 3 << "GenresStringGrid" << 0;
        QTest::newRow("boxes") << 4 << "BoxStringGrid" << 0;
        QTest::newRow("translations") << 5 << "PerevStringGrid" << 0;
        QTest::newRow("qualities") << 5 << "QualityStringGrid" << 0;
        QTest::newRow("columns, text before") << 1 << "ViewStringGrid" << 2;
        QTest::newRow("columns, width") << 1 << "ViewStringGrid" << 1;
    }
    void returnEditsInTheGrid() {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(int, column);
        // Each editor is committed and closed once: Qt warns of a second
        // commit or close of an editor the grid has already let go.
        QTest::failOnWarning(QRegularExpression("does not belong to this view"));
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        form.PageControl1()->setCurrentIndex(page);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* table = form.findChild<QTableWidget*>(grid);
        QVERIFY(table);
        table->setFocus();
        // The current cell is set before the key so that Return acts on a known cell.
        table->setCurrentCell(0, column);
        QTRY_VERIFY(table->hasFocus());
        // The first Return opens the cell's editor, which takes the focus inside the table while
        // the dialog stays open.
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != table && table->isAncestorOf(editor));
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        line->selectAll();
        // selectAll before typing makes the cell's text exactly 42.
        QTest::keyClicks(line, "42");
        // A second Return commits and closes the editor; the text is in the cell and focus goes
        // back to the table.
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(form.isVisible());
        QCOMPARE(table->item(0, column)->text(), QStringLiteral("42"));
        QTRY_VERIFY(table->hasFocus());
        // The delegate's own answer to the Return comes from the event loop.
        QTest::qWait(20);
        // Keypad Enter opens an editor too, and Escape then closes only that editor.
        QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(form.isVisible());
        QVERIFY(QApplication::focusWidget() != table);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // closes the editor only
        QVERIFY(form.isVisible());
        QTRY_VERIFY(table->hasFocus());
        // Outside the grids Return is OK, which stores the typed text.
        form.PageControl1()->setCurrentIndex(7);
        QLineEdit* name = form.OwnerEdit(0);
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The "shortcuts" entry shows that accepting ran the whole store, not just a close.
        QVERIFY(m_host.Log.contains("shortcuts")); // the pages were stored
    }

    // Three films use translations 0, 1 and 2 and boxes 0, 0 and 1. Deleting the first translation
    // and swapping the first two boxes changes names for all three films; the message counts 3,
    // each film once, and only one question is asked.
    void renamedFilmsAskOnce() {
        auto base = NewBase();
        for (int i = 0; i < 3; ++i) {
            base->Films.push_back(NewFilm());
            base->Films.back()->Translation = uint8_t(i);
            base->Films.back()->Box = i == 2 ? 1 : 0;
        }
        const QStringList translations = base->Translations;
        TSetupForm form;
        Open(form, *base);
        form.PerevStringGrid()->setCurrentCell(0, 0);
        // The grid is reloaded from the stored translations before the first row is deleted.
        form.PerevStringGrid()->SetRows(ListRows(translations, 1));
        Press(form.PerevStringGrid(), Qt::Key_Delete);
        form.BoxStringGrid()->verticalHeader()->moveSection(0, 1);
        m_prompts.Answers = {TModalResult::No};
        // Answering No makes OK return false and leaves the base as it was.
        QVERIFY(!form.OKButtonClick());
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
        QCOMPARE(m_prompts.Messages[0].Text,
                 QStringLiteral("У 3 фильмов изменятся перевод, качество или коробка. Сохранить?"));
        QCOMPARE(base->Translations, translations);
        m_prompts.Answers = {TModalResult::Yes};
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Translations, translations.mid(1));
        QCOMPARE(base->Films[0]->Translation, uint8_t(0)); // films keep their indexes
    }

    // Text in the E-mail field that the stored form cannot encode prompts a question naming the
    // page and field before anything is stored. No keeps EMail empty; Yes stores the text as
    // typed.
    void unencodableTextAsksFirst() {
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        form.OwnerEdit(6)->setText(QStringLiteral("имя@例え.jp"));
        m_prompts.Answers = {TModalResult::No};
        QVERIFY(!form.OKButtonClick());
        QVERIFY(base->Owner.EMail.isEmpty());
        QCOMPARE(m_prompts.Messages.size(), size_t(1));
        QVERIFY(m_prompts.Messages[0].Text.startsWith(
            QStringLiteral("Страница \"Реквизиты\", поле \"E-mail\":")));
        m_prompts.Answers = {TModalResult::Yes};
        QVERIFY(form.OKButtonClick());
        QCOMPARE(base->Owner.EMail, QStringLiteral("имя@例え.jp"));
    }

    // The list has 17 actions; row 0 shows Space when the dialog opens. Row 8, the time
    // calculator, is the one that hkMenuCalc is checked for below.
    void hotKeyCapture() {
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        QCOMPARE(form.ActionCombo()->count(), 17);
        QCOMPARE(form.ActionCombo()->item(8)->text(), QStringLiteral("Калькулятор времени"));
        QCOMPARE(form.HotKeyEdit()->text(), QStringLiteral("Space"));
        form.ActionCombo()->setCurrentRow(5);
        QCOMPARE(form.HotKeyEdit()->text(), QStringLiteral("Ctrl+O"));
        form.ActionCombo()->setCurrentRow(8);
        // A modifier pressed alone shows the partial text "Ctrl+" and assigns nothing yet.
        Press(form.HotKeyEdit(), Qt::Key_Control, Qt::ControlModifier, 37);
        QCOMPARE(form.HotKeyEdit()->text(), QStringLiteral("Ctrl+"));
        // The O key in the Russian layout.
        Press(form.HotKeyEdit(), 0x0429, Qt::ControlModifier, 32);
        QCOMPARE(form.HotKeyEdit()->text(), QStringLiteral("Ctrl+O"));
        // Ctrl+Insert is the edit's own and changes nothing.
        Press(form.HotKeyEdit(), Qt::Key_Insert, Qt::ControlModifier, 118);
        form.ActionCombo()->setCurrentRow(5);
        // Delete on the action list clears the key of the selected action, here row 5, the
        // open-base action.
        Press(form.ActionCombo(), Qt::Key_Delete);
        QCOMPARE(form.HotKeyEdit()->text(), QString());
        QVERIFY(form.OKButtonClick());
        // Ctrl+O moved to the calculator and open-base has no key; the host gets the same table
        // that was stored.
        QCOMPARE(base->HotKeys[hkMenuCalc], uint16_t(0x404F));
        QCOMPARE(base->HotKeys[hkMenuOpenBase], uint16_t(0));
        QCOMPARE(m_host.Applied, base->HotKeys);
    }

    // Every tab can be seen and chosen in the dialog at its own size.
    void everyTabShown() {
        auto base = NewBase();
        TSetupForm form;
        Open(form, *base);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QTabBar* tabs = form.PageControl1()->tabBar();
        QCOMPARE(tabs->count(), 10);
        // On a screen wide enough all tabs show at once; else the bar's
        // scroll arrows show.
        bool arrows = false;
        for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
            arrows = arrows || arrow->isVisible();
        // The bar's size hint plus 60 pixels is taken as the width needed to show every tab
        // without arrows.
        const bool wide =
            form.screen()->availableGeometry().width() >= tabs->sizeHint().width() + 60;
        QVERIFY(wide || arrows);
        for (int tag = 0; tag < 10; ++tag)
            QVERIFY2(arrows || tabs->rect().contains(tabs->tabRect(tag)),
                     qPrintable(tabs->tabText(tag)));
        if (wide)
            QVERIFY(!arrows);
        // When the variable names a file, the dialog with its tabs is saved there as a picture.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT_TABS");
        if (!target.isEmpty())
            QVERIFY(form.grab().save(target));
    }

    void pageTagRoundTrip() {
        TSetupForm form;
        form.SetPageTag(8);
        QCOMPARE(form.PageControl1()->currentIndex(), 8);
        QCOMPARE(form.PageControl1()->tabText(8), QStringLiteral("Разное"));
        QCOMPARE(form.PageTag(), 8);
        // A page that cannot be shown now keeps its Tag for the file.
        form.SetCodecOnly(true);
        form.SetPageTag(6);
        QCOMPARE(form.PageTag(), 6);
        QCOMPARE(form.PageControl1()->currentIndex(), 9);
        form.SetCodecOnly(false);
        form.PageControl1()->setCurrentIndex(3);
        // With codec-only mode off again, PageTag follows the current page.
        QCOMPARE(form.PageTag(), 3);
    }

    void mainWindow() {
        TFormPrompts prompts;
        TForm1 window(&prompts);
        // Ctrl is reported as not held and no tray is offered, so the window does not depend on
        // the real keyboard or desktop.
        window.CtrlHeld = [] { return false; };
        window.TrayAvailable = false;
        QAction* setup = window.Command(QStringLiteral("SetupMenuItem"));
        // The settings commands stay disabled until a base is open.
        QVERIFY(!setup->isEnabled());
        QVERIFY(!window.Command(QStringLiteral("SetupButton"))->isEnabled());
        // The page is kept across bases; "Tab" 8 of a block opens "Разное".
        window.SetSetupPage(8);
        QCOMPARE(window.SetupPageTag(), 8);
        window.CreateBaseMenuItemClick();
        // Creating a base sets the global ActiveBase, which enables both settings commands.
        QVERIFY(ActiveBase);
        QVERIFY(setup->isEnabled());
        QVERIFY(window.Command(QStringLiteral("SetupButton"))->isEnabled());
        TSetupForm& form = window.SetupForm();
        // SetupForm returns the same dialog on every call, so the page chosen earlier is still set
        // when it opens.
        QCOMPARE(&window.SetupForm(), &form);
        // Equal hot keys: the first menu item in table order takes the key.
        ActiveBase->HotKeys[hkMenuSaveBase] = ActiveBase->HotKeys[hkMenuOpenBase];
        // The check and the OK press are queued before trigger() so that they run from the event
        // loop while the dialog is open.
        QTimer::singleShot(0, &form, [&form] {
            QCOMPARE(form.PageControl1()->currentIndex(), 8);
            form.findChild<QPushButton*>("OKButton")->click();
        });
        setup->trigger();
        // After OK, both actions share one key: OpenBaseMenu comes first in table order and gets
        // Ctrl+O, so SaveMenuItem gets none.
        QCOMPARE(window.Command("OpenBaseMenu")->shortcut(), QKeySequence("Ctrl+O"));
        QVERIFY(window.Command("SaveMenuItem")->shortcut().isEmpty());
        // The base is marked unmodified so that closing it leaves nothing unsaved, and the close
        // ends with no active base.
        ActiveBase->SetModified(false);
        window.CloseBaseMenuClick();
        QVERIFY(!ActiveBase);
    }

    // Skipped unless KINO_SCREENSHOT is set; one picture is saved per listed page, for example a
    // target of /x/shot.png and page 3 give /x/shot-3.png.
    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        auto base = NewBase();
        base->FileName = QStringLiteral("/home/user/Фильмы дома.mvk");
        base->Owner.Name = QStringLiteral("И. И. Иванов");
        base->Owner.EMail = QStringLiteral("ivanov@example.org");
        base->ScanExt = QStringLiteral("*.avi;*.mkv;*.mpg");
        base->SubExt = QStringLiteral("*.srt;*.sub");
        base->UseScanExt = 1;
        base->HorzLines = 1;
        TSetupForm form;
        Open(form, *base);
        form.show();
        const QFileInfo info(target);
        for (int tag : {0, 2, 3, 4, 5, 7, 8}) {
            form.PageControl1()->setCurrentIndex(tag);
            // Processing events lets the newly chosen page lay out and paint before it is grabbed.
            QApplication::processEvents();
            const QString file = info.path() + QStringLiteral("/") + info.completeBaseName() +
                                 QStringLiteral("-%1.").arg(tag) + info.suffix();
            QVERIFY(form.grab().save(file));
        }
    }
};

QTEST_MAIN(TestSetupForm)
#include "tst_setupform.moc"
