// A command that runs out of memory midway: the failure reaches the event
// loop, and nothing the command had set stays behind. Its dialog closes, the
// main window closes, the command runs again, and films that joined a base
// before the failure are shown in it and make it modified.
#include "alloc_fail_kit.h"
#include "base/FilmClass.h"
#include "base/FilmCompare.h"
#include "base/FilmRelease.h"
#include "base/gui/MyForm.h"
#include "compare_kit.h"
#include "ext/Unit12.h"
#include "ext/Unit14.h"
#include "guarded_app_kit.h"
#include "modal_kit.h"
#include "plugin_kit.h"
#include "script_prompts.h"
#include "settings/BaseCompare.h"
#include "ui/PluginCommands.h"
#include "ui/TransferCommands.h"
#include "ui/Unit11.h"
#include "ui/Unit4.h"
#include "ui/controls/MyPBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>

namespace {

const QString OutOfMemory = QStringLiteral("Команда не выполнена: недостаточно памяти.");

// Runs Act from the event loop once Ready holds; the timer that waits for it
// is returned.
QTimer* WhenReady(std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, act] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
    return timer;
}

// A dialog closed the way the user closes it; one that refuses is noted and
// closed by force, so that the test goes on.
bool CloseByUser(QDialog* dialog) {
    dialog->reject();
    if (!dialog->isVisible())
        return true;
    dialog->done(QDialog::Rejected);
    return false;
}

// Counting stops when the command returns, whichever way it does: what the
// event loop runs after it is none of its allocations.
auto StopCountingOnReturn() {
    return qScopeGuard([] { AllocFail::Off(); });
}

// Every base shows each film it holds exactly once and nothing else (no
// filter is chosen in any; a deleted film is shown when the base shows
// them), and counts as shown the rows it has.
bool Consistent(const std::vector<TFilmClass*>& bases, QString& why) {
    QStringList faults;
    for (const TFilmClass* base : bases) {
        std::map<const TFilmType*, int> shown;
        for (int row = 0; row < base->Tree->NodeCount(); ++row)
            ++shown[base->Tree->FilmAt(row)];
        for (const auto& film : base->Films) {
            if (film->Status != FilmStatusNormal && !base->ShowDeleted)
                continue;
            const auto it = shown.find(film.get());
            const int times = it == shown.end() ? 0 : it->second;
            if (times != 1)
                faults << QStringLiteral("%1: %2 shown %3 times")
                              .arg(base->Caption, film->TranslatedTitles.Get(0))
                              .arg(times);
            if (it != shown.end())
                shown.erase(it);
        }
        if (!shown.empty())
            faults << QStringLiteral("%1: %2 row(s) of films it does not hold")
                          .arg(base->Caption)
                          .arg(shown.size());
        if (base->Tree->ShownCount != base->Tree->NodeCount())
            faults << QStringLiteral("%1: counted %2 shown, %3 rows")
                          .arg(base->Caption)
                          .arg(base->Tree->ShownCount)
                          .arg(base->Tree->NodeCount());
    }
    why = faults.join(QStringLiteral("; "));
    return faults.isEmpty();
}

QStringList ReadLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCommandFailure : public TScriptedWindowTest {
    Q_OBJECT

    QStringList m_reports;
    // The step the failing allocation is counted in ("Class::Function"), or
    // empty for the whole command.
    QByteArray m_step;
    // The last run left counting on after its command returned.
    bool m_countedOn = false;
    std::unique_ptr<TPluginFolder> m_folder;

    TPluginCommands& Plugins() { return *Form().findChild<TPluginCommands*>(); }
    TTransferCommands& Transfer() { return Form().TransferCommands(); }

    // A new base of these titles, all selected and active.
    TFilmClass* NewBase(const QString& caption, int count, const QString& prefix) {
        Form().CreateBaseMenuItemClick();
        TFilmClass* base = ActiveBase;
        base->Caption = caption;
        for (int i = 0; i < count; ++i) {
            base->Films.push_back(NewFilm());
            TFilmType& film = *base->Films.back();
            film.FilmId = ++base->LastFilmId;
            film.TranslatedTitles.Add(prefix + QString::number(i));
        }
        base->FilterComboChange();
        base->Tree->SelectRange(0, base->Tree->NodeCount() - 1);
        base->SetModified(false);
        Form().BaseActivated(base);
        return base;
    }

    // The command, started from the event loop as a menu does, with the
    // failAt-th allocation after its button press failing (0: none), counted
    // within m_step when one is named. True
    // when its dialog, if any, closed as the user closes it.
    bool Run(const QString& command, long failAt) {
        bool closed = true;
        // Waits no longer than the run: it refers to the run's state.
        QPointer<QTimer> closer;
        const auto stopCloser = qScopeGuard([&closer] { delete closer; });
        const auto afterFailure = [this, &closer](QDialog* dialog, bool& closed) {
            // The failure was told; the dialog is still open.
            closer = WhenReady([this] { return Told(); },
                               [dialog, &closed] { closed = CloseByUser(dialog); });
        };
        bool done = false;
        // The command's dialog gets its file and its button pressed as a user
        // does; after the failure it is closed as a user does.
        const auto inDialog = [&](auto dialogType, const char* action, auto fileEdit,
                                  const char* fileName, auto press) {
            using TDialog = typename decltype(dialogType)::type;
            WhenModal<TDialog>([&, fileEdit, fileName, press](TDialog* dialog) {
                (dialog->*fileEdit)()->setText(m_folder->Path(QString::fromLatin1(fileName)));
                if (failAt > 0)
                    afterFailure(dialog, closed);
                {
                    const auto stop = StopCountingOnReturn();
                    Arm(failAt);
                    (dialog->*press)(); // as the button press does
                }
                if (dialog->isVisible())
                    closed = CloseByUser(dialog);
            });
            QMetaObject::invokeMethod(Command(action), &QAction::trigger, Qt::QueuedConnection);
        };
        if (command == "export") {
            inDialog(std::type_identity<TExportPluginsForm>{}, "ExportMenuItem",
                     &TExportPluginsForm::FileNameEdit, "export.txt",
                     &TExportPluginsForm::Button1Click);
        } else if (command == "import") {
            inDialog(std::type_identity<TImportPluginsForm>{}, "ImportButton",
                     &TImportPluginsForm::Edit1, "films.txt",
                     &TImportPluginsForm::ImportButtonClick);
        } else if (command == "compare") {
            Transfer().ExecCompare = [this, failAt](TBaseCompareForm& dialog) {
                const bool accepted = PickAndCompare(dialog, 0, 1);
                Arm(failAt);
                return accepted;
            };
            StartCommand("CompareButton");
        } else if (command == "new partner") {
            Transfer().ExecSelectSend = [this, failAt](TSelectSendForm& dialog) {
                dialog.FormActivate();
                dialog.ComboBox1()->setCurrentIndex(0); // a new base
                dialog.ComboBox1Change();
                Arm(failAt);
                return true;
            };
            StartCommand("DiskSwapMenuItem");
        } else {
            QMetaObject::invokeMethod(
                qApp,
                [this, failAt] {
                    QVERIFY(Command("SendFilmButton")->isEnabled());
                    const auto stop = StopCountingOnReturn();
                    Arm(failAt);
                    Form().SendFilmButton1Click(); // as the button press does
                },
                Qt::QueuedConnection);
        }
        // Queued after the start: set once the command and its dialog are
        // over, or on the next turn after a failure.
        QMetaObject::invokeMethod(
            qApp, [&] { done = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return done && (failAt == 0 || Told()); }))
            return false;
        // The count was switched off when the command returned, also on a
        // failure's way out: a failure that fired only ends the countdown,
        // the switch leaves nothing armed.
        m_countedOn = AllocFail::Countdown > 0 || AllocFail::ArmedDepth != -1;
        AllocFail::Off();
        QTest::qWait(20);
        if (failAt == 0) {
            qInfo("%s: %ld allocations of the program's own", qPrintable(command),
                  AllocFail::Counted());
            // Where each was asked for, for a sweep (see the table).
            if (qEnvironmentVariableIsSet("KINO_FAILURE_SWEEP"))
                for (long n = 0; n < std::min<long>(AllocFail::Counted(), 8192); ++n) {
                    const char* name = AllocFail::FunctionAt(AllocFail::Callers[n]);
                    qInfo("allocation %ld: %s", n + 1, *name ? name : "?");
                }
        }
        return closed;
    }

    // The failure was told: as the command's failure, or as the message of
    // the step that met it and went on: a base that could not be made, or,
    // where a film's description could not be read for a copy, the
    // comparison's warning that those films were copied without it.
    bool Told() const { return !m_reports.isEmpty() || !StepWarnings().isEmpty(); }
    QStringList StepWarnings() const {
        QStringList told = m_prompts.Texts.filter(CopyFailuresText({}).trimmed());
        told += m_prompts.Texts.filter(QStringLiteral("Недостаточно памяти для чтения базы"));
        return told;
    }

    // The command of the action, started from the event loop as a menu
    // does; its dialog (replaced by the test) arms the failure.
    void StartCommand(const char* action) {
        QMetaObject::invokeMethod(
            qApp,
            [this, action] {
                const auto stop = StopCountingOnReturn();
                Command(action)->trigger();
            },
            Qt::QueuedConnection);
    }

    // The failAt-th allocation from now (in the step) fails; with 0 none
    // does, and they are counted.
    void Arm(long failAt) {
        if (failAt > 0)
            AllocFail::FailAt(failAt, m_step.constData());
        else
            AllocFail::FailAt(std::numeric_limits<long>::max());
    }

private slots:
    void initTestCase() {
        QVERIFY(UseOwnHome());
        QVERIFY(dynamic_cast<TGuardedApplication*>(QCoreApplication::instance()));
    }
    void init() {
        m_form = NewScriptedForm(m_prompts);
        // The window set its program folder; the plug-ins are in this one.
        m_folder = std::make_unique<TPluginFolder>();
        m_folder->Install(QStringLiteral("sample_export"));
        m_folder->Install(QStringLiteral("sample_import"), QStringLiteral("plugins/import"));
        m_reports.clear();
        GuardedApp().Report = [this](const QString& text) { m_reports << text; };
    }
    void cleanup() {
        AllocFail::Off();
        GuardedApp().Report = nullptr;
        if (m_form)
            DropForm();
        m_folder.reset();
    }

    void consistencyCheck_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("sound") << QString() << QString();
        QTest::newRow("a film twice, another missing")
            << "twice"
            << "C: C1 shown 2 times; C: C2 shown 0 times";
        QTest::newRow("a row of a film not held")
            << "stranger"
            << "C: C2 shown 0 times; C: 1 row(s) of films it does not hold";
        QTest::newRow("shown count off") << "count"
                                         << "C: counted 4 shown, 3 rows";
    }
    // The check the failure test makes of every base finds a list whose row
    // count is right but whose films are not the base's.
    void consistencyCheck() {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        TFilmClass* base = NewBase(QStringLiteral("C"), 3, QStringLiteral("C"));
        std::vector<TFilmType*> rows;
        for (const auto& film : base->Films)
            rows.push_back(film.get());
        const auto stranger = NewFilm();
        if (fault == "twice")
            rows[2] = rows[1];
        else if (fault == "stranger")
            rows[2] = stranger.get();
        else if (fault == "count")
            ++base->Tree->ShownCount;
        base->Tree->Model().SetFilms(rows);
        const int shown = base->Tree->NodeCount();
        QString why;
        const bool consistent = Consistent({base}, why);
        // The list shows the base's films again before the checks can fail.
        base->Tree->Model().RemoveFilm(stranger.get());
        base->FilterComboChange();
        QCOMPARE(shown, int(base->Films.size())); // all that a count compares
        QCOMPARE(why, told);
        QCOMPARE(consistent, told.isEmpty());
    }

    void failureLeavesNothingStuck_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<int>("failAt");
        // A sweep by hand, to find faults: KINO_FAILURE_SWEEP="import:1-400"
        // gives a row for each of those allocations instead of the table
        // (the successful run prints how many a command makes and where).
        const QStringList sweep = qEnvironmentVariable("KINO_FAILURE_SWEEP")
                                      .split(QRegularExpression(QStringLiteral("[:-]")));
        if (sweep.size() == 3) {
            for (int n = sweep[1].toInt(); n > 0 && n <= sweep[2].toInt(); ++n)
                QTest::addRow("%s, allocation %d", qPrintable(sweep[0]), n)
                    << sweep[0] << QByteArray() << n;
            return;
        }
        // The points: the n-th allocation within a step of the command (or
        // of the whole command), one for each step a failure once left
        // unsound and for the steps between them.
        struct TPoint {
            const char* Command;
            const char* Step;
            int Allocation;
        };
        static const TPoint points[] = {
            {"export", "TFilmTree::SelectedRows", 1},
            {"export", "TPluginDialog::TRunScope::TRunScope", 1},
            {"export", "RunExport", 1},
            {"import", "TPluginDialog::TRunScope::TRunScope", 1},
            {"import", "TPluginLibrary::Load", 1},
            {"import", "NewFilm", 1},
            {"import", "CopyImportedFilm", 1},
            {"import", "CopyImportedFilm", 20},
            {"import", "TFinder::ParseQuery", 1},
            {"import", "TFilmClass::ShowJoinedFilms", 1},
            {"import", "TFilmClass::ShowJoinedFilms", 5},
            {"import", "TFilmTreeModel::AddFilms", 1},
            {"import", "TFilmTreeModel::AddFilms", 3},
            {"import", "TFilmTreeModel::AddFilms", 6},
            {"import", "TFilmTreeModel::SetSortColumn", 1},
            {"import", "TFilmTreeModel::SortRowsByKey", 1},
            {"compare", "TForm1::RunComparison", 1},
            {"compare", "TForm1::CreateBase", 1},
            {"compare", "TFilmTree::TFilmTree", 1},
            {"compare", "TFilmTree::TFilmTree", 2},
            {"compare", "TForm1::AddBase", 1},
            {"compare", "TMyForm::TMyForm", 1},
            {"compare", "TMyForm::TMyForm", 6},
            {"compare", "TFilmView::TFilmView", 1},
            {"compare", "TDockFrame::TDockFrame", 1},
            {"compare", "TDockHandler::ShowPages", 1},
            {"compare", "TMyForm::FormEndDock", 1},
            {"compare", "CopyFilmsAsNew", 1},
            {"compare", "AppendNewFilms", 1},
            {"compare", "TFilmClass::ApplyFilter", 1},
            {"compare", "BaseCommandStates", 1},
            {"transfer", "TFilmTree::SelectedRows", 1},
            {"transfer", "TFilmClass::CopyFilmsFrom", 1},
            {"transfer", "CopyFilmsAsNew", 1},
            {"transfer", "TFilmClass::ApplyFilter", 1},
            {"transfer", "TFinder::ParseQuery", 1},
            {"transfer", "TFilmClass::ShowJoinedFilms", 1},
            {"transfer", "TFilmTreeModel::AddFilms", 1},
            {"transfer", "TFilmTreeModel::SortRowsByKey", 1},
            {"new partner", "TForm1::CreateBase", 1},
            {"new partner", "TMyForm::TMyForm", 1},
            {"new partner", "TMyForm::TMyForm", 6},
            {"new partner", "TFilmView::TFilmView", 2},
            {"new partner", "TDockHandler::EnsureFrame", 1},
            {"new partner", "TDockHandler::ShowPages", 2},
            {"new partner", "TMyForm::FormEndDock", 1},
            {"new partner", "BaseCommandStates", 1},
            {"new partner", "BaseCommandStates", 3},
            {"new partner", "TForm1::ApplyTransferControls", 1},
            {"new partner", "TForm1::ApplyShortcuts", 1},
            {"new partner", "TForm1::ShowBase", 1},
        };
        for (const TPoint& point : points)
            QTest::addRow("%s: %s, allocation %d", point.Command, point.Step, point.Allocation)
                << QString::fromLatin1(point.Command) << QByteArray(point.Step) << point.Allocation;
    }
    void failureLeavesNothingStuck() {
        QFETCH(QString, command);
        QFETCH(QByteArray, step);
        QFETCH(int, failAt);

        // Films to import: more than one run of the progress.
        {
            QFile file(m_folder->Path(QStringLiteral("films.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int i = 0; i < 32; ++i)
                file.write(QStringLiteral("FILM 1990|Imported %1||||\n").arg(i).toUtf8());
        }
        TFilmClass* a = NewBase(QStringLiteral("A"), 20, QStringLiteral("A"));
        TFilmClass* b = NewBase(QStringLiteral("B"), 20, QStringLiteral("B"));
        TFilmClass* partner = nullptr;
        if (command == "transfer") {
            Transfer().ExecSelectSend = [](TSelectSendForm& dialog) {
                dialog.FormActivate();
                dialog.ComboBox1()->setCurrentIndex(0); // a new base
                dialog.ComboBox1Change();
                return true;
            };
            Form().ShowBase(a);
            Form().DiskSwapMenuItemClick();
            partner = a->SendTo;
            QVERIFY(partner);
            Form().ShowBase(a);
            a->Tree->SelectRange(0, a->Tree->NodeCount() - 1);
        } else {
            Form().ShowBase(a);
        }
        const size_t basesBefore = Form().OpenBases().size();
        QTest::qWait(20);

        // The failing run.
        m_step = step;
        const bool closed = Run(command, failAt);
        m_step.clear();
        QVERIFY2(AllocFail::HasFired(), "the command ended before the failing allocation");
        QVERIFY2(!m_countedOn, "counting was still on after the failing command returned");
        if (m_reports.isEmpty())
            QCOMPARE(StepWarnings().size(), 1);
        else
            QCOMPARE(m_reports, QStringList{OutOfMemory});
        QVERIFY2(closed, "the dialog refused to close");
        QVERIFY(!Transfer().Comparing);
        QVERIFY(MayFreeFilms());
        QVERIFY(Form().PBar()->isHidden());
        for (TFilmClass* base : {a, b})
            QVERIFY(Form().BaseWindow(base)->isEnabled());
        QVERIFY(!b->GetModified());
        for (const char* name :
             {"CloseBaseMenu", "ExportMenuItem", "ImportButton", "CreateBaseMenuItem"})
            QVERIFY2(Command(name)->isEnabled(), name);
        // Comparing takes exactly two open bases.
        QCOMPARE(Command("CompareButton")->isEnabled(), Form().OpenBases().size() == 2);
        // A sender sends to a base that is open, or to none.
        if (a->SendTo) {
            const std::vector<TFilmClass*>& open = Form().OpenBases();
            QVERIFY(std::find(open.begin(), open.end(), a->SendTo) != open.end());
        }
        QString why;
        QVERIFY2(Consistent(Form().OpenBases(), why), qPrintable(why));
        if (command == "import" && a->Films.size() > 20)
            QVERIFY(a->GetModified());
        if (partner && !partner->Films.empty())
            QVERIFY(partner->GetModified());
        for (TFilmClass* base : Form().OpenBases())
            if (base != a && base != b && base != partner && !base->Films.empty())
                QVERIFY2(base->GetModified(), qPrintable(base->Caption));

        // The command runs again and does its work. Result bases of a
        // comparison cut short are closed first, as a user would, since
        // comparing takes exactly two open bases.
        if (command == "compare") {
            for (TFilmClass* base : std::vector<TFilmClass*>(Form().OpenBases()))
                if (base != a && base != b) {
                    base->SetModified(false);
                    Form().ShowBase(base);
                    Form().CloseBaseMenuClick();
                }
            QCOMPARE(Form().OpenBases().size(), size_t(2));
        }
        if (command == "new partner" && a->SendTo) {
            Form().ShowBase(a);
            Form().DisableSwapButtonClick();
            QVERIFY(!a->SendTo);
        }
        m_reports.clear();
        Form().ShowBase(a);
        a->Tree->SelectRange(0, a->Tree->NodeCount() - 1);
        const size_t films = a->Films.size();
        const size_t partnerFilms = partner ? partner->Films.size() : 0;
        const size_t bases = Form().OpenBases().size();
        QVERIFY2(Run(command, 0), "the dialog did not close after its work");
        QVERIFY2(!m_countedOn, "allocations were counted after the command returned");
        QCOMPARE(m_reports, QStringList());
        if (command == "export") {
            const QStringList lines = ReadLines(m_folder->Path(QStringLiteral("export.txt")));
            QCOMPARE(lines.value(0), QStringLiteral("OPEN %1").arg(films));
            QCOMPARE(lines.filter(QStringLiteral("DATA ")).size(), int(films));
            QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("CLOSE"));
        } else if (command == "import") {
            QCOMPARE(a->Films.size(), films + 32);
            QVERIFY(a->GetModified());
        } else if (command == "compare") {
            QCOMPARE(Form().OpenBases().size(), bases + 2);
        } else if (command == "new partner") {
            QVERIFY(a->SendTo);
            QCOMPARE(Form().OpenBases().back(), a->SendTo);
        } else {
            QCOMPARE(partner->Films.size(), partnerFilms + films);
        }
        QVERIFY2(Consistent(Form().OpenBases(), why), qPrintable(why));
        QVERIFY(Form().OpenBases().size() >= basesBefore);

        // The main window closes (unsaved bases are let go without a question).
        for (TFilmClass* base : Form().OpenBases()) {
            base->SetModified(false);
            base->FileName.clear();
        }
        QVERIFY2(Form().close(), "the main window refused to close");
        QVERIFY(Form().OpenBases().empty());
    }
};

// The test runs under the program's own application object, which catches
// what reaches the event loop; each event it dispatches is marked, so that a
// failure armed in a command never lands in an event handled meanwhile.
class TMarkingApplication : public TGuardedApplication {
public:
    using TGuardedApplication::TGuardedApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const AllocFail::TDispatch dispatch;
        return TGuardedApplication::notify(receiver, event);
    }
};

KINO_TEST_MAIN_UNDER(TestCommandFailure, TMarkingApplication)

#include "tst_commandfailure.moc"
