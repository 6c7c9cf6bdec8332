// A filter item whose mask value does not convert: after its message the
// filter box shows the item whose films the tree shows, so no later command
// evaluates the failing item; a film that reaches such a value stays shown
// and the command that changed the base completes. Also at open: a saved
// failing item costs no setting, the first item shows.
#include "base/FilmClass.h"
#include "base/MasksType.h"
#include "base/gui/MyForm.h"
#include "script_prompts.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

const char* const Titles[] = {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв", "Ирония судьбы"};

enum TMask { mkAll, mkSta, mkBad, mkDisk };

// The masks of the filter box, in order: every film, a text, a date that is
// no date, and a disk number that is no number (it converts for a film
// without disks, as no such film reads it).
void SetMasks(TFilmClass& base, bool badFirst) {
    InitMasks(base.SearchMasks);
    QList<QPair<QString, QString>> masks{
        {"Все", ""},
        {"Ста", "ТЕКСТ_БЕЗ_РЕГИСТРА=[ста]"},
        {"Плохая", "ДАТА_СОЗДАНИЯ=[abc]"},
        {"Диски", "ТЕКСТ_БЕЗ_РЕГИСТРА=[а] or НОМЕР_ДИСКА=[x]"},
    };
    if (badFirst)
        masks.swapItemsAt(0, 2);
    base.ViewState.FilterItems.clear();
    for (int i = 0; i < masks.size(); ++i) {
        AddMask(base.SearchMasks, masks[i].first, masks[i].second);
        base.ViewState.FilterItems.push_back({masks[i].first, i, std::nullopt});
    }
}

} // namespace

class TestFilterFailure : public TScriptedWindowTest {
    Q_OBJECT

    QComboBox* FilterBox(TFilmClass* base) { return Form().BaseWindow(base)->FilterCombo(); }

    // A new base with the five films and the four masks, Item selected.
    TFilmClass* MakeBase(int item) {
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        for (const char* title : Titles) {
            auto film = NewFilm();
            film->TranslatedTitles.Add(QString::fromUtf8(title));
            film->Disks.clear(); // as a plug-in may bring them
            film->FilmId = ++base->LastFilmId;
            base->Films.push_back(std::move(film));
        }
        SetMasks(*base, false);
        base->ViewState.FilterIndex = item;
        Form().ApplyFilterBox(*base);
        base->Tree->FocusRow(0, true);
        return base;
    }
    static QStringList Shown(TFilmClass* base) {
        QStringList titles;
        for (int row = 0; row < base->Tree->NodeCount(); ++row)
            titles << base->Tree->FilmAt(row)->TranslatedTitles.Get(0);
        titles.sort();
        return titles;
    }
    // The command as the user gives it: the toolbar button, the dialog's OK.
    void Run(const QString& command, TFilmClass* base) {
        if (command == "copy") {
            Command("CopyFilmButton")->trigger();
            return;
        }
        const bool edit = command == "edit";
        QTimer::singleShot(0, [edit] {
            if (!edit) {
                EditFilmDlg->SecondEdit->setText(QStringLiteral("Сталкер 2"));
                EditFilmDlg->Button4Click();
            }
            EditFilmDlg->RatingSpinEdit->setValue(55);
            EditFilmDlg->DisksSpinEdit->setValue(2);
            EditFilmDlg->OKBtnClick();
        });
        Command(edit ? "EditFilmButton" : "CreateFilmButton")->trigger();
        QVERIFY(base->Tree->FocusedFilm() || !base->Tree->NodeCount());
    }
    TFilmType* Newest(TFilmClass* base) {
        TFilmType* newest = nullptr;
        for (const auto& film : base->Films)
            if (!newest || film->FilmId > newest->FilmId)
                newest = film.get();
        return newest;
    }

private slots:
    void initTestCase() { QVERIFY(UseOwnHome()); }
    void init() { m_form = NewScriptedForm(m_prompts); }
    void cleanup() { DropForm(); }

    // The user picks the failing item in the filter box: its message, then
    // the box shows the item before it again, and copy, new film and edit
    // work under it.
    void failingItemGivesWayToTheShownOne_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("copy") << "copy";
        QTest::newRow("new film") << "new";
        QTest::newRow("edit") << "edit";
    }
    void failingItemGivesWayToTheShownOne() {
        QFETCH(QString, command);
        TFilmClass* base = MakeBase(mkSta);
        const QStringList before = Shown(base);
        QCOMPARE(before, QStringList({"Сталкер"}));

        FilterBox(base)->setCurrentIndex(mkBad);
        QCOMPARE(m_prompts.Texts.size(), 1);
        QCOMPARE(FilterBox(base)->currentIndex(), int(mkSta));
        QCOMPARE(base->ViewState.FilterIndex, int(mkSta));
        QCOMPARE(Shown(base), before);

        const size_t films = base->Films.size();
        Run(command, base);
        QCOMPARE(m_prompts.Texts.size(), 1);
        QCOMPARE(base->Films.size(), films + (command == "edit" ? 0 : 1));
        QVERIFY(base->GetModified());
        // The film of the command matches "ста" and is shown, focused.
        TFilmType* film = command == "edit" ? base->Films[0].get() : Newest(base);
        QVERIFY(base->Tree->Model().RowOf(film) >= 0);
        QCOMPARE(base->Tree->FocusedFilm(), film);
        if (command != "copy")
            QCOMPARE(film->Rating, uint8_t(55));
        // Choosing another item afterwards works as ever.
        FilterBox(base)->setCurrentIndex(mkAll);
        QCOMPARE(int(Shown(base).size()), int(base->Films.size()));
        QCOMPARE(m_prompts.Texts.size(), 1);
    }

    // The selected item converted for every film shown; a film given a disk
    // reaches the disk number that is no number: the user who just saved it
    // sees it, focused, and the new film or the edit is kept whole.
    void filmReachingAValueThatDoesNotConvert_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("new film") << "new";
        QTest::newRow("edit") << "edit";
    }
    void filmReachingAValueThatDoesNotConvert() {
        QFETCH(QString, command);
        TFilmClass* base = MakeBase(mkDisk);
        QCOMPARE(m_prompts.Texts.size(), 0);
        const int shown = base->Tree->NodeCount();
        QVERIFY(shown > 0);
        TFilmType* edited = base->Tree->FocusedFilm();
        const size_t films = base->Films.size();

        Run(command, base);
        QCOMPARE(m_prompts.Texts.size(), 0);
        QCOMPARE(base->ViewState.FilterIndex, int(mkDisk));
        QCOMPARE(base->Films.size(), films + (command == "edit" ? 0 : 1));
        TFilmType* film = command == "edit" ? edited : Newest(base);
        QCOMPARE(film->Rating, uint8_t(55));
        QCOMPARE(film->LastDiskIndex(), 1);
        QVERIFY(base->Tree->Model().RowOf(film) >= 0);
        QCOMPARE(base->Tree->FocusedFilm(), film);
        QCOMPARE(base->Tree->NodeCount(), command == "edit" ? shown : shown + 1);
        QCOMPARE(base->Tree->ShownCount, base->Tree->NodeCount());
        QVERIFY(base->GetModified());
        QVERIFY(base->RecycleBin.empty());
    }

    // A base saved with the failing item selected opens with its settings:
    // the message, then the first item's films; when the first item fails
    // too, no item and no film.
    void openingWithASavedItemThatDoesNotConvert_data() {
        QTest::addColumn<bool>("badFirst");
        QTest::newRow("first item converts") << false;
        QTest::newRow("first item fails too") << true;
    }
    void openingWithASavedItemThatDoesNotConvert() {
        QFETCH(bool, badFirst);
        TFilmClass* base = MakeBase(mkAll);
        SetMasks(*base, badFirst);
        base->ViewState.FilterIndex = badFirst ? 0 : int(mkBad);
        base->NewDays = 33;
        Form().BaseWindow(base)->FillFilterCombo();
        const QString file =
            m_home.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".mvk"));
        QVERIFY(base->SaveBase(file));
        QVERIFY(Form().CloseBaseWindow(base));
        QVERIFY(m_prompts.Texts.isEmpty());

        TFilmClass* opened = Form().OpenBase(file);
        QVERIFY(opened);
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(!m_prompts.Texts[0].contains(QStringLiteral("неверные настройки")));
        QCOMPARE(opened->NewDays, 33);
        QCOMPARE(int(opened->ViewState.FilterItems.size()), 4);
        const int expected = badFirst ? -1 : 0;
        QCOMPARE(opened->ViewState.FilterIndex, expected);
        QCOMPARE(FilterBox(opened)->currentIndex(), expected);
        QCOMPARE(opened->Tree->NodeCount(), badFirst ? 0 : 5);
        // A new film: no item evaluates the failing mask.
        Run("new", opened);
        QCOMPARE(m_prompts.Texts.size(), 1);
        QCOMPARE(opened->Films.size(), size_t(6));
        QCOMPARE(opened->Tree->NodeCount(), badFirst ? 0 : 6);
    }
};

QTEST_MAIN(TestFilterFailure)
#include "tst_filterfailure.moc"
