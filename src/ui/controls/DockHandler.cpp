/*
 * Keeps a map from each managed window to the frame around it and watches those windows through an
 * event filter; docked windows live in the dock panels' trees, floating ones in trees of their own
 * kept in m_floating. Take pulls a window's node out of whichever tree holds it (or makes one for
 * a window not yet managed), and FloatNode with RebuildFloating turns a node into a floating
 * frame. A drag runs StartDrag, then DragMove for each move, then Drop or CancelDrag; both
 * DragMove and Drop decide the outcome through PlanDrop. The m_rebuilding counter, raised by
 * TRebuildHold, makes the event filter ignore the shows and hides the manager causes itself.
 */
#include "ui/controls/DockHandler.h"

#include "ui/controls/DockFrame.h"
#include "ui/controls/DockPanel.h"
#include "ui/controls/PageControlHost.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRubberBand>
#include <QScreen>
#include <algorithm>

namespace {
// A QPointer: once the handler dies with its owner this reads null, and the next DockHandler call
// makes a new one.
QPointer<TDockHandler> s_instance;

// A floating window lies wholly within the free area of the screen the main
// window is on; one larger than that area is made smaller.
void KeepOnScreen(QWidget* frame, const QWidget* owner) {
    // With no owner the primary screen is used; with no screen at all the frame is left where it
    // is.
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager's decoration, known once the window was shown.
    const QSize decoration = frame->frameGeometry().size() - frame->size();
    // Bounded in each dimension separately, leaving room for the decoration: a 2000x1100 frame
    // with a 2x30 decoration on a 1920x1040 area becomes 1918x1010.
    const QSize fitted = frame->size().boundedTo(area.size() - decoration);
    if (fitted != frame->size())
        frame->resize(fitted);
    const QSize outer = frame->size() + decoration;
    const QPoint at = frame->pos();
    // QRect::right() is left+width-1, hence the +1. With area x 0..1919, outer width 1202 and x
    // 1000: min(1000, 718) = 718, then max(0, 718) = 718.
    const int x = std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != at)
        frame->move(x, y);
}

// Whether a window, or a page of the host, floats as an app window.
bool HoldsAppWindow(const TDockNode& node) {
    // Recursive, so a tabbed host counts as soon as any one of its pages is an app window.
    if (node.window && node.window->property("DockAppWindow").toBool())
        return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const auto& child) { return HoldsAppWindow(*child); });
}
} // namespace

// Created only when none exists; a later call with a different owner returns the existing manager
// and ignores the owner.
TDockHandler* DockHandler(QWidget* owner) {
    if (!s_instance)
        s_instance = new TDockHandler(owner); // owned by the owner (or the application)
    return s_instance;
}

// Null before the first DockHandler call and after the manager is destroyed.
TDockHandler* TDockHandler::Instance() {
    return s_instance;
}

// With no owner the application becomes the parent, so Qt still deletes the manager.
TDockHandler::TDockHandler(QWidget* owner)
    : QObject(owner ? static_cast<QObject*>(owner) : qApp), m_owner(owner) {}

TDockHandler::~TDockHandler() {
    // Frames that outlive the manager are told it is gone before it is freed.
    for (auto& [window, frame] : m_frames)
        if (frame)
            frame->DetachHandler();
}

void TDockHandler::SetTabStyle(int style) {
    m_tabStyle = style;
    // Each registered host's tab bar is laid out again so the new style shows at once.
    for (TPageControlHost* host : m_hosts)
        host->TabBar()->Relayout();
}

void TDockHandler::SetOwnerActions(const QList<QAction*>& actions) {
    // Kept as QPointers: an action deleted later becomes null, and RebuildFloating skips nulls.
    m_ownerActions.clear();
    for (QAction* action : actions)
        m_ownerActions.append(action);
}

void TDockHandler::RegisterDockPanel(TDockPanel* panel) {
    // A panel registered twice is kept once; unregistering removes every copy.
    if (!m_panels.contains(panel))
        m_panels.append(panel);
}

void TDockHandler::UnregisterDockPanel(TDockPanel* panel) {
    m_panels.removeAll(panel);
}

void TDockHandler::RegisterPageControlHost(TPageControlHost* host) {
    if (!m_hosts.contains(host))
        m_hosts.append(host);
}

void TDockHandler::UnregisterPageControlHost(TPageControlHost* host) {
    m_hosts.removeAll(host);
}

void TDockHandler::RegisterOtherHost(QWidget* host) {
    if (!m_otherHosts.contains(host))
        m_otherHosts.append(host);
}

void TDockHandler::UnregisterOtherHost(QWidget* host) {
    m_otherHosts.removeAll(host);
}

// ---------------------------------------------------------------- frames

TDockFrame* TDockHandler::FrameOf(const QWidget* window) const {
    const auto it = m_frames.find(window);
    // Null both for a window never managed and for one whose frame has already been deleted.
    return it == m_frames.end() ? nullptr : it->second.data();
}

TDockFrame* TDockHandler::EnsureFrame(QWidget* window) {
    // Calling it again for the same window returns the existing frame.
    if (TDockFrame* frame = FrameOf(window))
        return frame;
    auto* frame = new TDockFrame(window, this); // placed into a view right after
    m_frames[window] = frame;
    // The filter follows the window's shows, hides, title and dynamic properties.
    window->installEventFilter(this);
    // Hosts get no destroyed hook; DissolveHost removes their entry instead.
    if (!qobject_cast<TPageControlHost*>(window))
        connect(window, &QObject::destroyed, this, [this, window] { Forget(window); });
    return frame;
}

void TDockHandler::FrameGone(TDockFrame* frame, QWidget* window) {
    const auto it = m_frames.find(window);
    // The entry is erased only while it still names this frame, so a frame going late cannot
    // remove a newer frame made for the same window.
    if (it != m_frames.end() && it->second == frame)
        m_frames.erase(it);
    // The window is null when the frame was told to forget it.
    if (window) {
        window->removeEventFilter(this);
        disconnect(window, &QObject::destroyed, this, nullptr);
    }
}

// A managed window is being destroyed: its place goes, its frame follows.
void TDockHandler::Forget(QWidget* window) {
    TDockFrame* frame = FrameOf(window);
    // The entry goes before anything else, so nothing looks up this window's frame again while it
    // is torn down.
    m_frames.erase(window);
    if (frame)
        frame->ForgetWindow();
    if (m_dragWindow == window)
        CancelDrag();
    QWidget* dissolved = nullptr;
    QWidget* replacement = nullptr;
    TDockTree* tree = nullptr;
    // The window's node is removed from its panel or floating tree; the tree out-parameter only
    // serves the search.
    if (PanelOf(window) || FindAnywhere(window, &tree))
        Take(window, &dissolved, &replacement);
    if (frame) {
        frame->hide();
        // Deleted later, not at once: this runs from the window's destroyed signal.
        frame->deleteLater();
    }
}

// ---------------------------------------------------------------- finding

TDockNode* TDockHandler::FindAnywhere(const QWidget* window, TDockTree** tree) const {
    // Floating trees only; docked windows are found through PanelOf. *tree is set only on a hit.
    for (const auto& floating : m_floating)
        if (TDockNode* node = floating->tree.Find(window)) {
            *tree = &floating->tree;
            return node;
        }
    return nullptr;
}

TDockPanel* TDockHandler::PanelOf(const QWidget* window) const {
    for (TDockPanel* panel : m_panels)
        if (panel->Tree().Find(window))
            return panel;
    return nullptr;
}

bool TDockHandler::IsFloating(const QWidget* window) const {
    // Only a root counts: a page of a floating host is not itself floating, the host is.
    for (const auto& floating : m_floating)
        if (floating->tree.Root() && floating->tree.Root()->window == window)
            return true;
    return false;
}

void TDockHandler::ShowPage(QWidget* window) {
    TDockTree* tree = nullptr;
    TDockPanel* panel = PanelOf(window);
    TDockNode* node = panel ? panel->Tree().Find(window) : FindAnywhere(window, &tree);
    TDockNode* tabs = node ? node->parent : nullptr;
    // A window that is not a page of a Tabs node is left as it is.
    if (!tabs || tabs->kind != TDockNode::Kind::Tabs)
        return;
    const int index = node->IndexInParent();
    tabs->activePage = index;
    // The tab control is switched too, so the tree and the widgets agree.
    if (auto* host = qobject_cast<TPageControlHost*>(tabs->window))
        host->PageControl()->setCurrentIndex(index);
}

QList<QWidget*> TDockHandler::FloatingWindows() const {
    QList<QWidget*> out;
    for (const auto& floating : m_floating)
        if (floating->tree.Root())
            out.append(floating->tree.Root()->window);
    return out;
}

// ---------------------------------------------------------------- moving

std::unique_ptr<TDockNode> TDockHandler::Take(QWidget* window, QWidget** dissolvedHost,
                                              QWidget** replacement) {
    *dissolvedHost = nullptr;
    *replacement = nullptr;
    // Dock panels are searched first, then the floating trees, and only then is the window treated
    // as new.
    for (TDockPanel* panel : m_panels)
        if (TDockNode* node = panel->Tree().Find(window))
            return panel->TakeNode(node, dissolvedHost, replacement);

    for (auto it = m_floating.begin(); it != m_floating.end(); ++it) {
        TDockTree& tree = (*it)->tree;
        TDockNode* node = tree.Find(window);
        if (!node)
            continue;
        TDockFrame* rootFrame = FrameOf(tree.Root()->window);
        // The root frame's position is read before the tree changes, so the rest of the tree and
        // any floated pages stay at that spot.
        const QPoint where = rootFrame ? rootFrame->pos() : QPoint();
        auto taken = tree.Take(node);
        *dissolvedHost = taken.dissolvedHost;
        *replacement = taken.replacement;
        // A tree left empty is dropped; the loop ends right after, at the return.
        if (tree.IsEmpty())
            m_floating.erase(it);
        else
            RebuildFloating(tree, &where);
        // Each node the tree gave up as floating becomes a floating window of its own at the same
        // top-left.
        for (auto& page : taken.floated)
            FloatNode(std::move(page), where);
        if (taken.dissolvedHost)
            DissolveHost(taken.dissolvedHost);
        return std::move(taken.node);
    }

    EnsureFrame(window);
    // A window not yet managed gets a frame and a fresh node, hidden exactly when the window is.
    return TDockNode::NewWindow(window, window->isHidden());
}

void TDockHandler::FloatNode(std::unique_ptr<TDockNode> node, const QPoint& topLeft) {
    auto floating = std::make_unique<TFloating>();
    // The node becomes the new tree's root; the tree is stored only once its frame is set up.
    floating->tree.InsertFirst(std::move(node));
    RebuildFloating(floating->tree, &topLeft);
    m_floating.push_back(std::move(floating));
}

void TDockHandler::RebuildFloating(TDockTree& tree, const QPoint* topLeft) {
    TDockNode* root = tree.Root();
    TDockFrame* frame = EnsureFrame(root->window);
    // Shows and hides below come from the rebuild, so the event filter must not take them for the
    // user's.
    const TRebuildHold hold(*this);
    if (root->kind == TDockNode::Kind::Tabs)
        ShowPages(root);
    frame->SetGrabberVisible(true);
    // A window that asks for it ("DockAppWindow", the base windows) floats
    // as a plain window with its own taskbar entry; the others as tool
    // windows over the main window.
    const Qt::WindowType kind =
        root->window->property("DockAppWindow").toBool() ? Qt::Window : Qt::Tool;
    // Reparented only when the parent or window type differs, since setParent hides the widget and
    // resets its flags.
    if (!frame->isWindow() || frame->parentWidget() != m_owner || frame->windowType() != kind)
        frame->setParent(m_owner, kind);
    QList<QAction*> shared;
    // Otherwise the empty list makes the frame let go of any actions it carried.
    if (HoldsAppWindow(*root))
        for (QAction* action : std::as_const(m_ownerActions))
            if (action)
                shared.append(action);
    frame->ShareActions(shared);
    // A frame that is nearly empty gets its size hint, at least 200x150: a hint of 180x300 gives
    // 200x300.
    if (frame->width() < 100 || frame->height() < 60)
        frame->resize(frame->sizeHint().expandedTo(QSize(200, 150)));
    if (topLeft)
        frame->move(*topLeft);
    // Placed before showing, then again once shown, when the decoration's size is known.
    KeepOnScreen(frame, m_owner);
    frame->setVisible(root->Shown());
    // Shown, the window has its decoration, which must fit too.
    if (frame->isVisible())
        KeepOnScreen(frame, m_owner);
}

void TDockHandler::FloatWindow(QWidget* window, const QPoint& topLeft) {
    // A null window is ignored, and no EndDock is sent for it.
    if (!window)
        return;
    QWidget* dissolved = nullptr;
    QWidget* replacement = nullptr;
    auto node = Take(window, &dissolved, &replacement);
    FloatNode(std::move(node), topLeft);
    emit EndDock(window);
}

TPageControlHost* TDockHandler::NewHost() {
    // Names run "PageControlHost", "PageControlHost_1", "PageControlHost_2" and so on; the counter
    // never goes down, so no name repeats.
    const QString name = m_hostCount == 0 ? QStringLiteral("PageControlHost")
                                          : QStringLiteral("PageControlHost_%1").arg(m_hostCount);
    ++m_hostCount;
    auto* host = new TPageControlHost(this, name); // owned by its frame
    // The host gets a frame like any managed window, but no destroyed hook.
    EnsureFrame(host);
    host->show();
    return host;
}

void TDockHandler::ShowPages(TDockNode* tabs) {
    auto* host = qobject_cast<TPageControlHost*>(tabs->window);
    // A Tabs node whose window is not a tabbed host is ignored.
    if (!host)
        return;
    std::vector<TDockFrame*> frames;
    std::vector<bool> hidden;
    // Frames and hidden flags are gathered in page order, so index i of each vector is page i.
    for (const auto& page : tabs->children) {
        frames.push_back(EnsureFrame(page->window));
        hidden.push_back(page->hidden);
    }
    // SetPages shows and hides page frames, which the filter must ignore.
    const TRebuildHold hold(*this);
    host->SetPages(frames, hidden, tabs->activePage);
}

void TDockHandler::PageChanged(TPageControlHost* host, int index) {
    TDockTree* tree = nullptr;
    TDockNode* node = nullptr;
    // Storing the index on the Tabs node lets later rebuilds reopen the same page; an unknown host
    // changes nothing.
    if (TDockPanel* panel = PanelOf(host))
        node = panel->Tree().Find(host);
    else
        node = FindAnywhere(host, &tree);
    if (node)
        node->activePage = index;
}

void TDockHandler::DissolveHost(QWidget* host) {
    auto* h = qobject_cast<TPageControlHost*>(host);
    TDockFrame* frame = FrameOf(host);
    // The entry goes first, so FrameOf no longer finds this host.
    m_frames.erase(host);
    if (h) {
        UnregisterPageControlHost(h);
        // Nothing of the pages may go down with the host.
        while (h->PageControl()->count() > 0) {
            QWidget* page = h->PageControl()->widget(0);
            h->PageControl()->removeTab(0);
            page->hide();
            // Reparented to the owner so the pages are not deleted along with the host's frame.
            page->setParent(m_owner);
        }
    }
    if (frame) {
        // Detached so the frame, waiting for deleteLater, no longer calls into the manager.
        frame->DetachHandler();
        frame->hide();
        frame->deleteLater();
    }
}

// ---------------------------------------------------------------- window events

bool TDockHandler::eventFilter(QObject* watched, QEvent* event) {
    // The filter always returns false: it only observes, and each event still reaches the window.
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
        // Ignored during a rebuild, for windows with no frame, and for hosts, whose showing
        // follows their pages.
        if (!Rebuilding() && FrameOf(window) && !qobject_cast<TPageControlHost*>(window))
            WindowVisibilityChanged(window, event->type() == QEvent::HideToParent);
        break;
    case QEvent::WindowTitleChange:
        WindowTitleChanged(window);
        break;
    case QEvent::DynamicPropertyChange:
        if (TDockFrame* frame = FrameOf(window))
            frame->Grabber()->update();
        break;
    default:
        break;
    }
    return false;
}

void TDockHandler::WindowVisibilityChanged(QWidget* window, bool hidden) {
    TDockTree* tree = nullptr;
    TDockPanel* panel = PanelOf(window);
    TDockNode* node = panel ? panel->Tree().Find(window) : FindAnywhere(window, &tree);
    // Unknown windows and repeated events that change nothing stop here.
    if (!node || node->hidden == hidden)
        return;
    node->hidden = hidden;
    if (TDockNode* tabs = node->parent; tabs && tabs->kind == TDockNode::Kind::Tabs) {
        // A closed page is not left shown, empty; a host whose pages are all
        // closed shows nothing of itself either.
        const int index = node->IndexInParent();
        const int active = tabs->activePage;
        // When the active page closes, another page takes its place; when a page reopens and the
        // active index is out of range (such as -1 once every page closed) or names a hidden page,
        // the reopened one becomes active.
        if (hidden && active == index)
            tabs->activePage = tabs->PageShownInsteadOf(index);
        else if (!hidden && (active < 0 || active >= int(tabs->children.size()) ||
                             tabs->children[size_t(active)]->hidden))
            tabs->activePage = index;
        // The host is refreshed, then its panel lays out again, or its floating frame shows only
        // while some page is shown.
        ShowPages(tabs);
        if (panel) {
            panel->WindowVisibilityChanged(tabs);
        } else if (TDockFrame* frame = FrameOf(tabs->window)) {
            const TRebuildHold hold(*this);
            frame->setVisible(tabs->Shown());
        }
    } else if (panel) {
        // A docked window outside a host: its panel decides the layout.
        panel->WindowVisibilityChanged(node);
    } else if (TDockFrame* frame = FrameOf(window)) {
        const TRebuildHold hold(*this);
        // A floating window: its frame follows, and a frame shown again is kept on screen.
        frame->setVisible(!hidden);
        if (!hidden)
            KeepOnScreen(frame, m_owner);
    }
}

void TDockHandler::WindowTitleChanged(QWidget* window) {
    if (TDockFrame* frame = FrameOf(window)) {
        // The frame carries the window's title so that, floating, it is titled as the window it
        // holds.
        frame->setWindowTitle(window->windowTitle());
        frame->Grabber()->update();
    }
    // Every host listing the window as a page refreshes its tab titles.
    for (TPageControlHost* host : m_hosts)
        for (int i = 0; i < host->PageCount(); ++i)
            if (host->PageWindow(i) == window)
                host->RefreshTitles();
}

// ---------------------------------------------------------------- the drag

void TDockHandler::StartDrag(QWidget* window, const QPoint&, const QPoint& hotSpot) {
    m_dragWindow = window;
    m_hotSpot = hotSpot;
    // A rubber band with no parent is a window of its own, so its geometry is in screen
    // coordinates; a previous preview is replaced.
    m_preview = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
}

TDockHandler::TDropPlan TDockHandler::PlanDrop(const QPoint& global) const {
    TDropPlan plan;
    QWidget* dragged = m_dragWindow;
    // The first visible panel under the pointer, in registration order, decides; outside every
    // panel the drop floats.
    for (TDockPanel* panel : m_panels) {
        if (!panel->isVisible())
            continue;
        const QPoint local = panel->mapFromGlobal(global);
        if (!panel->rect().contains(local))
            continue;
        std::vector<QWidget*> windows;
        // targets and windows run in parallel; choice.target indexes both, and a negative value
        // means no target window.
        const auto targets = panel->DropTargets(dragged, &windows);
        plan.panel = panel;
        plan.choice = ChooseDropZone(panel->rect(), targets, local,
                                     qobject_cast<TPageControlHost*>(dragged) != nullptr,
                                     MayBePage(DockTag(dragged)));
        if (plan.choice.target >= 0)
            plan.target = windows[size_t(plan.choice.target)];
        // The preview is computed in the panel's coordinates and moved to screen coordinates here.
        plan.choice.preview.translate(panel->mapToGlobal(QPoint(0, 0)));
        return plan;
    }
    plan.choice.zone = TDockZone::Float;
    return plan;
}

QRect TDockHandler::PreviewRect() const {
    return m_preview && m_preview->isVisible() ? m_preview->geometry() : QRect();
}

void TDockHandler::DragMove(const QPoint& global) {
    if (!Dragging() || !m_preview)
        return;
    const TDropPlan plan = PlanDrop(global);
    QRect rect;
    if (plan.choice.zone == TDockZone::Float) {
        const TDockFrame* frame = FrameOf(m_dragWindow);
        // A float preview is the frame's size placed at the pointer less the hot spot: pointer
        // (500,400), hot spot (20,10) and a 300x200 frame give (480,390) 300x200; 200x150 when
        // there is no frame.
        rect = QRect(global - m_hotSpot, frame ? frame->size() : QSize(200, 150));
    } else {
        rect = plan.choice.preview;
    }
    // An empty rectangle hides the band instead of showing it.
    if (rect.isEmpty()) {
        m_preview->hide();
        return;
    }
    m_preview->setGeometry(rect);
    m_preview->show();
}

void TDockHandler::CancelDrag() {
    // Also ends the drag of a window being destroyed, through Forget.
    m_dragWindow = nullptr;
    m_preview.reset();
}

void TDockHandler::Drop(const QPoint& global) {
    if (!Dragging())
        return;
    // The plan is made before CancelDrag, which clears the window PlanDrop reads.
    const TDropPlan plan = PlanDrop(global);
    QPointer<QWidget> window = m_dragWindow;
    const QPoint topLeft = global - m_hotSpot;
    CancelDrag();
    // Nothing happens if the window was destroyed in the meantime.
    if (!window)
        return;
    switch (plan.choice.zone) {
    case TDockZone::None:
        return;
    case TDockZone::Float:
        FloatWindow(window, topLeft);
        return;
    default:
        // Any other zone came from a panel under the pointer, so plan.panel is set and docks the
        // window there.
        plan.panel->DockWindow(window, plan.target, plan.choice.zone);
        return;
    }
}
