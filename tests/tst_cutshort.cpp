// Commands of the film dialog, the script editor and a base window cut short
// by a failure (no memory): the user gets the program's message, and nothing
// the command had set stays behind. The dialog's buttons answer and it
// closes, the script or the scan runs again, the editor leaves its running
// state, the base window closes, the main window shows an open base.
#include "base/FilmRelease.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "basefile_kit.h"
#include "ext/IdeEditor.h"
#include "ext/script/MyCompiler.h"
#include "guarded_app_kit.h"
#include "script_prompts.h"
#include "stored_films.h"
#include "ui/Unit2.h"

#include <Qsci/qsciscintilla.h>

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cerrno>
#include <functional>
#include <new>
#include <utility>

namespace {

const QString OutOfMemory = QStringLiteral("Команда не выполнена: недостаточно памяти.");

// The film dialog's questions; told to, the next one fails.
class TFailingPrompts : public TScriptedPrompts {
public:
    bool FailNext = false;
    TModalResult MessageDlg(const QString& text, TMsgDlgType type,
                            TMsgDlgButtons buttons) override {
        if (std::exchange(FailNext, false))
            throw std::bad_alloc();
        return TScriptedPrompts::MessageDlg(text, type, buttons);
    }
};

// Runs Act, once, when the widget becomes enabled.
class TWhenEnabled : public QObject {
public:
    TWhenEnabled(QWidget* widget, std::function<void()> act) : m_act(std::move(act)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && static_cast<QWidget*>(watched)->isEnabled() &&
            m_act)
            std::exchange(m_act, nullptr)();
        return false;
    }

private:
    std::function<void()> m_act;
};

} // namespace

class TestCutShort : public TScriptedWindowTest {
    Q_OBJECT

    QStringList m_reports;
    TFailingPrompts m_dialogPrompts;
    std::unique_ptr<TFilmClass> m_base;
    std::unique_ptr<TFilmType> m_film;
    std::unique_ptr<TEditFilmDlg> m_dlg;

    TEditFilmDlg& Dlg() { return *m_dlg; }
    QString Scripts() const { return m_home.filePath(QStringLiteral("scripts")); }

    void WriteScript(const QByteArray& text) {
        QFile f(Scripts() + QStringLiteral("/lookup.kvs"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void SelectScript() {
        Dlg().PageControl1->setCurrentIndex(2);
        QCOMPARE(Dlg().ScriptsListBox->count(), 1);
        Dlg().ScriptsListBox->setCurrentRow(0);
    }
    // Clicks the button from the message loop, as the user does.
    static void Click(QAbstractButton* button) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }
    bool Reported() {
        return QTest::qWaitFor([this] { return !m_reports.isEmpty(); });
    }
    // The main window, without the film dialog, with two new bases; the
    // second is active.
    std::pair<TFilmClass*, TFilmClass*> MainWindowWithTwoBases() {
        m_dlg.reset();
        m_form = NewScriptedForm(m_prompts);
        Form().CreateBaseMenuItemClick();
        TFilmClass* first = ActiveBase;
        Form().CreateBaseMenuItemClick();
        return {first, ActiveBase};
    }
    // The dialog is free: its buttons answer, and Cancel closes it.
    void ExpectClosingDialog() {
        for (QWidget* w :
             {static_cast<QWidget*>(Dlg().OKBtn), static_cast<QWidget*>(Dlg().CancelBtn),
              static_cast<QWidget*>(Dlg().PageControl1->tabBar())})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        m_dialogPrompts.Answers = {TModalResult::Yes}; // leave with the changes
        Dlg().CancelBtn->click();
        QVERIFY(!Dlg().isVisible());
    }

private slots:
    void initTestCase() {
        QVERIFY(UseOwnHome());
        QVERIFY(dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()));
        QVERIFY(QDir().mkpath(Scripts()));
    }
    void init() {
        m_reports.clear();
        GuardedApp().Report = [this](const QString& text) { m_reports << text; };
        m_dialogPrompts.Messages.clear();
        m_dialogPrompts.Answers.clear();
        for (QString& v : FieldValues)
            v.clear();
        m_base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("База"));
        m_base->ScanExt = QStringLiteral("*.avi");
        m_base->UseScanExt = 1;
        m_base->UseSubExt = 0;
        m_film = MakeFilm(QStringLiteral("Солярис"));
        m_dlg = std::make_unique<TEditFilmDlg>();
        Dlg().Prompts = &m_dialogPrompts;
        Dlg().ScriptFolders = {Scripts()};
        Dlg().Film = m_film.get();
        Dlg().Base = m_base.get();
        Dlg().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg()));
    }
    void cleanup() {
        GuardedApp().Report = nullptr;
        m_dlg.reset();
        m_film.reset();
        m_base.reset();
        if (m_form)
            DropForm();
    }

    void scriptRunCutShort_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("in the script machine") << "machine";
        QTest::newRow("telling the script's error") << "error";
    }
    void scriptRunCutShort() {
        QFETCH(QString, where);
        // In the script machine: once the run has begun (the stop button
        // answers), a hook of the run fails at the script's first statement.
        // Telling the error: the message about the script's division fails.
        const bool machine = where == "machine";
        WriteScript(machine ? "begin SetField(fieldActors, 'x') end."
                            : "var i: Integer; begin i := 0; i := 1 div i end.");
        SelectScript();
        TWhenEnabled begun(Dlg().StopButton, [this, machine] {
            if (machine)
                Dlg().Compiler->OnLineInfo = [](int, int) { throw std::bad_alloc(); };
        });
        m_dialogPrompts.FailNext = !machine;
        Click(Dlg().RunButton);
        QVERIFY(Reported());
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        QVERIFY(!Dlg().Compiler);
        QVERIFY(Dlg().RunButton->isEnabled());
        QVERIFY(Dlg().ScriptsListBox->isEnabled());
        QVERIFY(!Dlg().StopButton->isEnabled());

        WriteScript(QStringLiteral("begin SetField(fieldActors, 'снова') end.").toUtf8());
        Dlg().RunButtonClick();
        QCOMPARE(FieldValues[fieldActors], QStringLiteral("снова"));
        QVERIFY(!Dlg().Compiler);
        QCOMPARE(m_reports.size(), 1);
        ExpectClosingDialog();
    }

    void filesAddedCutShort_data() {
        QTest::addColumn<bool>("scan");
        QTest::newRow("by the disk scan") << true;
        QTest::newRow("by Add files") << false;
    }
    void filesAddedCutShort() {
        QFETCH(bool, scan);
        QTemporaryDir disk;
        QStringList chosen;
        for (const char* name : {"a.avi", "b.avi"}) {
            chosen << disk.filePath(QString::fromLatin1(name));
            QVERIFY(
                QFile::copy(QStringLiteral(KINO_TEST_DATA "/media/mpeg4_mp3.avi"), chosen.back()));
        }
        Dlg().ChooseFolder = [&disk](const QString&) { return disk.path(); };
        Dlg().ChooseFiles = [&chosen](const QString&) { return chosen; };
        const auto& files = m_film->Disks[0]->Files;
        QCOMPARE(files.size(), size_t(1));
        // The failure comes once the first file is added: the scan's
        // progress moves on from it, the files list shows it.
        bool failed = false;
        const auto fail = [&failed] {
            if (!std::exchange(failed, true))
                throw std::bad_alloc();
        };
        const QMetaObject::Connection hook =
            scan ? connect(Dlg().ScanProgress, &QProgressBar::valueChanged, this,
                           [fail](int value) {
                               if (value == 1)
                                   fail();
                           })
                 : connect(Dlg().FilesListBox->model(), &QAbstractItemModel::rowsInserted, this,
                           [this, fail] {
                               if (Dlg().FilesListBox->count() == 2)
                                   fail();
                           });
        const auto unhook = qScopeGuard([hook] { disconnect(hook); });
        Click(scan ? Dlg().ScanDiskButton : Dlg().AddFilesButton);
        QVERIFY(Reported());
        QVERIFY(failed);
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        QVERIFY(!Dlg().Scanning());
        QVERIFY(Dlg().ScanProgress->isHidden());
        QVERIFY(Dlg().StopScanButton->isHidden());
        // The file added before the failure is a change of the film.
        QCOMPARE(files.size(), size_t(2));
        QCOMPARE(Dlg().RecordModified, uint8_t(1));

        scan ? Dlg().ScanDiskButtonClick() : Dlg().AddFilesButtonClick();
        QVERIFY(files.size() > size_t(2));
        QVERIFY(!Dlg().Scanning());
        QVERIFY(Dlg().ScanProgress->isHidden());
        QCOMPARE(m_reports.size(), 1);
        ExpectClosingDialog();
    }

    void editorRunCutShort_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("in the script machine") << "machine";
        QTest::newRow("showing a breakpoint") << "breakpoint";
        QTest::newRow("showing the script's error") << "error";
    }
    void editorRunCutShort() {
        QFETCH(QString, where);
        m_dlg.reset();
        TEditor editor(&m_prompts);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.ed->setText(
            where == "error"
                ? QStringLiteral("var I: Integer;\nbegin\n  I := 0;\n  I := 1 div I;\nend.")
                : QStringLiteral("var I: Integer;\nbegin\n  I := 1;\n  I := I + 1;\nend."));
        if (where == "breakpoint") {
            editor.ed->setCursorPosition(3, 0);
            editor.BreakpointClick();
        }
        // In the machine: a hook of the run fails at the first statement.
        // Otherwise the caret shown at the breakpoint or the error fails.
        bool failed = false;
        if (where == "machine") {
            editor.Compiler->OnLineInfo = [&failed, own = editor.Compiler->OnLineInfo](int row,
                                                                                       int col) {
                if (!std::exchange(failed, true))
                    throw std::bad_alloc();
                own(row, col);
            };
        } else {
            editor.Debugger->OnCaret = [&failed, own = editor.Debugger->OnCaret](int row, int col) {
                if (!std::exchange(failed, true))
                    throw std::bad_alloc();
                own(row, col);
            };
        }
        Click(editor.RunButton);
        QVERIFY(Reported());
        QVERIFY(failed);
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        QVERIFY(!editor.Debugger->Running());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Editor"));
        QCOMPARE(editor.Debugger->ActiveLine, 0);

        if (where == "breakpoint")
            editor.BreakpointClick();
        editor.RunClick();
        QVERIFY(!editor.Debugger->Running());
        QCOMPARE(editor.windowTitle(), QStringLiteral("Editor"));
        QCOMPARE(m_reports.size(), 1);
    }

    void baseWindowCloseCutShort_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("noMemory");
        QTest::newRow("closed from the menu, no memory") << true << true;
        QTest::newRow("closed by its close box, no memory") << false << true;
        QTest::newRow("closed from the menu, settings not written") << true << false;
        QTest::newRow("closed by its close box, settings not written") << false << false;
    }
    void baseWindowCloseCutShort() {
        QFETCH(bool, fromMenu);
        QFETCH(bool, noMemory);
        const auto bases = MainWindowWithTwoBases();
        TFilmClass* const base = bases.first;
        TFilmClass* const other = bases.second;
        AddStoredFilms(*base, 2);
        base->FilterComboChange();
        const QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("closing.mvk"));
        if (!noMemory) {
            // A base with a file: its close writes the settings there.
            Form().ShowBase(base);
            m_prompts.Files = {fileName};
            Form().SaveAsBaseMenuItemClick();
            QCOMPARE(base->FileName, fileName);
        }
        base->SetModified(true);
        other->SetModified(false);
        Form().ShowBase(base);
        TMyForm* window = Form().BaseWindow(base);
        QVERIFY(window);
        // The failure comes as the base lets go of its films, or as its
        // settings are written.
        bool failed = false;
        const QMetaObject::Connection hook =
            connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this,
                    [&failed, base, noMemory](const TFreedFilms& freed) {
                        if (noMemory && freed.Base() == base && !std::exchange(failed, true))
                            throw std::bad_alloc();
                    });
        const auto unhook = qScopeGuard([hook] {
            disconnect(hook);
            FileLayer::FailAt(0);
        });
        if (!noMemory)
            FileLayer::FailAt(1, EACCES);
        m_prompts.Texts.clear();
        m_prompts.Answers = {TModalResult::No}; // the changes are not saved
        const bool closed = fromMenu ? Form().CloseBaseWindow(base) : window->close();
        QVERIFY(!closed);
        if (noMemory) {
            QVERIFY(failed);
            QCOMPARE(m_reports, QStringList{OutOfMemory});
        } else {
            QVERIFY(m_reports.isEmpty());
            QCOMPARE(m_prompts.Texts.size(), 2);
            QVERIFY2(m_prompts.Texts[1].contains(QStringLiteral("нет прав доступа")),
                     qPrintable(m_prompts.Texts[1]));
        }
        // The base is open in its window, with its films and changes, at its
        // place among the open bases, and shown as before.
        QCOMPARE(Form().BaseWindow(base), window);
        QVERIFY(!window->isHidden());
        QVERIFY(window->Tree()->isEnabled());
        QCOMPARE(base->Films.size(), size_t(2));
        QCOMPARE(base->Tree->NodeCount(), 2);
        QVERIFY(base->GetModified());
        QCOMPARE(Form().OpenBases(), (std::vector<TFilmClass*>{base, other}));
        QCOMPARE(ActiveBase, base);
        QVERIFY(Command("CompareMenuItem")->isEnabled());
        QVERIFY(Command("SaveMenuItem")->isEnabled());

        // The program's own close asks about its changes.
        FileLayer::FailAt(0);
        const QString question = QStringLiteral("Изменения в базе ") + base->FileName +
                                 QStringLiteral(" не записаны! Записать базу?");
        m_prompts.Texts.clear();
        m_prompts.Answers = {TModalResult::No};
        QVERIFY(Form().close());
        QCOMPARE(m_prompts.Texts, QStringList{question});
        QVERIFY(Form().OpenBases().empty());
        QCOMPARE(m_reports.size(), noMemory ? 1 : 0);
    }

    // A failure that leaves the active base gone while another is open: the
    // main window shows that one, as a close does.
    void activeBaseGoneAfterFailure() {
        const auto [other, gone] = MainWindowWithTwoBases();
        QVERIFY(other != gone);
        QVERIFY(Form().CloseBaseWindow(gone));
        // As a command cut short after its base ended, before it showed the
        // other one.
        ActiveBase = nullptr;
        Form().DisableBaseCommands();
        Form().setWindowTitle(QStringLiteral("Kinolent"));
        QMetaObject::invokeMethod(
            this, [] { throw std::bad_alloc(); }, Qt::QueuedConnection);
        QVERIFY(Reported());
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        QCOMPARE(ActiveBase, other);
        QCOMPARE(Form().windowTitle(), QStringLiteral("Kinolent - ") + other->Caption);
        for (const char* name : {"CloseBaseMenu", "SaveAsBaseMenuItem", "CreateFilmButton"})
            QVERIFY2(Command(name)->isEnabled(), name);
    }
};

// The test runs under the program's own application object.
KINO_TEST_MAIN_UNDER(TestCutShort, TGuardedApplication)

#include "tst_cutshort.moc"
