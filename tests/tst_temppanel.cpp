/*
 * Tests the temporary panel form. TScript takes over the form's InputQuery and AskYesNo hooks: it
 * hands out scripted answers in order and records each prompt as "caption | text". init fixes the
 * clock and builds a new form with the script attached; cleanup fails the test if a prompt came
 * unscripted or scripted answers were left over, then frees the clock. Most tests press the form's
 * buttons through their click handlers and compare the model's tree using TreeText and CountNodes.
 * The rest build the main window TForm1 with TNoPrompts to check its menu items and where the
 * panel floats, and save screenshots when an environment variable names a file.
 */
#include "base/DateTime.h"
#include "ext/Jobs.h"
#include "ext/TempPanel.h"
#include "ext/WebNews.h"
#include "ui/ExtWindowCommands.h"
#include "ui/Prompts.h"
#include "ui/Unit1.h"
#include "ui/controls/DockPanel.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QtTest>
#include <deque>
#include <optional>

namespace {

// Scripted input boxes and questions; every one asked is recorded, and one
// that was not scripted fails the test.
struct TScript {
    // A nullopt in this queue makes InputQuery return false, as a cancel would. An empty QString
    // is accepted and returned as the value, which lets the tests check that empty names are
    // ignored.
    std::deque<std::optional<QString>> Inputs; // nullopt cancels
    std::deque<bool> Answers;
    QStringList Asked;
    // Set when a prompt arrives while its queue is empty, so an unscripted question returns false
    // at once. cleanup checks the flag, so the test still fails.
    bool Unexpected = false;

    // Both lambdas capture this, so the TScript must outlive the form's use of the hooks. The test
    // class keeps it as a member and reassigns it in place, so its address never changes.
    void Attach(TTempPanelForm& form) {
        form.InputQuery = [this](const QString& caption, const QString& prompt, QString& value) {
            // The prompt is recorded before the queue is checked, so Asked also lists prompts that
            // were not scripted.
            Asked << caption + QStringLiteral(" | ") + prompt;
            if (Inputs.empty()) {
                Unexpected = true;
                return false;
            }
            // The answer is copied out before pop_front, because the reference returned by front()
            // is no longer valid after the pop.
            const std::optional<QString> answer = Inputs.front();
            Inputs.pop_front();
            if (!answer)
                return false;
            value = *answer;
            return true;
        };
        form.AskYesNo = [this](const QString& text, const QString& caption) {
            Asked << caption + QStringLiteral(" | ") + text;
            if (Answers.empty()) {
                Unexpected = true;
                return false;
            }
            const bool answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
};

// Counts every node below parent, recursively, not counting parent itself. For example, a planning
// list holding one collection with one film gives 3.
int CountNodes(const TTempPanelModel& model, const QModelIndex& parent = {}) {
    int n = 0;
    for (int row = 0; row < model.rowCount(parent); ++row)
        n += 1 + CountNodes(model, model.index(row, 0, parent));
    return n;
}

// The tree as text: first-column texts indented by level.
QString TreeText(const TTempPanelModel& model, const QModelIndex& parent = {}, int level = 0) {
    QString out;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Two spaces per level. A collection under a planning list reads "  Name", and a film
        // under it reads "    Name".
        out += QString(level * 2, QLatin1Char(' ')) + index.data().toString() + QLatin1Char('\n');
        out += TreeText(model, index, level + 1);
    }
    return out;
}

// Prompts for the tests that need a main window: every message is answered No, read errors stop,
// and both file choosers return an empty string.
class TNoPrompts : public TWindowPrompts {
public:
    TModalResult MessageDlg(const QString&, TMsgDlgType, TMsgDlgButtons) override {
        return TModalResult::No;
    }
    TReadErrorChoice ReadError(const TReadErrorReport&) override { return TReadErrorChoice::Stop; }
    QString ChooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
};

// The first-column text the model shows for a planning list made at the time init fixes with
// SetNow(9, 5, 3).
const QString FirstPlanning = QStringLiteral("Хранилище создано 14.12.2026 (в 9:05:03)");

} // namespace

class TestTempPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TTempPanelForm> m_form;
    TScript m_script;

    TTempPanelForm& Form() { return *m_form; }
    TTempPanelModel& Model() { return m_form->Model(); }
    // Only the time of day varies; the date stays fixed. Texts that include the moment therefore
    // change only with the hour, minute and second passed here.
    static void SetNow(int hour, int minute, int second) {
        Clock::SetFixedNow(QDateTime(QDate(2026, 12, 14), QTime(hour, minute, second)));
    }

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths at test locations, so whatever the windows store is kept
        // apart from the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("KinolentTest"));
    }
    void init() {
        SetNow(9, 5, 3);
        // A new script for each test. Attach binds the hooks to the new form created on the next
        // line.
        m_script = TScript();
        m_form = std::make_unique<TTempPanelForm>();
        m_script.Attach(*m_form);
    }
    void cleanup() {
        // Checked before the form is released. Clearing the fixed clock afterwards means later
        // code sees real time again.
        QVERIFY(!m_script.Unexpected);
        QVERIFY(m_script.Inputs.empty() && m_script.Answers.empty());
        m_form.reset();
        Clock::SetFixedNow(std::nullopt);
    }

    void captions() {
        QCOMPARE(Form().windowTitle(), QStringLiteral("Временная панель / Планирование заданий"));
        QCOMPARE(Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Название"));
        QCOMPARE(Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Запланированные задания"));
        const QStringList buttons = {"Создать коллекцию", "Удалить", "Создать задание",
                                     "mxFlatButton4"};
        // Buttons are numbered from 1. The fourth button's expected text is the name
        // "mxFlatButton4" itself.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(Form().Button(n)->text(), buttons[n - 1]);
    }

    // A collection asked for with nothing in the panel makes a planning
    // list first; the new collection is focused and selected.
    void collectionWithoutPlanningList() {
        m_script.Inputs = {QStringLiteral("Комедии")};
        // With no planning list in the panel, asking for a collection first makes a planning list
        // at the fixed time, then puts the collection under it.
        Form().mxFlatButton1Click();
        QCOMPARE(m_script.Asked,
                 QStringList{QStringLiteral("Создание новой коллекции | Наименование коллекции")});
        QCOMPARE(Form().PlanningLists().size(), size_t(1));
        QCOMPARE(TreeText(Model()), FirstPlanning + QStringLiteral("\n  Комедии\n"));
        TTempPanelNode* collection = Form().FocusedNode();
        QVERIFY(collection);
        QCOMPARE(collection->Kind, uint8_t(tpkCollection));
        QCOMPARE(collection->Planning, Form().PlanningLists()[0].get());
        QCOMPARE(Form().SelectedCount(), 1);
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Коллекция"));
        QCOMPARE(Form().DateLabel()->text(), QStringLiteral("Добавлен : 14.12.2026 9:05:03"));
        // An empty answer or a cancel adds nothing.
        m_script.Inputs = {QString(), std::nullopt};
        // These two calls use the QString() and nullopt queued above. Neither adds a node, so the
        // count stays 2: the planning list and the collection.
        Form().mxFlatButton1Click();
        Form().mxFlatButton1Click();
        QCOMPARE(CountNodes(Model()), 2);
    }

    void collectionInsideCollection() {
        m_script.Inputs = {QStringLiteral("Фантастика"), QStringLiteral("Советская")};
        Form().mxFlatButton1Click();
        Form().mxFlatButton1Click();
        QCOMPARE(TreeText(Model()),
                 FirstPlanning + QStringLiteral("\n  Фантастика\n    Советская\n"));
    }

    // Film entries go to the focused collection, or the focused entry's
    // collection; they carry the panel's own name.
    void filmEntries() {
        m_script.Inputs = {QStringLiteral("Драмы"), QStringLiteral("Сталкер")};
        Form().mxFlatButton1Click();
        // The film's name is asked for, but the entry's Name is the fixed "Film in Collection", as
        // the checks below show. The second column shows that no job is set.
        Form().mxFlatButton4Click();
        QCOMPARE(m_script.Asked.last(), QStringLiteral("Создание фильма | Наименование"));
        TTempPanelNode* film = Form().FocusedNode();
        QCOMPARE(film->Kind, uint8_t(tpkFilm));
        QCOMPARE(film->Name, QStringLiteral("Film in Collection"));
        QCOMPARE(Model().IndexOf(film, 1).data().toString(),
                 QStringLiteral("Задание не назначено"));
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Задание"));
        QCOMPARE(Form().OwnDetailsLabel()->text(), QStringLiteral("Владелец : c:\\currentwork\\"));
        // With the film focused the next one joins the same collection.
        m_script.Inputs = {QStringLiteral("Зеркало")};
        // The film is focused now, so the new entry goes to the film's parent collection, making
        // two children.
        Form().mxFlatButton4Click();
        QCOMPARE(film->Parent->Children.size(), size_t(2));
        // An empty name adds nothing.
        m_script.Inputs = {QString()};
        Form().mxFlatButton4Click();
        QCOMPARE(film->Parent->Children.size(), size_t(2));
    }

    // The type of a film entry follows the selection a click leaves: one
    // entry selected is a job, several are films.
    void typeFollowsClicks() {
        m_script.Inputs = {QStringLiteral("Драмы"), QStringLiteral("1"), QStringLiteral("2")};
        Form().mxFlatButton1Click();
        Form().mxFlatButton4Click();
        Form().mxFlatButton4Click();
        // The form is shown and exposed first, because visualRect and mouse clicks need the view
        // laid out on screen.
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
        QTreeView* tree = Form().vst();
        tree->expandAll();
        TTempPanelNode* collection = Form().FocusedNode()->Parent;
        QCOMPARE(collection->Children.size(), size_t(2));
        // Clicks the centre of the child's row inside the viewport. expandAll above keeps the
        // collection's children visible.
        auto click = [&](int child, Qt::KeyboardModifiers keys) {
            const QModelIndex index = Model().IndexOf(collection->Children[child].get());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys,
                              tree->visualRect(index).center());
        };
        click(0, {});
        QCOMPARE(Form().SelectedCount(), 1);
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Задание"));
        // Ctrl-click adds to the selection, so two entries are selected and the type reads as
        // film. The plain click after it narrows the selection back to one.
        click(1, Qt::ControlModifier);
        QCOMPARE(Form().SelectedCount(), 2);
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Фильм"));
        click(0, {});
        QCOMPARE(Form().SelectedCount(), 1);
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Задание"));
    }

    // With a planning list focused a film entry needs a new collection;
    // cancelling its name adds nothing and asks nothing more.
    void filmEntryUnderPlanningList() {
        // Button 3 makes a planning list without asking anything, so no input is scripted before
        // it.
        Form().mxFlatButton3Click();
        Form().FocusNode(Model().LastPlanningList());
        QCOMPARE(Form().TypeLabel()->text(), QStringLiteral("Тип : Список планирования"));
        QCOMPARE(Form().vst()->selectionBehavior(), QAbstractItemView::SelectRows);
        // Cancelling the collection's name stops the film entry before its name is asked. Asked
        // then holds one prompt, and the tree holds only the planning list.
        m_script.Inputs = {std::nullopt};
        Form().mxFlatButton4Click();
        QCOMPARE(m_script.Asked,
                 QStringList{QStringLiteral("Создание новой коллекции | Наименование коллекции")});
        QCOMPARE(CountNodes(Model()), 1);
        m_script.Inputs = {QStringLiteral("Новая"), QStringLiteral("Фильм")};
        Form().mxFlatButton4Click();
        QCOMPARE(TreeText(Model()),
                 FirstPlanning + QStringLiteral("\n  Новая\n    Film in Collection\n"));
    }

    void deleting() {
        m_script.Inputs = {QStringLiteral("Ужасы"), QStringLiteral("x")};
        Form().mxFlatButton1Click();
        Form().mxFlatButton4Click();
        // A later moment gives the second planning list a different text and a later place in the
        // order.
        SetNow(10, 0, 0);
        Form().mxFlatButton3Click();
        QCOMPARE(Form().PlanningLists().size(), size_t(2));
        // No keeps everything.
        Form().FocusNode(Model().Top(0));
        m_script.Answers = {false};
        Form().mxFlatButton2Click();
        QCOMPARE(m_script.Asked.last(),
                 QStringLiteral("Удаление планирования | Удалить планирование - ") + FirstPlanning);
        QCOMPARE(CountNodes(Model()), 4);
        // Yes removes the planning list with its collections and films.
        m_script.Answers = {true};
        Form().mxFlatButton2Click();
        QCOMPARE(CountNodes(Model()), 1);
        QCOMPARE(Form().PlanningLists().size(), size_t(1));
        // Once the first list is deleted, the list made at 10:00 is the only top node.
        QCOMPARE(Form().PlanningLists()[0]->Root, Model().Top(0));
        // The questions for a collection and a film entry.
        m_script.Inputs = {QStringLiteral("Мультфильмы"), QStringLiteral("x")};
        Form().FocusNode(Model().Top(0));
        Form().mxFlatButton1Click();
        Form().mxFlatButton4Click();
        // Two yeses: the first deletes the film, which is focused after being added; the second
        // deletes the collection after it is focused below.
        m_script.Answers = {true, true};
        Form().mxFlatButton2Click();
        QCOMPARE(m_script.Asked.last(),
                 QStringLiteral("Удаление фильма | Удалить фильм - Film in Collection"));
        Form().FocusNode(Model().Top(0)->Children[0].get());
        Form().mxFlatButton2Click();
        QCOMPARE(m_script.Asked.last(),
                 QStringLiteral("Удаление коллекции | Удалить коллекцию - Мультфильмы"));
        QCOMPARE(CountNodes(Model()), 1);
        // Nothing focused: nothing asked.
        Form().FocusNode(nullptr);
        Form().mxFlatButton2Click();
    }

    // Only collections take a new name, and only a non-empty one.
    void renaming() {
        m_script.Inputs = {QStringLiteral("Старое"), QStringLiteral("x")};
        Form().mxFlatButton1Click();
        TTempPanelNode* collection = Form().FocusedNode();
        const QModelIndex index = Model().IndexOf(collection);
        QVERIFY(Model().flags(index) & Qt::ItemIsEditable);
        QVERIFY(Model().setData(index, QStringLiteral("Новое"), Qt::EditRole));
        QCOMPARE(collection->Name, QStringLiteral("Новое"));
        // An empty name is refused: setData returns false and the old name stays.
        QVERIFY(!Model().setData(index, QString(), Qt::EditRole));
        QCOMPARE(collection->Name, QStringLiteral("Новое"));
        Form().mxFlatButton4Click();
        TTempPanelNode* film = Form().FocusedNode();
        // Film entries and planning lists report no edit flag, and setData refuses them too. A
        // planning list's own Name stays empty.
        QVERIFY(!(Model().flags(Model().IndexOf(film)) & Qt::ItemIsEditable));
        QVERIFY(!Model().setData(Model().IndexOf(film), QStringLiteral("Другое"), Qt::EditRole));
        QCOMPARE(film->Name, QStringLiteral("Film in Collection"));
        TTempPanelNode* planning = Model().Top(0);
        QVERIFY(
            !Model().setData(Model().IndexOf(planning), QStringLiteral("Другое"), Qt::EditRole));
        QVERIFY(planning->Name.isEmpty());
    }

    // Planning lists oldest first, then collections, then film entries,
    // names in the display order of every list (Russian first), without
    // regard to case.
    void ordering() {
        TTempPanelNode* first = Model().NewPlanningList();
        // The clock goes back only after the first list is made. The second list therefore carries
        // the earlier moment, and SortTree moves it to the top although it was made second.
        SetNow(8, 0, 0); // an earlier moment: it sorts first
        TTempPanelNode* earlier = Model().NewPlanningList();
        Model().AddChild(first, tpkFilm, QStringLiteral("а-фильм"));
        // The film is added before the collections, yet it is expected last. Among the
        // collections, Cyrillic names come before Latin ones and case is ignored: "Берёза" falls
        // between "абрикос" and "яблоко", and "apple" comes before "Zebra".
        for (const char* name : {"яблоко", "Берёза", "абрикос", "Zebra", "apple"})
            Model().AddChild(first, tpkCollection, QString::fromUtf8(name));
        Model().SortTree();
        QCOMPARE(Model().Top(0), earlier);
        QStringList names;
        for (const auto& child : first->Children)
            names << child->Name;
        QCOMPARE(names, (QStringList{"абрикос", "Берёза", "яблоко", "apple", "Zebra", "а-фильм"}));
    }

    void pictures() {
        TTempPanelNode* planning = Model().NewPlanningList();
        TTempPanelNode* collection = Model().AddChild(planning, tpkCollection, QStringLiteral("c"));
        TTempPanelNode* film = Model().AddChild(collection, tpkFilm, QStringLiteral("f"));
        // Reads the picture number the model reports through its own ImageIndexRole.
        auto image = [this](TTempPanelNode* node) {
            return Model().IndexOf(node).data(TTempPanelModel::ImageIndexRole).toInt();
        };
        QCOMPARE(image(planning), 3);
        QCOMPARE(image(collection), 1);
        QCOMPARE(image(film), 0);
        // The collection's picture changes from 1 to 2 only once the view expands it, so the
        // model's picture follows the view's expanded state.
        Form().vst()->expand(Model().IndexOf(planning));
        Form().vst()->expand(Model().IndexOf(collection));
        QCOMPARE(image(collection), 2);
    }

    void tags() {
        bool gradient = true;
        int repaints = 0;
        // These hooks take over the gradient query and the host's repaint, so the test decides the
        // first and counts the second.
        Form().UseGradient = [&] { return gradient; };
        Form().OnRepaintHost = [&] { ++repaints; };
        // Each activation repaints the host once. Activation and deactivation leave different
        // tags, and both tags change when the gradient is off.
        Form().FormActivate();
        QCOMPARE(Form().Tag(), 2);
        QCOMPARE(repaints, 1);
        Form().FormDeactivate();
        QCOMPARE(Form().Tag(), 1);
        gradient = false;
        Form().FormActivate();
        QCOMPARE(Form().Tag(), 4);
        Form().FormDeactivate();
        QCOMPARE(Form().Tag(), 3);
    }

    // The main window's items: the panel's tick follows it, the jobs window
    // comes up, both news items toggle the what's-new window.
    void mainWindowItems() {
        TNoPrompts prompts;
        TForm1 main(&prompts);
        // The extension commands object is found among the main window's children; the panel, jobs
        // and news forms are reached through it.
        auto* commands = main.findChild<TExtWindowCommands*>();
        QVERIFY(commands);
        QAction* panelItem = main.Command(QStringLiteral("mnuTempPanel"));
        QVERIFY(panelItem->isEnabled());
        panelItem->trigger();
        QVERIFY(panelItem->isChecked());
        QVERIFY(commands->TempPanelForm()->isVisible());
        // Hiding the panel directly clears the tick, so the item follows the panel's visibility
        // and not only its own triggers.
        commands->TempPanelForm()->hide();
        QVERIFY(!panelItem->isChecked());
        panelItem->trigger();
        QVERIFY(commands->TempPanelForm()->isVisible());
        panelItem->trigger();
        QVERIFY(!commands->TempPanelForm()->isVisible());

        main.Command(QStringLiteral("JobsMenuItem"))->trigger();
        QVERIFY(commands->JobsForm()->isVisible());
        // The jobs form comes up at a fixed size, without a frame and kept on top.
        QCOMPARE(commands->JobsForm()->size(), QSize(128, 43));
        QVERIFY(commands->JobsForm()->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(commands->JobsForm()->windowFlags() & Qt::FramelessWindowHint);

        QAction* updates = main.Command(QStringLiteral("UpdatesMenuItem"));
        QAction* news = main.Command(QStringLiteral("WebNews"));
        // Either news item shows the same window, and both items are checked together. N1 inside
        // the news window hides it and clears both ticks.
        updates->trigger();
        QVERIFY(commands->WEBNewsForm()->isVisible());
        QVERIFY(updates->isChecked() && news->isChecked());
        news->trigger();
        QVERIFY(!commands->WEBNewsForm()->isVisible());
        QVERIFY(!updates->isChecked() && !news->isChecked());
        news->trigger();
        QVERIFY(commands->WEBNewsForm()->isVisible());
        commands->WEBNewsForm()->N1()->trigger();
        QVERIFY(!commands->WEBNewsForm()->isVisible());
        QVERIFY(!updates->isChecked() && !news->isChecked());
    }

    // The panel first floats beside the main window's right edge where the
    // screen has room for it, else as near as the screen allows: always
    // wholly on the screen.
    void panelFloatsOnTheScreen_data() {
        // Where the main window starts (pixels from the screen's left edge)
        // and how wide it is (a part of the screen's width; 0 its narrowest).
        QTest::addColumn<int>("mainLeft");
        // A fraction of the available screen width. int(width * 0.0) asks for zero width, so the
        // window takes its narrowest size.
        QTest::addColumn<double>("mainWidth");
        QTest::addColumn<bool>("beside");
        // Starting 200 pixels left of the screen and at its narrowest, the main window leaves room
        // on its right for the panel.
        QTest::newRow("room beside") << -200 << 0.0 << true;
        QTest::newRow("main window as wide as the screen") << 0 << 1.0 << false;
        QTest::newRow("main window near the right edge") << 0 << 0.9 << false;
    }
    void panelFloatsOnTheScreen() {
        QFETCH(int, mainLeft);
        QFETCH(double, mainWidth);
        QFETCH(bool, beside);
        TNoPrompts prompts;
        TForm1 main(&prompts);
        const QRect screen = main.screen()->availableGeometry();
        // The main window is half the screen's height, with its top at the top of the screen.
        main.setGeometry(screen.x() + mainLeft, screen.y(), int(screen.width() * mainWidth),
                         screen.height() / 2);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TTempPanelForm* panel = main.findChild<TExtWindowCommands*>()->TempPanelForm();
        main.Command(QStringLiteral("mnuTempPanel"))->trigger();
        QVERIFY(panel->isVisible());
        // The panel's window() is the frame it floats in: a top-level window other than the main
        // one.
        QWidget* frame = panel->window();
        QVERIFY(frame != &main);
        QVERIFY(frame->isVisible());
        const QRect placed = frame->frameGeometry();
        // The frame lies wholly on the screen only if its intersection with the available area is
        // the frame itself.
        QCOMPARE(screen.intersected(placed), placed);
        if (beside)
            QCOMPARE(frame->frameGeometry().left(), main.geometry().right() + 8);
        // Triggering the item again hides the panel before the main window goes out of scope.
        main.Command(QStringLiteral("mnuTempPanel"))->trigger();
    }

    // The deferred-jobs window alone (its own picture).
    void jobsScreenshot() {
        // Runs only when the environment variable names the file to save the picture to; otherwise
        // the test is skipped.
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TJobsForm jobs;
        jobs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&jobs));
        QVERIFY(jobs.grab().save(target));
    }

    void screenshot() {
        const QString target = qEnvironmentVariable("KINO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("KINO_SCREENSHOT not set");
        TNoPrompts prompts;
        TForm1 main(&prompts);
        auto* commands = main.findChild<TExtWindowCommands*>();
        TTempPanelForm& panel = *commands->TempPanelForm();
        // The script is attached to the main window's own panel, so that panel's button handlers
        // get the scripted names.
        m_script.Attach(panel);
        // In order: a collection and two film names under it; then, with the planning list focused
        // again, a second collection and one film in it.
        m_script.Inputs = {QStringLiteral("Фантастика"), QStringLiteral("Сталкер"),
                           QStringLiteral("Солярис"), QStringLiteral("Комедии"),
                           QStringLiteral("Кин-дза-дза!")};
        panel.mxFlatButton1Click();
        panel.mxFlatButton4Click();
        panel.mxFlatButton4Click();
        panel.FocusNode(panel.Model().Top(0));
        panel.mxFlatButton1Click();
        panel.mxFlatButton4Click();
        SetNow(10, 12, 40);
        // A second planning list at a later moment, so the picture shows two lists.
        panel.mxFlatButton3Click();
        panel.vst()->expandAll();
        main.resize(900, 480);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.DockArea()->DockWindow(&panel);
        panel.show();
        // Focuses the first child of the second child of the top planning list.
        panel.FocusNode(panel.Model().Top(0)->Children[1]->Children[0].get());
        // A short wait lets the docked layout and painting settle before the window is grabbed.
        QTest::qWait(100);
        QVERIFY(main.grab().save(target));
        main.close();
    }
};

QTEST_MAIN(TestTempPanel)
#include "tst_temppanel.moc"
