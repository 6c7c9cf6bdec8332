/*
 * Exercises the docking system through Qt Test: the geometric choice of a drop zone, mouse drags
 * of captions and tabs that rebuild the dock tree, closing pages and groups, placement of floating
 * frames on the screen, the binary layout record, and tab sizes. Each test builds its own Area,
 * docks windows through panel->DockWindow, acts on them, and then checks the tree as text via
 * Describe, or a group via GroupOf, along with handler state. RecordBytes assembles the exact
 * bytes a layout record should hold, and TPage gives a window a chosen reaction to being closed.
 * Every data-driven test pairs an x_data slot, whose columns declare the row values, with a slot x
 * that fetches them by the same names.
 */
#include "base/Errors.h"
#include "base/Stream.h"
#include "dock_kit.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/PageControlHost.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QtTest>
#include <memory>

namespace {

// The tree as text: a window by its name, h(...) side by side, v(...) one
// above the other, tabs(...) a tabbed host.
QString Describe(const TDockNode* node) {
    // A null node prints "-", which is what an area with no docked windows shows;
    // destroyedWindowLeaves expects exactly that once its last window is deleted.
    if (!node)
        return "-";
    // A window leaf prints its objectName, so the tests give each window a distinct name and can
    // compare trees as plain strings.
    if (node->kind == TDockNode::Kind::Window)
        return node->window->objectName();
    // Children are printed in the node's own order, so the string also checks the order of splits
    // and tabs.
    QStringList parts;
    for (const auto& child : node->children)
        parts << Describe(child.get());
    // A tabs node wins over sideBySide; otherwise sideBySide picks "h" or "v". For example, a
    // side-by-side split holding A and a vertical split of B and C prints "h(A,v(B,C))".
    const QString kind = node->kind == TDockNode::Kind::Tabs ? "tabs"
                         : node->sideBySide                  ? "h"
                                                             : "v";
    return kind + "(" + parts.join(",") + ")";
}

// The docking area with the steps its tests take.
struct Area : TDockArea {
    // Every window the tests create goes through here, parented to the area's main window. The
    // "Tag" property marks its caption kind; the data rows treat Tags 1 and 2 as gradient captions
    // and 3 and 4 as plain ones.
    QWidget* Window(const QString& name, int tag = 0) {
        QWidget* w = NewDockWindow(main.get(), name);
        w->setProperty("Tag", tag);
        return w;
    }
    // The panel's whole tree as text, "-" when nothing is docked.
    QString Tree() const { return Describe(panel->Tree().Root()); }
    // Tests give points in panel coordinates and drags need screen points. The expected results
    // assume a panel 400 wide and 300 high.
    QPoint Global(int x, int y) const { return panel->mapToGlobal(QPoint(x, y)); }
    // Null when the handler has no frame for the window; DragCaption checks for that before
    // dragging.
    TDockGrabber* Grabber(QWidget* window) const {
        TDockFrame* frame = handler->FrameOf(window);
        return frame ? frame->Grabber() : nullptr;
    }
    // Presses on a handle, moves to a point of the screen and lets go there.
    static void Drag(QWidget* handle, const QPoint& from, const QPoint& toGlobal,
                     bool release = true) {
        // The press is in handle-local coordinates, while the target is converted from screen
        // coordinates. Drops therefore depend only on the panel point, not on where the handle
        // sits.
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        const QPoint to = handle->mapFromGlobal(toGlobal);
        QTest::mouseMove(handle, to);
        // With release false the drag stays open, so previewFollowsThePointer can read Dragging()
        // and PreviewRect() in the middle of a drag.
        if (release)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    }
    void DragCaption(QWidget* window, const QPoint& toGlobal) {
        TDockGrabber* grabber = Grabber(window);
        // QVERIFY returns only from this helper. On failure the test is already marked failed, but
        // the caller's later checks still run.
        QVERIFY(grabber);
        // Presses a few pixels in from the grabber's top-left corner and drops at the given screen
        // point.
        Drag(grabber, QPoint(5, 5), toGlobal);
    }
    void DragTab(QWidget* page, const QPoint& toGlobal) {
        TPageControlHost* host = panel->HostOf(page);
        QVERIFY(host);
        // Scans the host's pages for the one holding this window; its tab index tells where to
        // press.
        int index = -1;
        for (int i = 0; i < host->PageCount(); ++i)
            if (host->PageWindow(i) == page)
                index = i;
        QTabBar* bar = host->TabBar();
        // Pressing at the tab's centre and moving off starts a drag of that page out of its host.
        Drag(bar, bar->tabRect(index).center(), toGlobal);
    }
    // Serialises the current layout into memory, so layoutRecord can compare it byte for byte with
    // a RecordBytes build.
    QByteArray Record() const {
        TMemoryStream stream;
        panel->WriteLayout(stream);
        return stream.Data();
    }
};

// Expected bytes of a layout record.
struct RecordBytes {
    // Each builder step writes into this stream and returns *this, so a row chains calls and ends
    // with .s.Data().
    TMemoryStream s;
    RecordBytes& Int(int32_t v) {
        s.WriteInt32(v);
        return *this;
    }
    RecordBytes& Name(const QByteArray& bytes) {
        // Names are length-prefixed: an int32 byte count, then the bytes themselves. An empty name
        // writes only a zero count.
        s.WriteInt32(int32_t(bytes.size()));
        s.WriteBytes(bytes);
        return *this;
    }
    // A zone entry is an int32 nesting level (0 at the root), one orientation byte, an int32 limit
    // and then a name. In the rows, 0 marks a window, 2 a side-by-side split and 1 a split of one
    // above the other.
    RecordBytes& Zone(int level, int orientation, int limit, const QByteArray& name) {
        s.WriteInt32(level);
        s.WriteByte(uint8_t(orientation));
        s.WriteInt32(limit);
        return Name(name);
    }
};

// A page that closes as it is told: it hides (a pane), goes (a base's
// window, which is freed when its base ends) or refuses (a save cancelled).
class TPage : public QWidget {
public:
    // Only the page a group shows is given the row's kind in groupCloseBoxClosesThePageShown;
    // every other page is built as Hides.
    enum class Kind { Hides, Goes, Refuses };
    // Qt::Window makes the page a top-level window that is still owned by the main window, like
    // the windows Area::Window makes.
    TPage(QWidget* parent, const QString& name, Kind kind)
        : QWidget(parent, Qt::Window), m_kind(kind) {
        setObjectName(name);
        setWindowTitle(name);
        resize(200, 150);
        // With WA_DeleteOnClose an accepted close deletes the page, so the tests' QPointer to it
        // reads null afterwards.
        if (kind == Kind::Goes)
            setAttribute(Qt::WA_DeleteOnClose);
        // Shown before docking, so the page docks visible; hiddenWindowDocksHidden shows that a
        // window never shown docks hidden.
        show();
    }

protected:
    // Hides and Goes accept the close, while Refuses ignores it; close() then returns false and
    // the page stays visible.
    void closeEvent(QCloseEvent* event) override { event->setAccepted(m_kind != Kind::Refuses); }

private:
    Kind m_kind;
};

// The group holding the window as "tabs(A,-B)" (a closed page marked),
// or the window's own name when it is in none.
QString GroupOf(const TDockHandler& handler, const QWidget* window) {
    // The first host whose pages include the window gives the result; its pages are listed in tab
    // order.
    for (TPageControlHost* host : handler.PageControlHosts()) {
        QStringList pages;
        bool holds = false;
        for (int i = 0; i < host->PageCount(); ++i) {
            // Once a page matches, holds stays true, but the loop goes on so that every page name
            // still lands in the list.
            holds = holds || host->PageWindow(i) == window;
            // A tab the page control no longer shows belongs to a closed page; it is marked with
            // "-".
            pages << (host->PageControl()->isTabVisible(i) ? "" : "-") +
                         host->PageWindow(i)->objectName();
        }
        if (holds)
            return "tabs(" + pages.join(",") + ")";
    }
    // Falls back to the bare name when no host holds the window, which is how a dissolved group
    // reads.
    return window->objectName();
}

} // namespace

// Qt Test runs each private slot as one test. A slot whose name ends in _data supplies rows, and
// the slot without the suffix runs once per row.
class TestDocking : public QObject {
    Q_OBJECT
private slots:
    // ---------------------------------------------------------- drop zone
    void dropZone_data() {
        // Each row gives the targets' rects, one flag character per target, the pointer, and two
        // facts about what is dragged. It then states the zone, target index and preview rect that
        // ChooseDropZone should return.
        QTest::addColumn<QList<QRect>>("rects");
        QTest::addColumn<QString>("flags"); // per target: h host, d dragged, o own host
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("draggedIsHost");
        QTest::addColumn<bool>("draggedMayBePage");
        QTest::addColumn<TDockZone>("zone");
        QTest::addColumn<int>("target");
        QTest::addColumn<QRect>("preview");
        // The area's own rect, which dropZone passes as the first argument for every row.
        const QRect whole(0, 0, 400, 300);
        // The two halves leave x 200 to 203 free, where a splitter handle sits; the right half is
        // 196 wide.
        const QRect left(0, 0, 200, 300), right(204, 0, 196, 300);
        // A window 400 x 300: the middle runs from (80, 60) to (319, 239).
        QTest::newRow("outside floats") << QList<QRect>{whole} << "-" << QPoint(450, 10) << false
                                        << true << TDockZone::Float << -1 << QRect();
        // With no targets at all, any point inside fills the area, and the preview is the whole
        // area.
        QTest::newRow("empty area fills") << QList<QRect>{} << "" << QPoint(10, 10) << false << true
                                          << TDockZone::Fill << -1 << whole;
        // The middle is inset by a fifth of each extent, truncated, on every side: 400 gives 80
        // and a width of 240, and 300 gives 60 and a height of 180.
        QTest::newRow("middle makes tabs")
            << QList<QRect>{whole} << "-" << QPoint(200, 150) << false << true << TDockZone::Tab
            << 0 << QRect(80, 60, 240, 180);
        // The middle's top-left corner counts as inside it.
        QTest::newRow("middle's top-left corner")
            << QList<QRect>{whole} << "-" << QPoint(80, 60) << false << true << TDockZone::Tab << 0
            << QRect(80, 60, 240, 180);
        // One pixel left of the middle falls into the left zone, whose preview is the target's
        // left half.
        QTest::newRow("just left of the middle")
            << QList<QRect>{whole} << "-" << QPoint(79, 150) << false << true << TDockZone::Left
            << 0 << QRect(0, 0, 200, 300);
        // The right zone previews the right half, x 200 to 399.
        QTest::newRow("near the right edge")
            << QList<QRect>{whole} << "-" << QPoint(390, 150) << false << true << TDockZone::Right
            << 0 << QRect(200, 0, 200, 300);
        QTest::newRow("near the top") << QList<QRect>{whole} << "-" << QPoint(200, 20) << false
                                      << true << TDockZone::Top << 0 << QRect(0, 0, 400, 150);
        QTest::newRow("near the bottom")
            << QList<QRect>{whole} << "-" << QPoint(200, 290) << false << true << TDockZone::Bottom
            << 0 << QRect(0, 150, 400, 150);
        // The Tag test belongs to existing hosts: two windows make a host
        // whatever their captions.
        QTest::newRow("gradient window onto a window's middle makes tabs")
            << QList<QRect>{whole} << "-" << QPoint(200, 150) << false << false << TDockZone::Tab
            << 0 << QRect(80, 60, 240, 180);
        // Here a Tab is not allowed, so the row expects the side the pointer leans toward: at
        // (200, 160) it is level horizontally and 10 below centre, giving Bottom.
        QTest::newRow("gradient window onto a host's middle docks beside")
            << QList<QRect>{whole} << "h" << QPoint(200, 160) << false << false << TDockZone::Bottom
            << 0 << QRect(0, 150, 400, 150);
        // The middle of the 196-wide right target: 196 / 5 truncates to 39, giving x 243 and a
        // width of 196 - 78 = 118.
        QTest::newRow("second window")
            << QList<QRect>{left, right} << "--" << QPoint(300, 150) << false << true
            << TDockZone::Tab << 1 << QRect(243, 60, 118, 180);
        // The second target's left zone is its own left half, 98 wide from x 204.
        QTest::newRow("second window's left edge")
            << QList<QRect>{left, right} << "--" << QPoint(210, 150) << false << true
            << TDockZone::Left << 1 << QRect(204, 0, 98, 300);
        // x 202 lies in neither target's rect, so nothing is chosen even though the point is
        // inside the area.
        QTest::newRow("over the splitter nothing")
            << QList<QRect>{left, right} << "--" << QPoint(202, 150) << false << true
            << TDockZone::None << -1 << QRect();
        // Flag d marks the dragged window's own target, and hovering over it offers no drop.
        QTest::newRow("over itself nothing")
            << QList<QRect>{left, right} << "d-" << QPoint(100, 150) << false << true
            << TDockZone::None << -1 << QRect();
        // A 200-wide target's middle starts at 40 and is 120 wide.
        QTest::newRow("host onto a host's middle joins it")
            << QList<QRect>{left, right} << "hh" << QPoint(100, 150) << true << true
            << TDockZone::Tab << 0 << QRect(40, 60, 120, 180);
        QTest::newRow("host onto a window's middle docks beside")
            << QList<QRect>{whole} << "-" << QPoint(100, 150) << true << true << TDockZone::Left
            << 0 << QRect(0, 0, 200, 300);
        // Flag o is a host that already holds the dragged page; as with a refused gradient window,
        // the row expects a side zone.
        QTest::newRow("page over its own host docks beside")
            << QList<QRect>{whole} << "o" << QPoint(200, 160) << false << true << TDockZone::Bottom
            << 0 << QRect(0, 150, 400, 150);
        QTest::newRow("window onto a host's middle")
            << QList<QRect>{whole} << "h" << QPoint(200, 150) << false << true << TDockZone::Tab
            << 0 << QRect(80, 60, 240, 180);
    }
    void dropZone() {
        QFETCH(QList<QRect>, rects);
        QFETCH(QString, flags);
        QFETCH(QPoint, pointer);
        QFETCH(bool, draggedIsHost);
        QFETCH(bool, draggedMayBePage);
        QFETCH(TDockZone, zone);
        QFETCH(int, target);
        QFETCH(QRect, preview);
        // Builds one TDropTarget per rect from the flag at the same index: h is a host, o is a
        // host holding the dragged window, d is the dragged window itself, and - is a plain
        // window.
        std::vector<TDropTarget> targets;
        for (int i = 0; i < rects.size(); ++i) {
            TDropTarget t;
            t.rect = rects[i];
            const QChar f = flags[i];
            t.isHost = f == 'h' || f == 'o';
            t.holdsDragged = f == 'o';
            t.isDragged = f == 'd';
            targets.push_back(t);
        }
        // Every row uses the same 400 x 300 area, the same one the rects and points above are
        // measured in.
        const TDropChoice choice = ChooseDropZone(QRect(0, 0, 400, 300), targets, pointer,
                                                  draggedIsHost, draggedMayBePage);
        QCOMPARE(choice.zone, zone);
        QCOMPARE(choice.target, target);
        QCOMPARE(choice.preview, preview);
    }

    // ------------------------------------------------------ drags
    void dropFloatingWindow_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("tagA");
        QTest::addColumn<int>("tagB");
        QTest::addColumn<QString>("tree");
        // Floating B is dropped onto the docked A, which fills the area. An edge zone puts B on
        // that side of A, and the middle makes a host with A first.
        QTest::newRow("left edge") << QPoint(10, 150) << 0 << 0 << "h(B,A)";
        QTest::newRow("right edge") << QPoint(390, 150) << 0 << 0 << "h(A,B)";
        QTest::newRow("top edge") << QPoint(200, 10) << 0 << 0 << "v(B,A)";
        QTest::newRow("bottom edge") << QPoint(200, 290) << 0 << 0 << "v(A,B)";
        QTest::newRow("middle") << QPoint(200, 150) << 0 << 0 << "tabs(A,B)";
        QTest::newRow("middle, plain caption tags") << QPoint(200, 150) << 3 << 4 << "tabs(A,B)";
        // A new host asks for no Tag; only an existing one refuses gradient windows.
        QTest::newRow("middle, dragged gradient window")
            << QPoint(200, 150) << 0 << 2 << "tabs(A,B)";
        QTest::newRow("middle, gradient target") << QPoint(200, 150) << 1 << 0 << "tabs(A,B)";
        // Dropped outside the panel, B stays floating and the tree keeps only A.
        QTest::newRow("outside the area stays floating") << QPoint(450, 150) << 0 << 0 << "A";
    }
    void dropFloatingWindow() {
        QFETCH(QPoint, at);
        QFETCH(int, tagA);
        QFETCH(int, tagB);
        QFETCH(QString, tree);
        Area area;
        QWidget* a = area.Window("A", tagA);
        QWidget* b = area.Window("B", tagB);
        // A fills the area; B floats at a point to the right of the panel, so a drag can bring it
        // in.
        area.panel->DockWindow(a);
        area.handler->FloatWindow(b, area.Global(600, 50));
        QVERIFY(area.handler->IsFloating(b));
        // Counts EndDock signals; each drag must end in exactly one, including the drag that
        // leaves B floating.
        QSignalSpy ends(area.handler, &TDockHandler::EndDock);

        area.DragCaption(b, area.Global(at.x(), at.y()));
        QCOMPARE(area.Tree(), tree);
        // B floats afterwards only in the row whose tree is "A", the drop outside the panel.
        QCOMPARE(area.handler->IsFloating(b), tree == "A");
        QCOMPARE(ends.count(), 1);
        QVERIFY(b->isVisible());
        if (tree.startsWith("tabs")) {
            TPageControlHost* host = area.panel->HostOf(b);
            QVERIFY(host);
            // The first host made takes the plain name; a second host gets a suffix, as
            // hostDroppedOntoHostHandsOverItsPages shows.
            QCOMPARE(host->objectName(), QString("PageControlHost"));
            QCOMPARE(host->PageWindow(0), a);
            QCOMPARE(host->PageWindow(1), b);
            // The host's title follows the page shown, so B, the dropped page, is the one in
            // front.
            QCOMPARE(host->windowTitle(), QString("B"));
        }
    }

    void previewFollowsThePointer() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        QCOMPARE(area.Tree(), QString("h(A,B)"));
        // B over A's left edge: the left half of A.
        Area::Drag(area.Grabber(b), QPoint(5, 5), area.Global(10, 150), false);
        QVERIFY(area.handler->Dragging());
        QCOMPARE(area.handler->PreviewRect(), QRect(area.Global(0, 0), QSize(99, 300)));
        // Over the middle of A (198 wide): A's middle three fifths.
        QTest::mouseMove(area.Grabber(b), area.Grabber(b)->mapFromGlobal(area.Global(100, 150)));
        // 198 / 5 truncates to 39, so the middle starts at x 39 and is 198 - 78 = 120 wide; it
        // runs from y 60 and is 180 high, as in the full-size case.
        QCOMPARE(area.handler->PreviewRect(), QRect(area.Global(39, 60), QSize(120, 180)));
        QTest::mouseRelease(area.Grabber(b), Qt::LeftButton, {},
                            area.Grabber(b)->mapFromGlobal(area.Global(100, 150)));
        // Releasing ends the drag, and the drop over A's middle makes tabs.
        QVERIFY(!area.handler->Dragging());
        QCOMPARE(area.Tree(), QString("tabs(A,B)"));
    }

    void dockedWindowMovesWithinTheArea() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        area.panel->DockWindow(c, b, TDockZone::Bottom);
        QCOMPARE(area.Tree(), QString("h(A,v(B,C))"));
        // C to the top edge of A: B is left alone on the right.
        area.DragCaption(c, area.Global(50, 5));
        QCOMPARE(area.Tree(), QString("h(v(C,A),B)"));
        // Dropped onto itself nothing changes.
        area.DragCaption(c, area.Global(50, 40));
        QCOMPARE(area.Tree(), QString("h(v(C,A),B)"));
        // Floated out and docked back at the far right.
        area.DragCaption(a, area.Global(450, 100));
        QCOMPARE(area.Tree(), QString("h(C,B)"));
        QVERIFY(area.handler->IsFloating(a));
        // Over B's right edge A joins the root's side-by-side split as a third child rather than a
        // nested h(B,A).
        area.DragCaption(a, area.Global(395, 150));
        QCOMPARE(area.Tree(), QString("h(C,B,A)"));
    }

    void tabDraggedOutDissolvesTheHost_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<bool>("floating");
        // A host with two pages dissolves when one leaves; the row checks where the page dragged
        // out ends up.
        QTest::newRow("out of the area") << QPoint(450, 150) << "A" << true;
        // Dropped beside its own host, the page docks to the right of what is left, which is now
        // the plain window A.
        QTest::newRow("beside its own host") << QPoint(395, 150) << "h(A,B)" << false;
    }
    void tabDraggedOutDissolvesTheHost() {
        QFETCH(QPoint, at);
        QFETCH(QString, tree);
        QFETCH(bool, floating);
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("tabs(A,B)"));
        QCOMPARE(area.handler->PageControlHosts().size(), 1);

        area.DragTab(b, area.Global(at.x(), at.y()));
        QCOMPARE(area.Tree(), tree);
        QCOMPARE(area.handler->IsFloating(b), floating);
        // No host remains and A is a plain docked window, but both windows stay visible.
        QVERIFY(area.handler->PageControlHosts().isEmpty());
        QVERIFY(!area.panel->HostOf(a));
        QVERIFY(a->isVisible());
        QVERIFY(b->isVisible());
        // The host is gone for good once events run; its pages live on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.main->findChildren<TPageControlHost*>().size(), 0);
        QVERIFY(area.handler->FrameOf(a)->isVisible());
    }

    void hostWithThreePagesStays() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        area.panel->DockWindow(c, b, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("tabs(A,B,C)"));
        // With three pages the host survives losing one and keeps the other two in order.
        area.DragTab(b, area.Global(450, 100));
        QCOMPARE(area.Tree(), QString("tabs(A,C)"));
        QVERIFY(area.handler->IsFloating(b));
        QCOMPARE(area.panel->HostOf(c)->PageCount(), 2);
        // Back onto the host's middle: the last page.
        area.DragCaption(b, area.Global(200, 150));
        QCOMPARE(area.Tree(), QString("tabs(A,C,B)"));
        QCOMPARE(area.panel->HostOf(b)->PageControl()->currentIndex(), 2);
        area.DragTab(b, area.Global(450, 100));
        QCOMPARE(area.Tree(), QString("tabs(A,C)"));
        // A gradient window cannot join as a page.
        b->setProperty("Tag", 2);
        area.DragCaption(b, area.Global(200, 150));
        QCOMPARE(area.Tree(), QString("v(tabs(A,C),B)"));
    }

    void hiddenPagesFloatWhenTheHostDissolves() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        area.panel->DockWindow(c, a, TDockZone::Tab);
        // The closed page keeps its tab, hidden, at index 2.
        c->hide();
        QCOMPARE(area.panel->HostOf(c)->TabBar()->isTabVisible(2), false);
        // Dragging B out leaves A and the hidden C. The host dissolves, A stays docked alone, and
        // C, being closed, goes floating and stays hidden.
        area.DragTab(b, area.Global(450, 100));
        QCOMPARE(area.Tree(), QString("A"));
        QVERIFY(area.handler->IsFloating(c));
        QVERIFY(c->isHidden());
        c->show();
        // Showing C again shows the floating frame it was given.
        QVERIFY(area.handler->FrameOf(c)->isVisible());
    }

    void hostDroppedOntoHostHandsOverItsPages() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        QWidget* d = area.Window("D");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        area.panel->DockWindow(c, a, TDockZone::Right);
        area.panel->DockWindow(d, c, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("h(tabs(A,B),tabs(C,D))"));
        TPageControlHost* second = area.panel->HostOf(c);
        // The second host's name carries a suffix, so each host has a distinct name.
        QCOMPARE(second->objectName(), QString("PageControlHost_1"));
        // The second host's caption strip to the middle of the first host.
        area.DragCaption(second, area.Global(100, 150));
        QCOMPARE(area.Tree(), QString("tabs(A,B,C,D)"));
        QCOMPARE(area.handler->PageControlHosts().size(), 1);
        QCOMPARE(area.panel->HostOf(d)->PageCount(), 4);
        // The docked windows come out in page order, A through D.
        QCOMPARE(area.panel->DockedWindows(), (QList<QWidget*>{a, b, c, d}));
    }

    void hostIsNotAPageOfAWindow() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* e = area.Window("E");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        area.panel->DockWindow(e, a, TDockZone::Right);
        TPageControlHost* host = area.panel->HostOf(a);
        // The host is dropped over E's middle, but a host cannot become a page of a window. It
        // docks to E's left, where it already is, so the tree is unchanged.
        area.DragCaption(host, area.Global(300, 140));
        QCOMPARE(area.Tree(), QString("h(tabs(A,B),E)"));
        // Over E's right edge the host moves to the right of E.
        area.DragCaption(host, area.Global(390, 150));
        QCOMPARE(area.Tree(), QString("h(E,tabs(A,B))"));
    }

    void closedWindowKeepsItsPlace() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        TDockGrabber* grabber = area.Grabber(b);
        // Clicks the middle of the caption's close box.
        const QPoint close = grabber->CloseRect().center();
        QTest::mouseClick(grabber, Qt::LeftButton, {}, close);
        // B is hidden rather than removed, and its frame hides with it. The tree and the docked
        // list keep B in its place, so showing B later shows its frame there again.
        QVERIFY(b->isHidden());
        QVERIFY(!area.handler->FrameOf(b)->isVisible());
        QCOMPARE(area.Tree(), QString("h(A,B)"));
        QCOMPARE(area.panel->DockedWindows(), (QList<QWidget*>{a, b}));
        b->show();
        QVERIFY(area.handler->FrameOf(b)->isVisible());
    }

    // The close box of a group's caption closes the page shown, as any
    // window's closes that window; the group then shows another page, or
    // dissolves when one page is left. Floating, the window manager's close
    // box of the group's frame does the same. No frame is left empty.
    void groupCloseBoxClosesThePageShown_data() {
        // pages is the group's size, shown is the index of the page in front, and kind is that
        // page's reaction to closing. group and after describe the state afterwards; after names
        // the page then in front.
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("place"); // docked, floating, window manager
        QTest::addColumn<QString>("group"); // of the page shown afterwards
        QTest::addColumn<QString>("after"); // the page shown afterwards
        const int goes = int(TPage::Kind::Goes), hides = int(TPage::Kind::Hides),
                  refuses = int(TPage::Kind::Refuses);
        // Two pages and one goes: the group dissolves and the page left is a plain window.
        QTest::newRow("2 pages, the first goes") << 2 << 0 << goes << "docked"
                                                 << "B"
                                                 << "B";
        QTest::newRow("2 pages, the second goes") << 2 << 1 << goes << "docked"
                                                  << "A"
                                                  << "A";
        QTest::newRow("3 pages, the middle goes") << 3 << 1 << goes << "docked"
                                                  << "tabs(A,C)"
                                                  << "C";
        QTest::newRow("3 pages, the last goes") << 3 << 2 << goes << "docked"
                                                << "tabs(A,B)"
                                                << "B";
        QTest::newRow("4 pages, the first goes") << 4 << 0 << goes << "docked"
                                                 << "tabs(B,C,D)"
                                                 << "B";
        // A page that only hides stays in the group as a hidden tab, and the group shows another
        // page.
        QTest::newRow("2 pages, the first hides") << 2 << 0 << hides << "docked"
                                                  << "tabs(-A,B)"
                                                  << "B";
        QTest::newRow("3 pages, the last hides") << 3 << 2 << hides << "docked"
                                                 << "tabs(A,B,-C)"
                                                 << "B";
        // A refusing page stays; the group stays whole and still shows it.
        QTest::newRow("2 pages, the second refuses") << 2 << 1 << refuses << "docked"
                                                     << "tabs(A,B)"
                                                     << "B";
        QTest::newRow("floating, 2 pages, the first goes") << 2 << 0 << goes << "floating"
                                                           << "B"
                                                           << "B";
        QTest::newRow("floating, 3 pages, the middle goes") << 3 << 1 << goes << "floating"
                                                            << "tabs(A,C)"
                                                            << "C";
        QTest::newRow("floating, 3 pages, the first hides") << 3 << 0 << hides << "floating"
                                                            << "tabs(-A,B,C)"
                                                            << "B";
        // The window manager's close box on the floating group's frame acts like the caption's
        // close box.
        QTest::newRow("window manager, 2 pages, the second goes")
            << 2 << 1 << goes << "window manager"
            << "A"
            << "A";
        QTest::newRow("window manager, 3 pages, the last refuses")
            << 3 << 2 << refuses << "window manager"
            << "tabs(A,B,C)"
            << "C";
    }
    void groupCloseBoxClosesThePageShown() {
        QFETCH(int, pages);
        QFETCH(int, shown);
        QFETCH(int, kind);
        QFETCH(QString, place);
        QFETCH(QString, group);
        QFETCH(QString, after);
        Area area;
        // QPointer turns to null when a Goes page deletes itself, so later checks can tell which
        // pages still exist.
        QList<QPointer<QWidget>> windows;
        for (int i = 0; i < pages; ++i)
            windows << new TPage(area.main.get(), QString(QChar('A' + i)),
                                 i == shown ? TPage::Kind(kind) : TPage::Kind::Hides);
        area.panel->DockWindow(windows[0]);
        for (int i = 1; i < pages; ++i)
            area.panel->DockWindow(windows[i], windows[i - 1], TDockZone::Tab);
        area.handler->ShowPage(windows[shown]);
        TPageControlHost* host = area.panel->HostOf(windows[0]);
        QVERIFY(host);
        if (place != "docked") {
            // For the floating and window-manager rows the whole host floats, outside the panel.
            area.handler->FloatWindow(host, area.Global(450, 10));
            QVERIFY(area.handler->IsFloating(host));
        }
        TDockFrame* frame = area.handler->FrameOf(host);
        if (place == "window manager") {
            QVERIFY(frame->isWindow());
            // close() on the top-level frame reaches it as a window manager's close would.
            frame->close();
        } else {
            QTest::mouseClick(frame->Grabber(), Qt::LeftButton, {},
                              frame->Grabber()->CloseRect().center());
        }
        // Removal of dissolved hosts and deleted pages is deferred, so it is flushed before
        // anything is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Looks for the page that should be in front among the pages still alive; deleted ones
        // read null and are skipped.
        QWidget* afterWindow = nullptr;
        for (QWidget* window : windows)
            if (window && window->objectName() == after)
                afterWindow = window;
        QVERIFY(afterWindow);
        QCOMPARE(GroupOf(*area.handler, afterWindow), group);
        QVERIFY(afterWindow->isVisible());
        // value(0) is null when no host is left, which happens when the group dissolved; the
        // front-page check then does not apply.
        if (TPageControlHost* now = area.handler->PageControlHosts().value(0)) {
            QCOMPARE(now->PageWindow(now->PageControl()->currentIndex()), afterWindow);
            QCOMPARE(now->windowTitle(), after);
        }
        // The shown page is deleted exactly when it was a Goes page; otherwise it is hidden
        // exactly when it was a Hides page.
        QCOMPARE(windows[shown].isNull(), kind == int(TPage::Kind::Goes));
        if (windows[shown])
            QCOMPARE(windows[shown]->isHidden(), kind == int(TPage::Kind::Hides));
        // No dock frame may be left without a visible window in it.
        QCOMPARE(EmptyDockFrames(*area.main), QStringList());
    }

    // The window manager's close box of a floating window closes the
    // window, which may refuse; the frame follows the window.
    void floatingFrameClosesItsWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("hides") << int(TPage::Kind::Hides);
        QTest::newRow("refuses") << int(TPage::Kind::Refuses);
    }
    void floatingFrameClosesItsWindow() {
        QFETCH(int, kind);
        Area area;
        // A floats straight away without ever being docked; its frame is a top-level window.
        auto* a = new TPage(area.main.get(), "A", TPage::Kind(kind));
        area.handler->FloatWindow(a, area.Global(450, 10));
        TDockFrame* frame = area.handler->FrameOf(a);
        QVERIFY(frame->isWindow() && frame->isVisible());
        const bool closes = kind == int(TPage::Kind::Hides);
        // close() returns whether the window accepted: a hiding page closes itself and its frame,
        // and a refusing page keeps both.
        QCOMPARE(frame->close(), closes);
        QCOMPARE(a->isHidden(), closes);
        QCOMPARE(frame->isVisible(), !closes);
        a->show();
        // Showing the window again brings its frame back.
        QVERIFY(frame->isVisible());
    }

    // A group whose pages are all closed takes no room and shows no frame;
    // a page shown again brings it back, showing that page.
    void groupOfClosedPagesShowsNothing_data() {
        QTest::addColumn<bool>("floating");
        QTest::newRow("docked") << false;
        QTest::newRow("floating") << true;
    }
    void groupOfClosedPagesShowsNothing() {
        QFETCH(bool, floating);
        Area area;
        auto* a = new TPage(area.main.get(), "A", TPage::Kind::Hides);
        auto* b = new TPage(area.main.get(), "B", TPage::Kind::Hides);
        QWidget* e = area.Window("E");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        area.panel->DockWindow(e, a, TDockZone::Right);
        TPageControlHost* host = area.panel->HostOf(a);
        if (floating)
            area.handler->FloatWindow(host, area.Global(450, 10));
        TDockFrame* frame = area.handler->FrameOf(host);
        // The first click closes A, the page in front, and the group turns to B; the second click
        // closes B.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(frame->Grabber(), Qt::LeftButton, {},
                              frame->Grabber()->CloseRect().center());
        QVERIFY(a->isHidden() && b->isHidden());
        QVERIFY(!frame->isVisible());
        QCOMPARE(EmptyDockFrames(*area.main), QStringList());
        // Docked, E takes the whole 400 width once the layout settles. QTRY_COMPARE keeps polling
        // until then.
        if (!floating)
            QTRY_COMPARE(area.handler->FrameOf(e)->width(), 400);
        // Showing A brings the frame back with A in front, while B stays a hidden tab.
        a->show();
        QVERIFY(frame->isVisible());
        QCOMPARE(host->PageWindow(host->PageControl()->currentIndex()), a);
        QCOMPARE(GroupOf(*area.handler, a), QString("tabs(A,-B)"));
        QCOMPARE(EmptyDockFrames(*area.main), QStringList());
    }

    // Two windows with gradient captions (the base windows) make a tabbed
    // host when one is dropped onto the other; only an existing host asks
    // for the Tag.
    void gradientWindowsMakeTabs() {
        Area area;
        QWidget* a = area.Window("A", 1);
        QWidget* b = area.Window("B", 2);
        QWidget* c = area.Window("C", 2);
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        // Dragged onto A's middle, the gradient window B forms a new host with the gradient window
        // A.
        area.DragCaption(b, area.Global(100, 150));
        QCOMPARE(area.Tree(), QString("tabs(A,B)"));
        // Docking C as a tab into the existing host is refused while C's Tag is 2, so C docks
        // beside the host instead.
        area.panel->DockWindow(c, a, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("h(tabs(A,B),C)"));
        c->setProperty("Tag", 0);
        // With Tag 0 the same call moves C from beside the host into it as the third page.
        area.panel->DockWindow(c, a, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("tabs(A,B,C)"));
    }

    // The close box shows on the caption of the active window too, where a
    // gradient runs out into the window colour.
    void closeBoxShowsOnEveryCaption_data() {
        QTest::addColumn<int>("tag");
        // One row for each Tag from 1 to 4, named after the Tag.
        for (int tag = 1; tag <= 4; ++tag)
            QTest::newRow(qPrintable(QString("Tag %1").arg(tag))) << tag;
    }
    void closeBoxShowsOnEveryCaption() {
        QFETCH(int, tag);
        Area area;
        QWidget* a = area.Window("A", tag);
        area.panel->DockWindow(a);
        TDockGrabber* grabber = area.Grabber(a);
        QVERIFY(grabber && grabber->isVisible());
        // Renders the caption to an image so the close box's pixels can be read.
        const QImage image = grabber->grab().toImage();
        const QRect box = grabber->CloseRect();
        const QColor cross = grabber->palette().color(QPalette::ButtonText);
        // A pixel inside the box, two pixels above its bottom edge, samples the background the
        // cross is drawn on.
        const QColor around = image.pixelColor(box.center() + QPoint(0, box.height() / 2 - 2));
        const QColor middle = image.pixelColor(box.center());
        // The box's centre must be close in lightness to the button-text colour and far from the
        // background around it, so the cross stands out on every caption.
        QVERIFY2(std::abs(middle.lightness() - cross.lightness()) < 60,
                 qPrintable(middle.name() + " " + cross.name()));
        QVERIFY2(std::abs(middle.lightness() - around.lightness()) > 80,
                 qPrintable(middle.name() + " on " + around.name()));
    }

    // However far off the screen a window is floated, it floats wholly
    // within the free area of the main window's screen; one larger than that
    // area is made smaller. Points are screen parts: -1 is one screen
    // before, 2 one screen past.
    void floatingStaysOnTheScreen_data() {
        // where is a fraction of the screen's free area: 0.5 is its middle, and -1 and 2 lie a
        // whole screen before or past it.
        QTest::addColumn<QPointF>("where");
        QTest::addColumn<QSize>("grow"); // added to the screen's size; empty keeps the window's
        QTest::newRow("inside stays") << QPointF(0.1, 0.1) << QSize();
        QTest::newRow("past the right edge") << QPointF(0.95, 0.2) << QSize();
        QTest::newRow("below the bottom") << QPointF(0.2, 0.98) << QSize();
        QTest::newRow("before the top-left corner") << QPointF(-1, -1) << QSize();
        QTest::newRow("on the next screen") << QPointF(2, 0.5) << QSize();
        // grow is added to the screen's free size; a valid grow means the frame is first made at
        // least as large as the screen.
        QTest::newRow("larger than the screen") << QPointF(0.5, 0.5) << QSize(300, 200);
        QTest::newRow("as large as the screen") << QPointF(0.5, 0.5) << QSize(0, 0);
    }
    void floatingStaysOnTheScreen() {
        QFETCH(QPointF, where);
        QFETCH(QSize, grow);
        Area area;
        // availableGeometry is the screen's free area, without parts the system reserves.
        const QRect screen = area.main->screen()->availableGeometry();
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        // By default the frame keeps the size B had while docked.
        QSize size = area.handler->FrameOf(b)->size();
        if (grow.isValid()) {
            // A floating window the user made that large, floated again.
            area.handler->FloatWindow(b, screen.topLeft());
            TDockFrame* frame = area.handler->FrameOf(b);
            // The decoration is the window manager's border around the frame, the difference
            // between frameGeometry and the client size.
            const QSize decoration = frame->frameGeometry().size() - frame->size();
            frame->resize(screen.size() + grow);
            // Floated again, the frame's client area is expected to shrink to the free area less
            // its border, whatever grow added.
            size = screen.size() - decoration;
        }
        // Converts the screen fraction to a screen point. For example, x 0.95 of a 1000-wide area
        // at x 0 gives 950.
        const QPoint at(screen.x() + int(where.x() * screen.width()),
                        screen.y() + int(where.y() * screen.height()));
        area.handler->FloatWindow(b, at);
        QVERIFY(area.handler->IsFloating(b));
        TDockFrame* frame = area.handler->FrameOf(b);
        QVERIFY(frame->isVisible());
        // Within the screen: what of it lies on the screen is all of it.
        const QRect placed = frame->frameGeometry();
        // If the whole frame, border included, lies in the free area, its intersection with that
        // area is the frame itself.
        QCOMPARE(screen.intersected(placed), placed);
        QCOMPARE(frame->size(), size);
        // When the frame fits at the requested point it stays there unmoved; otherwise only the
        // containment and size checks apply.
        if (screen.contains(QRect(at, size)))
            QCOMPARE(frame->pos(), at);
    }

    // A window that asks for it floats as a plain window (a taskbar entry),
    // the others as tool windows.
    void appWindowsFloatAsWindows() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        // The "DockAppWindow" property picks a plain window, with a taskbar entry, when floating;
        // windows without it float as Qt::Tool.
        b->setProperty("DockAppWindow", true);
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        area.handler->FloatWindow(a, area.Global(450, 10));
        area.handler->FloatWindow(b, area.Global(450, 100));
        QCOMPARE(area.handler->FrameOf(a)->windowType(), Qt::Tool);
        QCOMPARE(area.handler->FrameOf(b)->windowType(), Qt::Window);
    }

    // A base window with a caption of its own drags through that caption.
    void ownCaptionIsTheHandle() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        // "DockOwnCaption" hides the dock caption strip, and MakeDockHandle makes the label act as
        // B's drag handle instead.
        b->setProperty("DockOwnCaption", true);
        auto* caption = new QLabel("B", b);
        caption->setGeometry(0, 0, 150, 20);
        caption->show();
        MakeDockHandle(caption, b);
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        QVERIFY(!area.Grabber(b)->isVisible());
        QVERIFY(area.Grabber(a)->isVisible());
        // Dropped over A's left edge, B moves to A's left.
        Area::Drag(caption, QPoint(5, 5), area.Global(10, 150));
        QCOMPARE(area.Tree(), QString("h(B,A)"));
        // Dropped outside the panel, B floats and A is left alone.
        Area::Drag(caption, QPoint(5, 5), area.Global(450, 100));
        QVERIFY(area.handler->IsFloating(b));
        QCOMPARE(area.Tree(), QString("A"));
    }

    void hiddenWindowDocksHidden() {
        Area area;
        QWidget* a = area.Window("A");
        // The pane is never shown, so it docks hidden.
        auto* pane = new QWidget(area.main.get(), Qt::Window);
        pane->setObjectName("Pane");
        area.panel->DockWindow(a);
        area.panel->DockWindow(pane, a, TDockZone::Bottom);
        QCOMPARE(area.Tree(), QString("v(A,Pane)"));
        QVERIFY(pane->isHidden());
        QVERIFY(!area.handler->FrameOf(pane)->isVisible());
        // The hidden pane takes no room, so A gets the full 300 height once the layout settles.
        QTRY_COMPARE(area.handler->FrameOf(a)->height(), 300);
        pane->show();
        // Showing the pane later shows its frame in the place it was docked.
        QVERIFY(area.handler->FrameOf(pane)->isVisible());
    }

    void userSizesSurviveLaterDocking() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        // At this point the only splitter is the root split between A and B.
        auto* splitter = area.panel->findChild<QSplitter*>();
        QVERIFY(splitter);
        // 100 + 296 fills the 400 width less the 4-pixel handle.
        splitter->setSizes({100, 296});
        area.panel->DockWindow(c, b, TDockZone::Bottom);
        QCOMPARE(area.Tree(), QString("h(A,v(B,C))"));
        QCOMPARE(area.handler->FrameOf(a)->width(), 100);
        QCOMPARE(area.handler->FrameOf(b)->width(), 296);
        // Docking C below B keeps the widths the user set; B and C share 296 in height, 148 each.
        QCOMPARE(area.handler->FrameOf(c)->height(), 148);
    }

    void destroyedWindowLeaves() {
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        QWidget* c = area.Window("C");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Right);
        area.panel->DockWindow(c, a, TDockZone::Tab);
        QCOMPARE(area.Tree(), QString("h(tabs(A,C),B)"));
        // Deleting a docked window removes it from the tree; the split around it collapses to what
        // is left.
        delete b;
        QCOMPARE(area.Tree(), QString("tabs(A,C)"));
        // When only one page is left, the host dissolves and A stands alone.
        delete c;
        QCOMPARE(area.Tree(), QString("A"));
        // Flushes the dissolved host's deferred deletion; A must still be visible after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a->isVisible());
        delete a;
        // With its last window gone the panel's tree is empty.
        QCOMPARE(area.Tree(), QString("-"));
    }

    // A page that goes leaves the page shown on show; ShowPage turns to a
    // page by its window.
    void pageShownStaysWhenAnotherGoes() {
        Area area;
        QList<QWidget*> pages;
        for (const char* name : {"A", "B", "C", "D"})
            pages << area.Window(name);
        area.panel->DockWindow(pages[0]);
        for (int i = 1; i < 4; ++i)
            area.panel->DockWindow(pages[i], pages[i - 1], TDockZone::Tab);
        // ShowPage takes a window, not an index, and brings that window's tab to the front.
        area.handler->ShowPage(pages[2]);
        TPageControlHost* host = area.panel->HostOf(pages[2]);
        QCOMPARE(host->PageWindow(host->PageControl()->currentIndex()), pages[2]);
        QCOMPARE(host->windowTitle(), QString("C"));
        // Deleting the first page shifts every index down by one. C, now at index 1, stays in
        // front and the title stays "C".
        delete pages.takeFirst();
        QCOMPARE(area.Tree(), QString("tabs(B,C,D)"));
        host = area.panel->HostOf(pages[1]);
        QCOMPARE(host->PageWindow(host->PageControl()->currentIndex()), pages[1]);
        QCOMPARE(host->windowTitle(), QString("C"));
    }

    // ------------------------------------------------------ record
    void layoutRecord_data() {
        // shape picks one of the layouts built in layoutRecord, and expected is its record.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray okno = QByteArray("\xCE\xEA\xED\xEE"); // "Окно"
        // Each record opens with the same leading int32, then a count of hidden windows and their
        // names, then the root's extent along its split and a zone for each node in depth-first
        // order. It ends with -1.
        QTest::newRow("one window")
            << 0
            << RecordBytes().Int(0x40000).Int(0).Int(400).Zone(0, 0, 300, "A").Int(-1).s.Data();
        // For a side-by-side root the extent is the width, 400, and the root zone's limit is the
        // height, 300. The first child's limit is its width, 198; the last child's is the split's
        // full 400.
        QTest::newRow("side by side") << 1
                                      << RecordBytes()
                                             .Int(0x40000)
                                             .Int(0)
                                             .Int(400)
                                             .Zone(0, 2, 300, "")
                                             .Zone(1, 0, 198, "A")
                                             .Zone(1, 0, 400, okno)
                                             .Int(-1)
                                             .s.Data();
        // The nested vertical split carries the width, 400, as its limit. Its children carry 148,
        // B's height, and 300, the full height.
        QTest::newRow("nested") << 2
                                << RecordBytes()
                                       .Int(0x40000)
                                       .Int(0)
                                       .Int(400)
                                       .Zone(0, 2, 300, "")
                                       .Zone(1, 0, 198, "A")
                                       .Zone(1, 1, 400, "")
                                       .Zone(2, 0, 148, okno)
                                       .Zone(2, 0, 300, "C")
                                       .Int(-1)
                                       .s.Data();
        // For a root of one above the other the roles swap: the extent is 300, and the root zone's
        // limit is 400. A tabbed host is recorded as one zone under its own name.
        QTest::newRow("one above the other") << 3
                                             << RecordBytes()
                                                    .Int(0x40000)
                                                    .Int(0)
                                                    .Int(300)
                                                    .Zone(0, 1, 400, "")
                                                    .Zone(1, 0, 148, "A")
                                                    .Zone(1, 0, 300, "PageControlHost")
                                                    .Int(-1)
                                                    .s.Data();
        // C is hidden before B, yet the names come in docking order, B then C. Hidden windows keep
        // their zones with limit 0, and A, the only visible child, takes 400.
        QTest::newRow("hidden windows in docking order") << 4
                                                         << RecordBytes()
                                                                .Int(0x40000)
                                                                .Int(2)
                                                                .Name(okno)
                                                                .Name("C")
                                                                .Int(400)
                                                                .Zone(0, 2, 300, "")
                                                                .Zone(1, 0, 400, "A")
                                                                .Zone(1, 1, 400, "")
                                                                .Zone(2, 0, 0, okno)
                                                                .Zone(2, 0, 0, "C")
                                                                .Int(-1)
                                                                .s.Data();
    }
    void layoutRecord() {
        QFETCH(int, shape);
        QFETCH(QByteArray, expected);
        Area area;
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("Окно");
        QWidget* c = area.Window("C");
        QWidget* d = area.Window("D");
        area.panel->DockWindow(a);
        // Shape 0 uses the default case and docks only A.
        switch (shape) {
        case 1:
            area.panel->DockWindow(b, a, TDockZone::Right);
            break;
        case 2:
        case 4:
            area.panel->DockWindow(b, a, TDockZone::Right);
            area.panel->DockWindow(c, b, TDockZone::Bottom);
            break;
        case 3:
            area.panel->DockWindow(c, a, TDockZone::Bottom);
            area.panel->DockWindow(d, c, TDockZone::Tab);
            break;
        }
        if (shape == 4) {
            c->hide();
            b->hide();
        }
        // Lets pending layout events run, so the splitters have their final sizes before they are
        // recorded.
        QCoreApplication::processEvents();
        QCOMPARE(area.Record(), expected);
    }

    void unnamedWindowIsRefused() {
        Area area;
        // A window with an empty objectName cannot be written to a record.
        QWidget* a = area.Window("");
        area.panel->DockWindow(a);
        TMemoryStream stream;
        // WriteLayout throws EWriteError, and the stream stays empty, so the failure comes before
        // anything is written.
        QVERIFY_THROWS_EXCEPTION(EWriteError, area.panel->WriteLayout(stream));
        QCOMPARE(stream.Size(), 0);
    }

    // ------------------------------------------------------ tabs
    void tabSize_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("decoration");
        QTest::addColumn<QSize>("size");
        // The rows give each tab's size for a tab style, with the decoration setting on or off.
        QTest::newRow("main window's settings") << 0 << true << QSize(104, 30);
        QTest::newRow("style 0 plain") << 0 << false << QSize(106, 30);
        QTest::newRow("style 1") << 1 << true << QSize(120, 30);
        QTest::newRow("style 2") << 2 << true << QSize(40, 26);
    }
    void tabSize() {
        QFETCH(int, style);
        QFETCH(bool, decoration);
        QFETCH(QSize, size);
        Area area;
        // The decoration is set before any host exists, so the host is made with it.
        area.handler->SetDecoration(decoration);
        QWidget* a = area.Window("A");
        QWidget* b = area.Window("B");
        area.panel->DockWindow(a);
        area.panel->DockWindow(b, a, TDockZone::Tab);
        // Hosts that exist follow a change of style.
        area.handler->SetTabStyle(style);
        QTabBar* bar = area.panel->HostOf(a)->TabBar();
        QCOMPARE(bar->tabRect(0).size(), size);
        // Both tabs have the same size, whatever their titles.
        QCOMPARE(bar->tabRect(1).size(), size);
    }
};

// Creates the application object and runs every test slot of TestDocking.
QTEST_MAIN(TestDocking)
#include "tst_docking.moc"
