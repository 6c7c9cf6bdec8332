// Steps of commands run with their first, second, third... allocation
// failing in turn: the step gives up with std::bad_alloc and leaves nothing
// behind that crashes or misleads what comes after (the film tree of a new
// base, a plug-in library's load, the docking manager's rebuild of a floating
// window). Steps that make widgets are not swept here: Qt's widget code runs
// no cleanup when an exception passes through it.
#include "alloc_fail_kit.h"
#include "base/FilmClass.h"
#include "dock_kit.h"
#include "ext/PluginTypes.h"
#include "plugin_kit.h"

#include <QAction>
#include <QtTest>
#include <dlfcn.h>
#include <functional>

namespace {

// Runs Step with its n-th allocation failing for n = 1, 2, ... until a run
// makes no failing allocation; After runs after every run the failure
// reached. Returns the number of runs the failure reached.
int SweepAllocations(const std::function<void()>& step, const std::function<void()>& after = {}) {
    for (long n = 1;; ++n) {
        AllocFail::FailAt(n);
        try {
            step();
        } catch (const std::bad_alloc&) {
        }
        const bool fired = AllocFail::HasFired();
        AllocFail::Off();
        if (!fired)
            return int(n - 1);
        if (after)
            after();
        if (QTest::currentTestFailed())
            return -1;
    }
}

// Whether the dynamic linker still holds the library.
bool LibraryLoaded(const QString& path) {
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A main window whose docking area holds the base windows A and B as pages
// of a tab group, with one command the manager shares with floating base
// windows.
struct TDockSetup : TDockArea {
    QWidget* a = nullptr;
    QWidget* b = nullptr;

    TDockSetup() {
        auto* save = new QAction(QStringLiteral("Save"), main.get());
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        handler->SetOwnerActions({save});
        a = Window("A");
        b = Window("B");
        panel->DockWindow(a);
        panel->DockWindow(b, a, TDockZone::Tab);
    }
    QWidget* Window(const char* name) {
        QWidget* w = NewDockWindow(main.get(), QString::fromLatin1(name));
        w->setProperty("DockAppWindow", true);
        return w;
    }
};

} // namespace

class TestStepFailure : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AllocFail::Off(); }

    // A new base's film tree (the model, its selection and their link), and
    // the base that holds it. What the step made goes after it, as the
    // failure's caller lets it go.
    void filmTree() {
        TViewModes modes;
        std::unique_ptr<TFilmTree> tree;
        const int runs = SweepAllocations([&] { tree = std::make_unique<TFilmTree>(&modes); },
                                          [&] { QVERIFY(!tree); });
        QVERIFY(runs > 0);
        QVERIFY(tree);
        tree.reset();
        std::unique_ptr<TFilmClass> base;
        const int bases = SweepAllocations(
            [&] {
                base = std::make_unique<TFilmClass>(QString(), false, QStringLiteral("Новая база"));
            },
            [&] { QVERIFY(!base); });
        QVERIFY(bases > runs);
    }

    // A plug-in library's load: a failed load holds no count, so the last
    // holder still unloads it, and a holder that loaded it keeps it.
    void pluginLibraryLoad() {
        TPluginFolder folder;
        const QString path = folder.Install(QStringLiteral("sample_export"));
        QVERIFY(!LibraryLoaded(path));
        const auto loadOnce = [&path] {
            TPluginLibrary library(path);
            if (library.Load())
                QVERIFY(library.Resolve<kv_get_plugin_info_fn>("Get_Plugin_Info"));
        };
        QVERIFY(SweepAllocations(loadOnce, [&path] { QVERIFY(!LibraryLoaded(path)); }) > 0);
        {
            TPluginLibrary holder(path);
            QVERIFY(holder.Load());
            // Held already, a load may take no memory of the program's own.
            QVERIFY(SweepAllocations(loadOnce, [&path] { QVERIFY(LibraryLoaded(path)); }) >= 0);
            QVERIFY(holder.Resolve<kv_get_plugin_info_fn>("Get_Plugin_Info"));
        }
        QVERIFY(!LibraryLoaded(path));
    }

    // Floating a tab group of base windows, every allocation of the
    // manager's rebuild failing in turn: the rebuild ends on the failure's
    // way out too, so the manager goes on following the windows the user
    // shows and hides.
    void dockRebuildEnds() {
        int failures = 0;
        for (long n = 1;; ++n) {
            TDockSetup setup;
            QWidget* group = setup.panel->HostOf(setup.b);
            QVERIFY(group);
            AllocFail::FailAt(n, "TDockHandler::RebuildFloating");
            try {
                setup.handler->FloatWindow(group, setup.main->mapToGlobal(QPoint(600, 50)));
            } catch (const std::bad_alloc&) {
            }
            const bool fired = AllocFail::HasFired();
            AllocFail::Off();
            QVERIFY2(
                !setup.handler->Rebuilding(),
                qPrintable(QStringLiteral("still rebuilding after allocation %1 failed").arg(n)));
            if (!fired)
                break;
            ++failures;
        }
        QVERIFY(failures > 0);
    }
};

QTEST_MAIN(TestStepFailure)

#include "tst_stepfailure.moc"
