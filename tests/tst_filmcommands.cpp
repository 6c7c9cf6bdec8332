// The film commands reached from the main window's menus, buttons and hot
// keys: their enable states, delete, copy, show deleted, restore, purge, the
// text search with its prompt, and the file association and desktop
// shortcut with the user's folders in a temporary home.
#include "base/FilmActions.h"
#include "base/FilmClass.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "keys_kit.h"
#include "script_prompts.h"
#include "settings/FindOptions.h"
#include "settings/FindText.h"
#include "ui/FilmCommands.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

namespace {

// Records the name of every program it is asked to run and answers each call with the same
// Outcome, so the association test can check which tools ran and in what order without starting
// any of them; the arguments are ignored.
class TFakeRunner : public TProcessRunner {
public:
    QStringList Programs;
    // Returned unchanged by every Run. The association test leaves it default for a run with no
    // message, then sets it to {true, true, 4} so that the next run reports exit code 4.
    TProcessOutcome Outcome;
    TProcessOutcome Run(const QString& program, const QStringList&) override {
        Programs << program;
        return Outcome;
    }
};

// Five titles that the tests depend on: the count gives NodeCount 5, and the letters decide the
// searches, with "СОЛ" matching only Солярис and "и" matching Солярис and Ирония судьбы.
const char* const Titles[] = {"Сталкер", "Солярис", "Зеркало", "Андрей Рублёв", "Ирония судьбы"};

} // namespace

// Each test gets a fresh scripted main window in init and drops it in cleanup. The prompt answers
// a test queues in m_prompts must all be used by then, and the prompt texts it records are checked
// by count and content.
class TestFilmCommands : public TScriptedWindowTest {
    Q_OBJECT

    bool Enabled(const char* name) { return Command(name)->isEnabled(); }

    // A new base with the five films, every film shown and the first
    // focused and selected.
    TFilmClass* MakeBase() {
        // Creating the base through the menu handler makes it ActiveBase, which the next line
        // reads.
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        for (const char* title : Titles) {
            auto film = NewFilm();
            film->TranslatedTitles.Add(QString::fromUtf8(title));
            // Ids come from the base's own counter, so each film gets a distinct id and the
            // counter stays ahead of them. The copy test later derives record offsets from these
            // ids.
            film->FilmId = ++base->LastFilmId;
            base->Films.push_back(std::move(film));
        }
        // Films pushed straight into Films are not in the tree until the filter is applied again,
        // and the tests expect all five rows after this.
        base->FilterComboChange();
        // A focused, selected row gives the film commands a film to act on.
        base->Tree->FocusRow(0, true);
        return base;
    }
    TMyForm* Window(TFilmClass* base) { return Form().BaseWindow(base); }
    QComboBox* FilterBox(TFilmClass* base) { return Window(base)->FilterCombo(); }
    // Sorted so that comparisons do not depend on the tree's row order.
    QStringList Shown(TFilmClass* base) {
        QStringList titles;
        for (int row = 0; row < base->Tree->NodeCount(); ++row)
            titles << base->Tree->FilmAt(row)->TranslatedTitles.Get(0);
        titles.sort();
        return titles;
    }
    // Focuses every row whose first title matches, so with duplicate titles the last match stays
    // focused. No title matching leaves the focus unchanged.
    void SelectTitle(TFilmClass* base, const QString& title) {
        for (int row = 0; row < base->Tree->NodeCount(); ++row)
            if (base->Tree->FilmAt(row)->TranslatedTitles.Get(0) == title)
                base->Tree->FocusRow(row, true);
    }
    // The text search answered with Text (OK) or cancelled (empty).
    void SearchFor(const QString& text) {
        // Replaces running the prompt. The dialog reports OK only for non-empty text, so an empty
        // string scripts a cancel.
        Form().FilmCommands().ExecFindText = [text](TFindTextForm& prompt) {
            prompt.Edit1()->setText(text);
            return !text.isEmpty();
        };
        Command("BaseFindTextMenuItem")->trigger();
    }

private slots:
    // The association and shortcut test writes into this home, and the test case stops here if it
    // can't be set up.
    void initTestCase() { QVERIFY(UseOwnHome()); }

    void init() { m_form = NewScriptedForm(m_prompts); }

    void cleanup() {
        // A queued answer that no prompt consumed means a confirmation that was expected never
        // came, and that fails here.
        QVERIFY(m_prompts.Answers.empty());
        DropForm();
    }

    void enableStatesFollowTheActiveBase() {
        // Commands that need an open base: each must be disabled before a base exists and after it
        // is closed.
        const char* const baseCommands[] = {
            "CopyFilmButton",      "CopyFilmMenuItem",    "DeleteFilmButton",
            "DeleteMenuItem",      "FindButton1",         "BaseFindTextMenuItem",
            "ShowDeletedMenuItem", "RestoreFilmMenuItem", "ReindexBaseMenuItem"};
        for (const char* name : baseCommands)
            QVERIFY2(!Enabled(name), name);
        // Association and shortcut don't depend on a base, so they are enabled from the start.
        QVERIFY(Enabled("CreateAssocMenu"));
        QVERIFY(Enabled("ShorcutMenuItem"));
        MakeBase();
        for (const char* name : baseCommands)
            QVERIFY2(Enabled(name), name);
        // "Передать фильмы" follows the transfer mode.
        QVERIFY(!Enabled("CopyFilmsMenuItem"));
        QVERIFY(Enabled("FindButton2"));
        QVERIFY(Enabled("BaseFindMenuItem"));
        QVERIFY(Enabled("SaveIniMenuItem"));
        // Closing the only base must bring back the no-base state, including the search and
        // settings commands checked below.
        Form().CloseBaseMenuClick();
        for (const char* name : baseCommands)
            QVERIFY2(!Enabled(name), name);
        QVERIFY(!Enabled("FindButton2"));
        QVERIFY(!Enabled("SaveIniMenuItem"));
    }

    void deleteRunsFromTheMenuTheButtonAndTheHotKey() {
        TFilmClass* base = MakeBase();
        Form().resize(800, 500);
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        // Binds the base's hot keys to the window's actions. The window is shown and active so
        // that the key click further down reaches the tree.
        Form().ApplyShortcuts(base->HotKeys);
        QCOMPARE(Command("DeleteMenuItem")->shortcut(), QKeySequence(Qt::Key_Delete));

        // Films never saved are dropped at once.
        m_prompts.Answers = {TModalResult::Yes};
        Command("DeleteMenuItem")->trigger();
        QCOMPARE(base->Tree->NodeCount(), 4);
        // A "No" answer keeps the film, so the count stays at 4.
        m_prompts.Answers = {TModalResult::No};
        Command("DeleteFilmButton")->trigger();
        QCOMPARE(base->Tree->NodeCount(), 4);
        m_prompts.Answers = {TModalResult::Yes};
        Window(base)->Tree()->setFocus();
        QTest::keyClick(Window(base)->Tree(), Qt::Key_Delete);
        QCOMPARE(base->Tree->NodeCount(), 3);
        QCOMPARE(int(base->Films.size()), 3);
        // Three confirmations, one per route, including the declined one.
        QCOMPARE(m_prompts.Texts.size(), 3);
        QVERIFY(m_prompts.Texts[0].startsWith("Вы действительно хотите удалить фильм"));
        Form().hide();
    }

    void copyShowDeletedRestoreAndPurgeFromTheMenu() {
        TFilmClass* base = MakeBase();
        // Stored films, as a base read from a file has them.
        for (auto& film : base->Films) {
            // Non-zero offsets make each film stored. For example, film id 3 gets offset 103 and
            // end 203.
            film->RecordOffset = 100 + film->FilmId;
            film->RecordEnd = 200 + film->FilmId;
            film->RecordDirty = 0;
        }
        SelectTitle(base, "Солярис");
        // The copy is appended at the end of Films and focused, giving 6 films.
        Command("CopyFilmMenuItem")->trigger();
        QCOMPARE(int(base->Films.size()), 6);
        QCOMPARE(base->Tree->FocusedFilm(), base->Films.back().get());
        QCOMPARE(base->Tree->FocusedFilm()->TranslatedTitles.Get(0), QStringLiteral("Солярис"));
        QVERIFY(Enabled("SaveBaseButton"));

        SelectTitle(base, "Зеркало");
        m_prompts.Answers = {TModalResult::Yes};
        Command("DeleteMenuItem")->trigger();
        SelectTitle(base, "Сталкер");
        m_prompts.Answers = {TModalResult::Yes};
        Command("DeleteMenuItem")->trigger();
        // Deleted stored films stay in Films but leave the tree: 6 films with 2 deleted leaves 4
        // rows.
        QCOMPARE(base->DeletedCount, 2);
        QCOMPARE(base->Tree->NodeCount(), 4);

        Command("ShowDeletedMenuItem")->trigger();
        QVERIFY(Command("ShowDeletedMenuItem")->isChecked());
        QCOMPARE(base->ShowDeleted, uint8_t(1));
        // With deleted films shown, all 6 are rows again.
        QCOMPARE(base->Tree->NodeCount(), 6);
        SelectTitle(base, "Зеркало");
        // Restoring while deleted films are shown leaves the row count at 6 and lowers
        // DeletedCount to 1.
        Command("RestoreFilmMenuItem")->trigger();
        QCOMPARE(base->DeletedCount, 1);
        QCOMPARE(base->Tree->NodeCount(), 6);

        // The purge drops the one film still deleted (Сталкер) and asks for a full rewrite,
        // leaving 5 films and 5 rows.
        Command("ReindexBaseMenuItem")->trigger();
        QCOMPARE(Form().StatusPanel1(), QStringLiteral("Работа с базой"));
        QCOMPARE(base->DeletedCount, 0);
        QCOMPARE(base->FullRewrite, uint8_t(1));
        QCOMPARE(int(base->Films.size()), 5);
        QVERIFY(!Shown(base).contains("Сталкер"));
        QCOMPARE(base->Tree->NodeCount(), 5);

        Command("ShowDeletedMenuItem")->trigger();
        QCOMPARE(base->ShowDeleted, uint8_t(0));
        QCOMPARE(base->Tree->NodeCount(), 5);
        // Only the two delete confirmations were asked; copy, restore and purge ask nothing.
        QVERIFY(m_prompts.Texts.size() == 2);
    }

    void textSearchAddsAndReplacesTheSearchEntry() {
        TFilmClass* base = MakeBase();
        // The count is taken before searching, so the search entry is expected at index masks,
        // right after the existing entries.
        const int masks = FilterBox(base)->count();
        SearchFor(QStringLiteral("СОЛ"));
        QCOMPARE(FilterBox(base)->count(), masks + 1);
        QCOMPARE(FilterBox(base)->currentText(), QStringLiteral("Поиск"));
        QCOMPARE(FilterBox(base)->currentIndex(), masks);
        // The typed text is kept wrapped in the case-free text expression, which the mask builder
        // test later receives.
        QCOMPARE(base->ViewState.FilterItems.back().Search->Text,
                 QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[СОЛ]"));
        QCOMPARE(Shown(base), QStringList{"Солярис"});

        // Another search replaces the entry.
        SearchFor(QStringLiteral("и"));
        // A second search doesn't add another entry, so the count stays at masks + 1.
        QCOMPARE(FilterBox(base)->count(), masks + 1);
        QCOMPARE(Shown(base), QStringList({"Ирония судьбы", "Солярис"}));

        // Cancelled: the box stays without a search entry and no item is
        // chosen; the tree keeps what it showed.
        SearchFor(QString());
        QCOMPARE(FilterBox(base)->count(), masks);
        // After a cancel no item is chosen, and the tree is not refiltered, so it still shows the
        // 2 rows from the previous search.
        QCOMPARE(FilterBox(base)->currentIndex(), -1);
        QCOMPARE(SearchEntryIndex(*base), -1);
        QCOMPARE(base->Tree->NodeCount(), 2);
    }

    // "Поиск в базе...": the search entry's expression goes into the mask
    // builder, and its OK puts the built mask back as the entry "Поиск".
    void filterSearchGoesThroughTheMaskBuilder() {
        TFilmClass* base = MakeBase();
        const int masks = FilterBox(base)->count();
        SearchFor(QStringLiteral("СОЛ"));
        QString offered;
        // The trigger below blocks in the builder's modal loop, so a zero-delay timer is how the
        // test reaches the dialog once it is open.
        QTimer::singleShot(0, [&] {
            auto* builder = Form().findChild<TFindOptionsForm*>("FindOptionsForm");
            QVERIFY(builder);
            offered = builder->Edit1()->text();
            builder->Button4Click();
            builder->ComboBox1()->setCurrentIndex(1); // "Текст без регистра"
            builder->ComboBox1Change();
            TypeText(builder->ComboBox3()->lineEdit(), "ир");
            QTest::keyClick(builder->ComboBox3()->lineEdit(), Qt::Key_Return);
            // Button2 accepts the builder, and the built expression replaces the search entry's
            // text.
            builder->findChild<QPushButton*>("Button2")->click();
        });
        Command("FindButton2")->trigger();
        QCOMPARE(offered, QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[СОЛ]"));
        QCOMPARE(FilterBox(base)->count(), masks + 1);
        QCOMPARE(FilterBox(base)->currentText(), QStringLiteral("Поиск"));
        QCOMPARE(base->ViewState.FilterItems.back().Search->Text,
                 QStringLiteral("ТЕКСТ_БЕЗ_РЕГИСТРА=[ир]"));
        QCOMPARE(Shown(base), QStringList{"Ирония судьбы"});

        // Cancelled: the entry is gone, as with the text search.
        QTimer::singleShot(0, [&] {
            auto* builder = Form().findChild<TFindOptionsForm*>("FindOptionsForm");
            QTest::keyClick(builder->Edit1(), Qt::Key_Escape);
        });
        Command("BaseFindMenuItem")->trigger();
        QCOMPARE(FilterBox(base)->count(), masks);
        QCOMPARE(SearchEntryIndex(*base), -1);
    }

    // The prompt itself: Enter searches, Esc cancels, the last text comes
    // back selected, and a "]" is refused with the prompt left open.
    void findTextPromptKeysAndRefusal() {
        // The same prompt object comes back on every call (checked below), so its text carries
        // over from one exec to the next.
        TFindTextForm& prompt = Form().FilmCommands().FindTextForm();
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Поиск текста по базе (без учета регистра)"));
        QCOMPARE(prompt.Button1()->text(), QStringLiteral("Искать"));
        QCOMPARE(prompt.Edit1()->width(), 361);
        QCOMPARE(prompt.size(), QSize(434, 22));
        QCOMPARE(&Form().FilmCommands().FindTextForm(), &prompt);

        int result = -1;
        // Keys are sent from a timer because exec blocks until the prompt closes.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(prompt.Edit1(), "abc");
            QTest::keyClick(prompt.Edit1(), Qt::Key_Return);
        });
        result = prompt.exec();
        QCOMPARE(result, int(QDialog::Accepted));

        QTimer::singleShot(0, [&] {
            // The text typed in the previous run comes back selected, so new typing replaces it.
            QCOMPARE(prompt.Edit1()->selectedText(), QStringLiteral("abc"));
            QTest::keyClick(prompt.Edit1(), Qt::Key_Escape);
        });
        result = prompt.exec();
        QCOMPARE(result, int(QDialog::Rejected));

        bool stayedOpen = false;
        // The "]" is refused through a message, which the refusal test counts as the only prompt
        // text. The prompt stays open after Enter, so Esc is needed to end exec.
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(prompt.Edit1(), "a]b");
            QTest::keyClick(prompt.Edit1(), Qt::Key_Return);
            stayedOpen = prompt.isVisible() && prompt.Edit1()->text() == QStringLiteral("a]b");
            QTest::keyClick(prompt.Edit1(), Qt::Key_Escape);
        });
        result = prompt.exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(stayedOpen);
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(m_prompts.Texts[0].contains("\"]\""));
    }

    void associationAndShortcutFromTheMenu() {
        TFakeRunner runner;
        TFilmCommands& commands = Form().FilmCommands();
        commands.Runner = &runner;
        // The path contains a space and quotes. The test only checks that the desktop file exists,
        // not what it contains.
        commands.ProgramPath = QStringLiteral("/opt/Kino \"Lent\"/kinolent");
        const QString desktop = m_home.filePath("Рабочий стол");
        // Both places point into the temporary home. The desktop folder isn't created yet, so the
        // first shortcut attempt fails.
        commands.Places = [&] { return TDesktopPlaces{m_home.filePath("share"), desktop}; };

        // With the default Outcome the three tools run in order and no message is shown.
        Command("CreateAssocMenu")->trigger();
        QCOMPARE(runner.Programs,
                 QStringList({"update-mime-database", "update-desktop-database", "xdg-mime"}));
        QVERIFY(QFile::exists(m_home.filePath("share/applications/kinolent.desktop")));
        QVERIFY(m_prompts.Texts.isEmpty());
        runner.Outcome = {true, true, 4};
        Command("CreateAssocMenu")->trigger();
        QCOMPARE(m_prompts.Texts.size(), 1);
        QVERIFY(m_prompts.Texts[0].startsWith("Ассоциация для расширения .MVK"));
        QVERIFY(m_prompts.Texts[0].contains("Программа xdg-mime завершилась с кодом 4."));

        // No desktop folder: nothing written, the reason said.
        Command("ShorcutMenuItem")->trigger();
        QCOMPARE(m_prompts.Texts.size(), 2);
        QVERIFY(m_prompts.Texts[1].contains("Папка рабочего стола не найдена"));
        // Once the folder exists the shortcut is written and no new message is added, so the count
        // stays at 2.
        QVERIFY(QDir().mkpath(desktop));
        Command("ShorcutMenuItem")->trigger();
        QCOMPARE(m_prompts.Texts.size(), 2);
        QVERIFY(QFile::exists(desktop + "/Kinolent.desktop"));
    }

    // The main window with a search entry applied in the base window, and
    // the text search prompt (for the documentation).
    void screenshot() {
        // The screenshot tests run only when this variable names a target file; otherwise they are
        // skipped.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().resize(900, 480);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        MakeBase();
        SearchFor(QStringLiteral("с"));
        // The short wait lets the window paint the filtered tree before the grab.
        QTest::qWait(50);
        QVERIFY(Form().grab().save(target));
        Form().close();
    }
    // Shows the prompt without exec, so grabbing it does not block in a modal loop.
    void screenshotFindText() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        Form().show();
        TFindTextForm& prompt = Form().FilmCommands().FindTextForm();
        prompt.Edit1()->setText(QStringLiteral("Тарковский"));
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QTest::qWait(50);
        QVERIFY(prompt.grab().save(target));
        prompt.hide();
        Form().close();
    }
};

QTEST_MAIN(TestFilmCommands)
#include "tst_filmcommands.moc"
