// Commands of the film dialog and a base window cut short by a failure (no
// memory): the user gets the program's message, and nothing the command had
// set stays behind. The dialog's buttons answer and it closes, the script or
// the scan runs again, the base window closes.
#include "base/FilmRelease.h"
#include "base/gui/FilmView.h"
#include "base/gui/MyForm.h"
#include "basefile_kit.h"
#include "ext/script/MyCompiler.h"
#include "guarded_app_kit.h"
#include "script_prompts.h"
#include "stored_films.h"
#include "ui/Unit2.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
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

    void diskScanCutShort() {
        QTemporaryDir disk;
        for (const char* name : {"a.avi", "b.avi"})
            QVERIFY(QFile::copy(QStringLiteral(KINO_TEST_DATA "/media/mpeg4_mp3.avi"),
                                disk.filePath(QString::fromLatin1(name))));
        Dlg().ChooseFolder = [&disk](const QString&) { return disk.path(); };
        const auto& files = m_film->Disks[0]->Files;
        QCOMPARE(files.size(), size_t(1));
        // The failure comes once the first file found is added.
        bool failed = false;
        const QMetaObject::Connection hook =
            connect(Dlg().ScanProgress, &QProgressBar::valueChanged, this, [&failed](int value) {
                if (value == 1 && !std::exchange(failed, true))
                    throw std::bad_alloc();
            });
        Click(Dlg().ScanDiskButton);
        QVERIFY(Reported());
        disconnect(hook);
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        QVERIFY(!Dlg().Scanning());
        QVERIFY(Dlg().ScanProgress->isHidden());
        QVERIFY(Dlg().StopScanButton->isHidden());
        // The file added before the failure is a change of the film.
        QCOMPARE(files.size(), size_t(2));
        QCOMPARE(Dlg().RecordModified, uint8_t(1));

        Dlg().ScanDiskButtonClick();
        QVERIFY(files.size() > size_t(2));
        QVERIFY(!Dlg().Scanning());
        QVERIFY(Dlg().ScanProgress->isHidden());
        QCOMPARE(m_reports.size(), 1);
        ExpectClosingDialog();
    }

    void baseWindowCloseCutShort_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("closed from the menu") << true;
        QTest::newRow("closed by its close box") << false;
    }
    void baseWindowCloseCutShort() {
        QFETCH(bool, fromMenu);
        m_dlg.reset();
        m_form = NewScriptedForm(m_prompts);
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        AddStoredFilms(*base, 2);
        base->FilterComboChange();
        base->SetModified(false);
        TMyForm* window = Form().BaseWindow(base);
        QVERIFY(window);
        // The failure comes as the base lets go of its films.
        bool failed = false;
        const QMetaObject::Connection hook =
            connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this,
                    [&failed, base](const TFreedFilms& freed) {
                        if (freed.Base() == base && !std::exchange(failed, true))
                            throw std::bad_alloc();
                    });
        const bool closed = fromMenu ? Form().CloseBaseWindow(base) : window->close();
        disconnect(hook);
        QVERIFY(failed);
        QVERIFY(!closed);
        QCOMPARE(m_reports, QStringList{OutOfMemory});
        // The base is open in its window, with its films.
        QCOMPARE(Form().BaseWindow(base), window);
        QVERIFY(!window->isHidden());
        QVERIFY(window->Tree()->isEnabled());
        QCOMPARE(base->Films.size(), size_t(2));
        QCOMPARE(base->Tree->NodeCount(), 2);
        if (fromMenu)
            QCOMPARE(Form().OpenBases(), std::vector<TFilmClass*>{base});

        QVERIFY(fromMenu ? Form().CloseBaseWindow(base) : window->close());
        QVERIFY(Form().OpenBases().empty());
        QCOMPARE(m_reports.size(), 1);
    }
};

// The test runs under the program's own application object.
KINO_TEST_MAIN_UNDER(TestCutShort, TGuardedApplication)

#include "tst_cutshort.moc"
