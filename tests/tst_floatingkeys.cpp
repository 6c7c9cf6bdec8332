// A base window dragged out of the docking area, alone or in a group of
// tabs, is still the user's base: the menu's keys act there on the base it
// shows, once, and not while a modal dialog is up; its title bar names the
// base, and follows the tab shown and a save under another name.
#include "base/FilmClass.h"
#include "base/Shortcuts.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "base/gui/WidgetPrompts.h"
#include "basefile_kit.h"
#include "modal_kit.h"
#include "script_prompts.h"
#include "ui/HotKeys.h"
#include "ui/Unit1.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/PageControlHost.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>

namespace {

// Presses a key sequence of one key to a widget, as the keyboard does.
void Press(QWidget* widget, const QKeySequence& key) {
    QTest::keyClick(widget, key[0].key(), key[0].keyboardModifiers());
}

// The scripted answers, each given in a real modal message box over the main
// window (so that keys can be pressed while it is up): WhileAsked runs first,
// while the box shows. A question without an answer shows no box.
class TModalQuestions : public TScriptPrompts {
public:
    QWidget* Parent = nullptr;
    std::function<void(QMessageBox*)> WhileAsked;

    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        if (Answers.empty() || !Parent)
            return TScriptPrompts::MessageDlg(text, type, buttons);
        Texts << text;
        const bool yes = Answers.front() == TModalResult::Yes;
        Answers.pop_front();
        WhenModal<QMessageBox>([this, yes](QMessageBox* box) {
            if (WhileAsked)
                WhileAsked(box);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        return TWidgetPrompts(Parent).MessageDlg(text, type, buttons);
    }
};

// A window manager's part the offscreen platform leaves out: a modal window
// that closes gives the activation to its transient parent (the main window,
// for the program's dialogs). It acts as the window system hides the
// window, before the widget hears of it, and the activation arrives later
// as the window system's does.
class TTransientParentActivation : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isModal())
                if (QWindow* parent = window->transientParent())
                    parent->requestActivate();
        return false;
    }
};

} // namespace

class TestFloatingKeys : public TScriptedWindowTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    TModalQuestions m_questions;
    TTransientParentActivation m_windowManager;

    TDockHandler& Docking() { return *TDockHandler::Instance(); }
    TMyForm* Window(TFilmClass* base) { return Form().BaseWindow(base); }
    QPoint BesideTheMainWindow() { return Form().mapToGlobal(QPoint(Form().width() + 40, 20)); }

    // A stored base of three films, all shown, with the hot keys a base
    // made here has.
    TFilmClass* Open(const QString& name) {
        TFilmClass* base = Form().OpenBase(StoredBase(m_dir->filePath(name), 3));
        if (base) {
            base->HotKeys = DefaultHotKeys();
            ShowAllFilms(*base);
        }
        return base;
    }

    // Makes the window active and waits until it is. (A floating frame's
    // own window counts as active while the main window is, so the wait
    // asks the application.)
    static bool Activate(QWidget* window) {
        window->activateWindow();
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 20000);
    }

    // The events a window closing leaves behind, the window system's
    // activations among them, all delivered.
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // A base as the user sees it: closed, or the films shown, whether
    // changed, and the marks of new and viewed films.
    struct TState {
        bool open = false;
        int films = 0;
        bool modified = false;
        int marksNew = 0;
        int marksViewed = 0;
        QString Text() const {
            return open ? QStringLiteral("films %1, modified %2, new %3, viewed %4")
                              .arg(films)
                              .arg(modified)
                              .arg(marksNew)
                              .arg(marksViewed)
                        : QStringLiteral("closed");
        }
    };
    TState StateOf(const QString& file) {
        for (TFilmClass* b : Form().OpenBases())
            if (b->FileName == file)
                return {true, b->Tree->NodeCount(), b->GetModified(), b->New, b->View};
        return {};
    }
    QStringList States(const QStringList& files) {
        QStringList out;
        for (const QString& file : files)
            out << StateOf(file).Text();
        return out;
    }

    // Floats Base's window; in a group, with the base Partner as the other
    // page and Base the page shown. Returns the floating frame.
    TDockFrame* Float(TFilmClass* base, TFilmClass* partner) {
        QWidget* floated = Window(base);
        if (partner) {
            floated = Form().DockArea()->HostOf(Window(base));
            if (!floated || Form().DockArea()->HostOf(Window(partner)) != floated)
                return nullptr;
        }
        Docking().FloatWindow(floated, BesideTheMainWindow());
        if (!Docking().IsFloating(floated))
            return nullptr;
        Docking().ShowPage(Window(base));
        QCoreApplication::sendPostedEvents();
        return Docking().FrameOf(floated);
    }

    // Two bases: Floated in a floating window of its own, Docked in the
    // main window. Returns the floating window.
    TDockFrame* FloatBesideDocked(TFilmClass*& floated, TFilmClass*& docked) {
        floated = Open(QStringLiteral("floating.mvk"));
        docked = Open(QStringLiteral("docked.mvk"));
        if (!floated || !docked)
            return nullptr;
        Form().DockArea()->DockWindow(Window(docked), Window(floated), TDockZone::Right);
        TDockFrame* frame = Float(floated, nullptr);
        return frame && frame->isWindow() ? frame : nullptr;
    }

    // The user comes to the window and clicks into the base's films.
    bool Enter(QWidget* window, TFilmClass* base) {
        if (!Activate(window))
            return false;
        Window(base)->Tree()->setFocus();
        return ActiveBase == base;
    }

private slots:
    void initTestCase() {
        QVERIFY(UseOwnHome());
        qApp->installEventFilter(&m_windowManager);
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = NewScriptedForm(m_questions);
        m_questions.Parent = m_form.get();
        m_questions.WhileAsked = nullptr;
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
    }

    // The window goes first, whatever failed; then nothing may be left of
    // the script.
    void cleanup() {
        m_questions.WhileAsked = nullptr;
        for (TFilmClass* base : Form().OpenBases())
            base->SetModified(false);
        m_form.reset();
        QVERIFY2(!m_questions.Unexpected, qPrintable(m_questions.Texts.join(" | ")));
        QVERIFY(m_questions.Answers.empty());
        QVERIFY(m_questions.Files.empty());
    }

    void menuKeysActOnTheFloatingBase_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QKeySequence>("key");
        // The base's own hot key for the command (0: the default).
        QTest::addColumn<int>("hotKey");
        QTest::addColumn<QString>("effect");
        const auto row = [](const char* name, const char* where, const char* command,
                            QKeySequence key, int hotKey, const char* effect) {
            QTest::newRow(name) << where << command << key << hotKey << effect;
        };
        row("Delete", "window", "DeleteMenuItem", QKeySequence(Qt::Key_Delete), 0, "deleted");
        row("Ctrl+S", "window", "SaveMenuItem", QKeySequence(Qt::CTRL | Qt::Key_S), 0, "saved");
        row("Ctrl+E", "window", "CloseBaseMenu", QKeySequence(Qt::CTRL | Qt::Key_E), 0, "closed");
        row("Ctrl+Alt+N", "window", "ShowNewMenuItem", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N),
            0, "new marks");
        row("Ctrl+Alt+V", "window", "ShowViewedMenuItem",
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), 0, "viewed marks");
        // A fixed key of the menu, and the base's hot key that takes another.
        row("F1", "window", "HelpMenuItem", QKeySequence(Qt::Key_F1), 0, "none");
        row("Ctrl+F1", "window", "ContentsMenuItem", QKeySequence(Qt::CTRL | Qt::Key_F1), 0,
            "none");
        // The floating base's own key, where the docked base has the default.
        row("own key Ctrl+Shift+D", "window", "DeleteMenuItem",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), 0x6044, "deleted");
        row("Delete in a group", "group", "DeleteMenuItem", QKeySequence(Qt::Key_Delete), 0,
            "deleted");
        row("Ctrl+S in a group", "group", "SaveMenuItem", QKeySequence(Qt::CTRL | Qt::Key_S), 0,
            "saved");
        // The focus on the group's tabs, not in a base window.
        row("Delete in a group, on its tabs", "group tabs", "DeleteMenuItem",
            QKeySequence(Qt::Key_Delete), 0, "deleted");
        // Floated and docked again, the window acts as before: once.
        row("Delete docked again", "docked again", "DeleteMenuItem", QKeySequence(Qt::Key_Delete),
            0, "deleted");
    }
    void menuKeysActOnTheFloatingBase() {
        QFETCH(QString, where);
        QFETCH(QString, command);
        QFETCH(QKeySequence, key);
        QFETCH(int, hotKey);
        QFETCH(QString, effect);

        // The base the key is for, a base docked beside it (active at first),
        // and in a group the other page.
        TFilmClass* base = Open(QStringLiteral("floating.mvk"));
        TFilmClass* partner =
            where.startsWith("group") ? Open(QStringLiteral("partner.mvk")) : nullptr;
        TFilmClass* docked = Open(QStringLiteral("docked.mvk"));
        QVERIFY(base && docked && (partner || !where.startsWith("group")));
        Form().DockArea()->DockWindow(Window(docked), Window(base), TDockZone::Right);
        QVERIFY(!Form().DockArea()->HostOf(Window(docked)));
        TDockFrame* frame = Float(base, partner);
        QVERIFY(frame);
        QVERIFY(frame->isWindow());
        if (where == "docked again") {
            Form().DockArea()->DockWindow(Window(base), Window(docked), TDockZone::Right);
            QVERIFY(!Docking().IsFloating(Window(base)));
            frame = nullptr;
        }
        QWidget* window = frame ? static_cast<QWidget*>(frame) : &Form();
        if (where == "group tabs") {
            auto* host = qobject_cast<TPageControlHost*>(frame->Window());
            QVERIFY(host);
            host->TabBar()->setFocus();
            QCOMPARE(frame->focusWidget(), host->TabBar());
        }

        if (hotKey) {
            int index = 0;
            while (index < 17 && QLatin1String(HotKeyMenuItem(index)) != command)
                ++index;
            QVERIFY(index < 17);
            base->HotKeys[size_t(index)] = uint16_t(hotKey);
        }
        base->Tree->FocusRow(1, true);
        docked->Tree->FocusRow(1, true);
        if (effect == "saved")
            base->SetModified(true);
        docked->SetModified(true);
        Form().ShowBase(docked);
        QVERIFY(Activate(&Form()));
        Window(docked)->Tree()->setFocus();
        QCOMPARE(ActiveBase, docked);

        // The user comes to the window: its base becomes the active one, the
        // focus somewhere in that window.
        QVERIFY(Activate(window));
        if (!frame) // docked: the user clicks into the base
            Window(base)->Tree()->setFocus();
        QCOMPARE(ActiveBase, base);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == window);
        QCOMPARE(Command(qPrintable(command))->shortcut(), key);

        QStringList files{base->FileName, docked->FileName};
        if (partner)
            files << partner->FileName;
        const TState before = StateOf(files[0]);
        QStringList expected = States(files);
        QSignalSpy triggered(Command(qPrintable(command)), &QAction::triggered);
        QSignalSpy whatsThis(Command("WhatsThisMenuItem"), &QAction::triggered);

        // Nothing happens while a modal dialog over the window is up.
        QDialog dialog(window);
        bool pressed = false;
        WhenModal<QDialog>([&](QDialog* shown) {
            if (Activate(shown)) {
                Press(QApplication::focusWidget() ? QApplication::focusWidget() : shown, key);
                pressed = true;
            }
            shown->reject();
        });
        dialog.exec();
        QVERIFY(pressed);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(States(files), expected);
        QVERIFY(Activate(window));
        QCOMPARE(ActiveBase, base);

        // The key, pressed where the focus is; the question of a delete is
        // answered yes, and the same key pressed in its box does nothing.
        QVERIFY(base->Tree->FocusedFilm());
        const QString film = base->Tree->FocusedFilm()->TranslatedTitles.Get(0);
        bool pressedInBox = false;
        if (effect == "deleted") {
            m_questions.Answers = {TModalResult::Yes};
            m_questions.WhileAsked = [&](QMessageBox* box) {
                if (Activate(box)) {
                    Press(QApplication::focusWidget() ? QApplication::focusWidget() : box, key);
                    pressedInBox = true;
                }
            };
        }
        Press(QApplication::focusWidget(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pressedInBox, effect == "deleted");

        QCOMPARE(triggered.count(), 1);
        QCOMPARE(whatsThis.count(), 0);
        // The base the key is for changed as the command does; the others
        // are as they were.
        TState want = before;
        if (effect == "deleted") {
            want.films -= 1;
            want.modified = true;
        } else if (effect == "saved")
            want.modified = false;
        else if (effect == "closed")
            want = TState();
        else if (effect == "new marks")
            want.marksNew = !want.marksNew;
        else if (effect == "viewed marks")
            want.marksViewed = !want.marksViewed;
        expected[0] = want.Text();
        QCOMPARE(States(files), expected);
        QCOMPARE(m_questions.Texts,
                 effect == "deleted"
                     ? QStringList{QStringLiteral("Вы действительно хотите удалить фильм\n\r\n\r")}
                     : QStringList());
        if (effect == "deleted")
            for (int row = 0; row < base->Tree->NodeCount(); ++row)
                QVERIFY(base->Tree->FilmAt(row)->TranslatedTitles.Get(0) != film);
    }

    // A question or dialog asked from a base window gives the keys back to
    // that window when it closes: the next key acts on the same base, not on
    // the base of the window the dialog belongs to.
    void keysAfterADialogActOnTheSameBase_data() {
        // The user's base: floating, or docked beside a floating one.
        QTest::addColumn<bool>("floating");
        // The key that opens a question (answered Да) or a dialog
        // (cancelled), and the key pressed once it closed.
        QTest::addColumn<QKeySequence>("first");
        QTest::addColumn<QKeySequence>("second");
        // What the two keys did to the user's base.
        QTest::addColumn<int>("filmsLost");
        QTest::addColumn<bool>("modified");
        const QKeySequence del(Qt::Key_Delete);
        const QKeySequence find(Qt::CTRL | Qt::Key_F);
        const QKeySequence save(Qt::CTRL | Qt::Key_S);
        const QKeySequence insert(Qt::Key_Insert);
        QTest::newRow("Delete answered, then Delete") << true << del << del << 2 << true;
        QTest::newRow("Ctrl+F closed, then Ctrl+S") << true << find << save << 0 << false;
        QTest::newRow("Ins cancelled, then Delete") << true << insert << del << 1 << true;
        QTest::newRow("docked: Delete answered, then Delete") << false << del << del << 2 << true;
    }
    void keysAfterADialogActOnTheSameBase() {
        QFETCH(bool, floating);
        QFETCH(QKeySequence, first);
        QFETCH(QKeySequence, second);
        QFETCH(int, filmsLost);
        QFETCH(bool, modified);

        TFilmClass* floated = nullptr;
        TFilmClass* docked = nullptr;
        TDockFrame* frame = FloatBesideDocked(floated, docked);
        QVERIFY(frame);
        TFilmClass* base = floating ? floated : docked;
        TFilmClass* other = floating ? docked : floated;
        QWidget* window = floating ? static_cast<QWidget*>(frame) : &Form();
        for (TFilmClass* b : {base, other}) {
            b->Tree->FocusRow(1, true);
            b->SetModified(true);
        }

        // The user is in the other base's window first, then in the base's.
        QVERIFY(Enter(floating ? &Form() : static_cast<QWidget*>(frame), other));
        QVERIFY(Enter(window, base));

        const QStringList files{base->FileName, other->FileName};
        QStringList expected = States(files);
        TState want = StateOf(base->FileName);
        want.films -= filmsLost;
        want.modified = modified;
        expected[0] = want.Text();

        // A delete's questions are answered Да; a dialog is cancelled. The
        // user answers in the window once it is active, as a click does.
        const QKeySequence del(Qt::Key_Delete);
        for (const QKeySequence& key : {first, second})
            if (key == del)
                m_questions.Answers.push_back(TModalResult::Yes);
        m_questions.WhileAsked = [](QMessageBox* box) { Activate(box); };
        bool cancelled = false;
        if (first != del)
            WhenModal<QDialog>([&cancelled](QDialog* dialog) {
                cancelled = Activate(dialog);
                dialog->reject();
            });
        Press(QApplication::focusWidget(), first);
        QCOMPARE(cancelled, first != del);
        Settle();
        Press(QApplication::focusWidget(), second);
        Settle();
        QCOMPARE(States(files).join(" | "), expected.join(" | "));
        QCOMPARE(QApplication::activeWindow(), window);
        QCOMPARE(ActiveBase, base);
    }

    // A question asked in a dialog returns to the dialog, the dialog to the
    // floating window; a floating window closed while a dialog was up is
    // not returned to, the main window is.
    void modalsOverModalsReturnInTurn_data() {
        QTest::addColumn<bool>("closeTheBase");
        QTest::newRow("a question in a dialog") << false;
        QTest::newRow("the floating base closed meanwhile") << true;
    }
    void modalsOverModalsReturnInTurn() {
        QFETCH(bool, closeTheBase);
        TFilmClass* base = nullptr;
        TFilmClass* docked = nullptr;
        const QPointer<TDockFrame> frame = FloatBesideDocked(base, docked);
        QVERIFY(frame);
        QVERIFY(Enter(frame, base));

        QDialog dialog(&Form());
        QWidget* activeAfterQuestion = nullptr;
        bool closed = false;
        m_questions.WhileAsked = [](QMessageBox* box) { Activate(box); };
        WhenModal<QDialog>([&](QDialog* shown) {
            Activate(shown);
            if (closeTheBase) {
                closed = Form().CloseBaseWindow(base);
            } else {
                m_questions.Answers = {TModalResult::No};
                m_questions.MessageDlg(QStringLiteral("?"), TMsgDlgType::Confirmation, mbYesNo);
                Settle();
                activeAfterQuestion = QApplication::activeWindow();
            }
            shown->reject();
        });
        dialog.exec();
        Settle();
        QCOMPARE(closed, closeTheBase);
        if (closeTheBase) {
            QVERIFY(!frame || !frame->isVisible());
            QCOMPARE(QApplication::activeWindow(), &Form());
            QCOMPARE(ActiveBase, docked);
        } else {
            QCOMPARE(activeAfterQuestion, &dialog);
            QCOMPARE(QApplication::activeWindow(), frame.data());
            QCOMPARE(ActiveBase, base);
        }
    }

    void floatingTitleNamesTheBase_data() {
        QTest::addColumn<bool>("group");
        QTest::newRow("window") << false;
        QTest::newRow("group") << true;
    }
    void floatingTitleNamesTheBase() {
        QFETCH(bool, group);
        TFilmClass* base = Open(QStringLiteral("first.mvk"));
        TFilmClass* partner = group ? Open(QStringLiteral("second.mvk")) : nullptr;
        TFilmClass* docked = Open(QStringLiteral("docked.mvk"));
        QVERIFY(base && docked && (partner || !group));
        Form().DockArea()->DockWindow(Window(docked), Window(base), TDockZone::Right);
        TDockFrame* frame = Float(base, partner);
        QVERIFY(frame);
        QCOMPARE(frame->windowTitle(), base->Caption);
        QVERIFY(frame->windowTitle().endsWith("first.mvk"));

        // The tab shown names the group.
        if (group) {
            Docking().ShowPage(Window(partner));
            QCOMPARE(frame->windowTitle(), partner->Caption);
            Docking().ShowPage(Window(base));
            QCOMPARE(frame->windowTitle(), base->Caption);
        }

        // Saved under another name, the base is named anew.
        Form().ShowBase(base);
        QCOMPARE(ActiveBase, base);
        const QString renamed = m_dir->filePath(QStringLiteral("renamed.mvk"));
        m_questions.Files = {renamed};
        Form().SaveAsBaseMenuItemClick();
        QVERIFY(base->Caption.endsWith("renamed.mvk"));
        QCOMPARE(frame->windowTitle(), base->Caption);

        // Docked again and floated anew, the title is the base's again.
        Form().DockArea()->DockWindow(Window(base), Window(docked), TDockZone::Left);
        QVERIFY(!Docking().IsFloating(Window(base)));
        Docking().FloatWindow(Window(base), BesideTheMainWindow());
        TDockFrame* alone = Docking().FrameOf(Window(base));
        QVERIFY(alone && alone->isWindow());
        QCOMPARE(alone->windowTitle(), base->Caption);
    }
};

QTEST_MAIN(TestFloatingKeys)
#include "tst_floatingkeys.moc"
