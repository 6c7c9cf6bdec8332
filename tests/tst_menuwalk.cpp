// The main window as a user meets it: the real menu bar walked with and
// without a base, and every default hot key pressed in the window.
#include "script_prompts.h"

#include "base/Config.h"
#include "base/FilmClass.h"
#include "base/FilmTree.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "ui/BaseCommands.h"
#include "ui/HotKeys.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Reads how many slots listen to a signal of an action (QObject keeps this
// to itself).
struct TReceivers : QObject {
    static int Count(const QObject* object, const char* signal) {
        const auto receivers = &TReceivers::receivers; // a member of QObject
        return (object->*receivers)(signal);
    }
};

// Whether choosing the item runs anything.
bool HasHandler(QAction* action) {
    return TReceivers::Count(action, SIGNAL(triggered(bool))) > 0 ||
           TReceivers::Count(action, SIGNAL(toggled(bool))) > 0;
}

struct TMenuEntry {
    QString Path; // "Сервис / Экспертные функции / ..."
    QAction* Action;
};

void Walk(const QList<QAction*>& actions, const QString& path, QList<TMenuEntry>& out) {
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString here = path + QStringLiteral(" / ") + action->text().remove(QLatin1Char('&'));
        out.push_back({here, action});
        if (QMenu* menu = action->menu())
            Walk(menu->actions(), here, out);
    }
}

// Every item of the menu bar, submenus included, in menu order.
QList<TMenuEntry> MenuItems(TForm1& form) {
    QList<TMenuEntry> entries;
    Walk(form.menuBar()->actions(), QString(), entries);
    return entries;
}

// A base file with Films films.
void MakeBaseFile(const QString& fileName, int films) {
    TFilmClass base(QString(), false, QStringLiteral("x"));
    SetDefaultSettings(base);
    base.FullRewrite = 1;
    for (int i = 0; i < films; ++i) {
        base.Films.push_back(NewFilm());
        base.Films.back()->FilmId = i;
    }
    base.LastFilmId = films - 1;
    QVERIFY(base.SaveBase(fileName));
}

// Closes every modal window the command opens and remembers its class.
class TModalCloser : public QObject {
public:
    QStringList Closed;
    TModalCloser() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            Closed << QString::fromLatin1(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class TestMenuWalk : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    TScriptPrompts m_prompts;
    std::unique_ptr<TForm1> m_form;

    QString Path(const QString& name) const { return m_dir->filePath(name); }
    TForm1& Form() { return *m_form; }

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = NewScriptedForm(m_prompts);
    }

    void cleanup() {
        QVERIFY2(!m_prompts.Unexpected, qPrintable(m_prompts.Texts.join(" | ")));
        QVERIFY(m_prompts.Answers.empty());
        QVERIFY(m_prompts.Files.empty());
        for (TFilmClass* base : Form().OpenBases())
            base->SetModified(false);
        m_form.reset();
        QCOMPARE(ActiveBase, nullptr);
    }

    // With a base open every menu opens and every item that does something
    // can be chosen: two bases (for the comparison), the active one modified
    // (for the save).
    void everyCommandReachableWithABase() {
        MakeBaseFile(Path("one.mvk"), 2);
        MakeBaseFile(Path("two.mvk"), 2);
        Form().OpenBase(Path("one.mvk"));
        Form().OpenBase(Path("two.mvk"));
        ActiveBase->SetModified(true);
        const QList<TMenuEntry> items = MenuItems(Form());
        int submenus = 0;
        int commands = 0;
        for (const TMenuEntry& item : items) {
            QAction* action = item.Action;
            if (action->menu()) {
                ++submenus;
                QVERIFY2(action->isEnabled(), qPrintable(item.Path));
            } else if (HasHandler(action)) {
                ++commands;
                // Passing films on needs a partner base of the transfer mode.
                const bool partnerOnly = action->objectName() == "CopyFilmsMenuItem";
                QVERIFY2(action->isEnabled() != partnerOnly, qPrintable(item.Path));
            }
        }
        // Seven menus, "Экспертные функции" and "Kinolent в Internet".
        QCOMPARE(submenus, 9);
        QVERIFY2(commands >= 45, qPrintable(QString::number(commands)));
        // The commands of the two menus that were out of reach.
        for (const char* name :
             {"LinksMenuItem", "FragmentMenuItem", "DiskNumbersMenuItem", "ShowDeletedMenuItem",
              "RestoreFilmMenuItem", "ReindexBaseMenuItem"}) {
            QAction* action = Form().Command(QString::fromLatin1(name));
            QVERIFY2(action->isEnabled() && HasHandler(action), name);
        }
    }

    // Without a base the base commands and their menus are closed; the rest
    // stays usable.
    void baseCommandsClosedWithoutABase_data() {
        QTest::addColumn<bool>("hadBase");
        QTest::newRow("at start") << false;
        QTest::newRow("after the last base closed") << true;
    }
    void baseCommandsClosedWithoutABase() {
        QFETCH(bool, hadBase);
        if (hadBase) {
            MakeBaseFile(Path("one.mvk"), 1);
            Form().OpenBase(Path("one.mvk"));
            Form().CloseBaseMenuClick();
            QVERIFY(Form().OpenBases().empty());
        }
        const QStringList baseCommands = BaseCommandNames();
        int closed = 0;
        for (const TMenuEntry& item : MenuItems(Form())) {
            QAction* action = item.Action;
            if (baseCommands.contains(action->objectName())) {
                ++closed;
                QVERIFY2(!action->isEnabled(), qPrintable(item.Path));
            } else if (action->menu() || HasHandler(action)) {
                QVERIFY2(action->isEnabled(), qPrintable(item.Path));
            }
        }
        QCOMPARE(closed, 31);
    }

    // Each default hot key of a new base, pressed in the base window, runs
    // its command; no two keys of the menu clash.
    void everyDefaultHotKeyFires_data() {
        QTest::addColumn<int>("index");
        const char* const names[14] = {
            "FilmFormSelect",   "FilmFormDel",  "FilmFormAdd",    "FilmFormView", "FilmFormNew",
            "MenuOpenBase",     "MenuSaveBase", "MenuCloseBase",  "MenuCalc",     "MenuFindBase",
            "MenuFindTextBase", "MenuShowNew",  "MenuShowViewed", "MenuWindow1"};
        for (int i = 0; i < 14; ++i)
            QTest::newRow(names[i]) << i;
    }
    void everyDefaultHotKeyFires() {
        QFETCH(int, index);
        const uint16_t word = DefaultHotKeys()[size_t(index)];
        QVERIFY(word != 0);
        const QKeyCombination key = HotKeyToKeySequence(word)[0];

        MakeBaseFile(Path("keys.mvk"), 3);
        Form().show();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
        TFilmClass* base = Form().OpenBase(Path("keys.mvk"));
        QVERIFY(base);
        base->Tree->FocusRow(0, true);
        TFilmType* film = base->Tree->FocusedFilm();
        QVERIFY(film);
        base->SetModified(true); // so that the save command is open
        QWidget* tree = Form().BaseWindow(base)->Tree();
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());

        const char* item = HotKeyMenuItem(index);
        std::unique_ptr<QSignalSpy> triggered;
        if (item) {
            QAction* action = Form().Command(QString::fromLatin1(item));
            QVERIFY2(action->isEnabled(), item);
            QCOMPARE(action->shortcut(), HotKeyToKeySequence(word));
            triggered = std::make_unique<QSignalSpy>(action, &QAction::triggered);
        }
        // What the command asks: the open dialog (cancelled), the question
        // of the delete and of the close.
        if (index == hkFilmFormDel || index == hkMenuCloseBase)
            m_prompts.Answers = {TModalResult::No};
        if (index == hkMenuOpenBase)
            m_prompts.Files = {QString()};
        const uint8_t marked = film->Marked, viewed = film->Viewed, isNew = film->IsNew;
        TModalCloser closer;
        QTest::keyClick(tree, key.key(), key.keyboardModifiers());

        if (triggered)
            QCOMPARE(triggered->count(), 1);
        switch (index) {
        case hkFilmFormSelect:
            QCOMPARE(film->Marked, uint8_t(~marked));
            break;
        case hkFilmFormView:
            QCOMPARE(film->Viewed, uint8_t(~viewed));
            break;
        case hkFilmFormNew:
            QCOMPARE(film->IsNew, uint8_t(~isNew));
            break;
        case hkFilmFormDel:
        case hkMenuCloseBase:
            QCOMPARE(m_prompts.Texts.size(), 1); // answered No: nothing goes
            QCOMPARE(Form().OpenBases().size(), size_t(1));
            break;
        case hkMenuSaveBase:
            QVERIFY(!base->GetModified());
            break;
        case hkMenuOpenBase:
            QCOMPARE(m_prompts.DialogFolders.size(), 1);
            break;
        case hkFilmFormAdd:
        case hkMenuFindBase:
        case hkMenuFindTextBase:
            QCOMPARE(closer.Closed.size(), 1); // its dialog was shown
            break;
        case hkMenuWindow1:
            QVERIFY(Form().Command(QStringLiteral("ContentsMenuItem"))->isChecked());
            break;
        default:
            break;
        }
    }

    // The help menu's fixed Ctrl+F1 and F1 give way to a hot key that uses
    // them and come back when no hot key does.
    void hotKeyTakesTheHelpMenuKey() {
        QAction* whatsThis = Form().Command(QStringLiteral("WhatsThisMenuItem"));
        QAction* help = Form().Command(QStringLiteral("HelpMenuItem"));
        QAction* contents = Form().Command(QStringLiteral("ContentsMenuItem"));
        QCOMPARE(contents->shortcut(), QKeySequence(QStringLiteral("Ctrl+F1")));
        QVERIFY(whatsThis->shortcut().isEmpty());
        QCOMPARE(help->shortcut(), QKeySequence(QStringLiteral("F1")));
        THotKeys keys = DefaultHotKeys();
        keys[hkMenuWindow1] = 0;
        keys[hkMenuCalc] = 0x70; // F1
        Form().ApplyShortcuts(keys);
        QCOMPARE(whatsThis->shortcut(), QKeySequence(QStringLiteral("Ctrl+F1")));
        QVERIFY(help->shortcut().isEmpty());
        QCOMPARE(Form().Command(QStringLiteral("TimeCalcMenuItem"))->shortcut(),
                 QKeySequence(QStringLiteral("F1")));
        // The transfer item's key, set by the active base, counts as well.
        Form().CreateBaseMenuItemClick();
        ActiveBase->HotKeys.fill(0);
        ActiveBase->HotKeys[hkFilmSendBegin] = 0x4070; // Ctrl+F1
        Form().ShowBase(ActiveBase);
        QCOMPARE(Form().Command(QStringLiteral("DiskSwapMenuItem"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+F1")));
        QVERIFY(whatsThis->shortcut().isEmpty());
        QCOMPARE(help->shortcut(), QKeySequence(QStringLiteral("F1")));
    }
};

QTEST_MAIN(TestMenuWalk)
#include "tst_menuwalk.moc"
