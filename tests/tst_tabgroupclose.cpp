// Bases docked as tabs of one group, closed through the close box of the
// group's caption: the base shown asks its usual question and closes, the
// other bases stay shown with their commands, and no frame is left empty;
// also for a group made by dragging, a floating group, and the window
// manager's close box of a floating group.
#include "base/FilmClass.h"
#include "base/gui/MyForm.h"
#include "basefile_kit.h"
#include "dock_kit.h"
#include "script_prompts.h"
#include "ui/Unit1.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/PageControlHost.h"

#include <QPointer>
#include <QTest>

namespace {

QString Question(const QString& fileName) {
    return QStringLiteral("Изменения в базе ") + fileName +
           QStringLiteral(" не записаны! Записать базу?");
}

int StoredFilms(const QString& fileName) {
    TFilmClass base(fileName, true, fileName);
    return int(base.Films.size());
}

// Presses on a handle, moves to a point of the screen and lets go there.
void Drag(QWidget* handle, const QPoint& toGlobal) {
    const QPoint from(5, 5);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    const QPoint to = handle->mapFromGlobal(toGlobal);
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
}

QPoint MiddleOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

class TestTabGroupClose : public TScriptedWindowTest {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    TDockHandler& Docking() { return *TDockHandler::Instance(); }
    TDockFrame* FrameOf(QWidget* window) { return Docking().FrameOf(window); }
    TMyForm* Window(TFilmClass* base) { return Form().BaseWindow(base); }

    // The group's close box, clicked.
    void ClickCloseBox(TPageControlHost* host) {
        TDockGrabber* grabber = FrameOf(host)->Grabber();
        QVERIFY(grabber->isVisible());
        QTest::mouseClick(grabber, Qt::LeftButton, {}, grabber->CloseRect().center());
    }

    // What the user would see wrong: a frame showing nothing (a closed or
    // gone window, a group whose shown page is), or a base window shown
    // for a base that is closed.
    QStringList EmptyFrames() {
        QStringList out = EmptyDockFrames(Form());
        const auto open = Form().OpenBases();
        for (const TMyForm* window : Form().findChildren<TMyForm*>())
            if (window->isVisible() &&
                std::find(open.begin(), open.end(), window->Base()) == open.end())
                out << QStringLiteral("window of a closed base ") + window->windowTitle();
        return out;
    }

    // Each base is shown: the active one's window, the others' tabs.
    QStringList HiddenBases() {
        QStringList out;
        for (TFilmClass* base : Form().OpenBases()) {
            TMyForm* window = Window(base);
            TPageControlHost* host = nullptr;
            for (TPageControlHost* h : Docking().PageControlHosts())
                for (int i = 0; i < h->PageCount(); ++i)
                    if (h->PageWindow(i) == window && h->PageControl()->isTabVisible(i) &&
                        h->isVisible())
                        host = h;
            const bool shown =
                base == ActiveBase ? window->isVisible() : (window->isVisible() || host);
            if (!shown)
                out << base->Caption;
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(UseOwnHome()); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = NewScriptedForm(m_prompts);
        Form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form()));
    }

    void cleanup() {
        QVERIFY(m_prompts.Answers.empty());
        QVERIFY(m_prompts.Files.empty());
        DropForm();
    }

    void closeBoxClosesTheBaseShown_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        // none; yes (saved), no (not saved), cancel (an unnamed base whose
        // save dialog is cancelled)
        QTest::addColumn<QString>("change");
        // opened (tabbed as opened), dragged (a group made by dropping a base
        // onto another's middle), floating (the group dragged out of the
        // area), window manager (the floating group's frame closed)
        QTest::addColumn<QString>("group");
        for (int count = 2; count <= 4; ++count)
            for (int shown = 0; shown < count; ++shown)
                QTest::addRow("%d bases, tab %d", count, shown) << count << shown << "none"
                                                                << "opened";
        QTest::newRow("changed, saved") << 3 << 1 << "yes"
                                        << "opened";
        QTest::newRow("changed, not saved") << 2 << 0 << "no"
                                            << "opened";
        QTest::newRow("unnamed, save cancelled") << 3 << 2 << "cancel"
                                                 << "opened";
        QTest::newRow("unnamed, saved under a name") << 2 << 1 << "name"
                                                     << "opened";
        QTest::newRow("dragged, 2 bases") << 2 << 1 << "none"
                                          << "dragged";
        QTest::newRow("dragged, 3 bases, first") << 3 << 0 << "none"
                                                 << "dragged";
        QTest::newRow("dragged, 4 bases, changed, not saved") << 4 << 3 << "no"
                                                              << "dragged";
        QTest::newRow("floating, 2 bases") << 2 << 0 << "none"
                                           << "floating";
        QTest::newRow("floating, 3 bases, changed, saved") << 3 << 1 << "yes"
                                                           << "floating";
        QTest::newRow("floating, unnamed, save cancelled") << 2 << 1 << "cancel"
                                                           << "floating";
        QTest::newRow("window manager, 2 bases") << 2 << 1 << "none"
                                                 << "window manager";
        QTest::newRow("window manager, 3 bases, changed, not saved") << 3 << 2 << "no"
                                                                     << "window manager";
    }
    void closeBoxClosesTheBaseShown() {
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, change);
        QFETCH(QString, group);
        const bool unnamed = change == "cancel" || change == "name";

        // The bases, tabbed as they open; the one to close is new when it
        // has no name.
        QList<TFilmClass*> bases;
        for (int i = 0; i < count; ++i) {
            if (unnamed && i == shown) {
                Form().CreateBaseMenuItemClick();
                bases << ActiveBase;
                continue;
            }
            const QString file = m_dir->filePath(QStringLiteral("%1.mvk").arg(QChar('a' + i)));
            bases << Form().OpenBase(StoredBase(file, i + 1));
            QVERIFY(bases.back());
            if (group == "dragged" && i == 1) {
                // Out of the group, beside the first base, then dropped onto
                // its middle: a group made by dragging.
                Form().DockArea()->DockWindow(Window(bases[1]), Window(bases[0]), TDockZone::Right);
                QVERIFY(!Form().DockArea()->HostOf(Window(bases[0])));
                Drag(FrameOf(Window(bases[1]))->Grabber(), MiddleOf(FrameOf(Window(bases[0]))));
            }
        }
        TPageControlHost* host = Form().DockArea()->HostOf(Window(bases[0]));
        QVERIFY(host);
        QCOMPARE(host->PageCount(), count);
        if (group == "floating" || group == "window manager") {
            Drag(FrameOf(host)->Grabber(), Form().mapToGlobal(QPoint(Form().width() + 40, 20)));
            QVERIFY(Docking().IsFloating(host));
        }
        TFilmClass* closing = bases[shown];
        Form().ShowBase(closing);
        QCOMPARE(host->PageWindow(host->PageControl()->currentIndex()), Window(closing));
        const int films = int(closing->Films.size());
        if (change != "none") {
            AddFilm(*closing, MakeFilm(QStringLiteral("Новый")));
            closing->SetModified(true);
        }
        const QString saveAs = m_dir->filePath(QStringLiteral("named.mvk"));
        if (change == "yes" || change == "name" || change == "cancel")
            m_prompts.Answers = {TModalResult::Yes};
        else if (change == "no")
            m_prompts.Answers = {TModalResult::No};
        if (change == "name")
            m_prompts.Files = {saveAs};
        else if (change == "cancel")
            m_prompts.Files = {QString()};
        const QString fileName = closing->FileName;
        QPointer<TMyForm> closingWindow = Window(closing);

        if (group == "window manager")
            FrameOf(host)->close();
        else
            ClickCloseBox(host);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(m_prompts.Texts,
                 change == "none" ? QStringList() : QStringList{Question(fileName)});
        QList<TFilmClass*> left = bases;
        if (change != "cancel")
            left.removeAt(shown);
        const std::vector<TFilmClass*> open = Form().OpenBases();
        QCOMPARE(QList<TFilmClass*>(open.begin(), open.end()), left);
        if (change == "cancel") {
            QVERIFY(closingWindow);
            QCOMPARE(ActiveBase, closing);
            QVERIFY(closing->GetModified());
            QCOMPARE(int(closing->Films.size()), films + 1);
        } else {
            QVERIFY(!closingWindow);
            QVERIFY(left.contains(ActiveBase));
        }
        if (change == "yes")
            QCOMPARE(StoredFilms(fileName), films + 1);
        else if (change == "no")
            QCOMPARE(StoredFilms(fileName), films);
        else if (change == "name")
            QCOMPARE(StoredFilms(saveAs), films + 1);

        // The group shows the active base, or is gone with one base left.
        TMyForm* active = Window(ActiveBase);
        TPageControlHost* now = Docking().PageControlHosts().value(0);
        if (left.size() >= 2) {
            QVERIFY(now);
            QCOMPARE(now->PageCount(), int(left.size()));
            QCOMPARE(now->PageWindow(now->PageControl()->currentIndex()), active);
            QCOMPARE(now->windowTitle(), ActiveBase->Caption);
        } else {
            QVERIFY(!now);
        }
        QVERIFY(active->isVisible());
        QCOMPARE(HiddenBases(), QStringList());
        QCOMPARE(EmptyFrames(), QStringList());
        // The commands of a base are there for the bases left.
        for (const char* name : {"CloseBaseMenu", "EditFilmMenuItem", "SaveAsBaseMenuItem",
                                 "CreateFilmButton", "ExportMenuItem"})
            QVERIFY2(Command(name)->isEnabled(), name);
        QCOMPARE(Command("CompareMenuItem")->isEnabled(), left.size() == 2);
        QCOMPARE(Command("SaveMenuItem")->isEnabled(), ActiveBase->GetModified());
    }

    // Closed one after another through the group's close box, the bases
    // all go; the last one leaves no frame and no base command behind.
    void closeBoxClosesEveryBaseInTurn() {
        QList<TFilmClass*> bases;
        for (int i = 0; i < 3; ++i)
            bases << Form().OpenBase(
                StoredBase(m_dir->filePath(QStringLiteral("%1.mvk").arg(i)), 1));
        for (int left = 3; left > 1; --left) {
            TPageControlHost* host = Form().DockArea()->HostOf(Window(ActiveBase));
            QVERIFY(host);
            ClickCloseBox(host);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(int(Form().OpenBases().size()), left - 1);
            QCOMPARE(EmptyFrames(), QStringList());
        }
        // One base left, docked on its own: its own caption's close box.
        QCOMPARE(Form().OpenBases(), std::vector<TFilmClass*>{bases[0]});
        QVERIFY(!Form().DockArea()->HostOf(Window(bases[0])));
        TDockGrabber* grabber = FrameOf(Window(bases[0]))->Grabber();
        QTest::mouseClick(grabber, Qt::LeftButton, {}, grabber->CloseRect().center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Form().OpenBases().empty());
        QCOMPARE(EmptyFrames(), QStringList());
        QVERIFY(!Command("CloseBaseMenu")->isEnabled());
        QVERIFY(m_prompts.Texts.isEmpty());
    }
};

QTEST_MAIN(TestTabGroupClose)
#include "tst_tabgroupclose.moc"
