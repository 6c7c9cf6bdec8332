/*
 * Presents the dock tree as nested QSplitters holding dock frames, and turns docking requests into
 * tree edits followed by a full rebuild of that view. DockWindow asks the handler to take the
 * window out of wherever it is and then calls Insert; Insert edits m_tree and calls Rebuild.
 * TakeNode does the reverse for the handler. Before any edit, SyncSizes copies the splitter sizes
 * the user dragged back into the tree, so a rebuild keeps them. m_views maps each tree node to its
 * current widget and is what the queries, the drop targets and the layout record look up.
 */
#include "ui/controls/DockPanel.h"

#include "base/Errors.h"
#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/PageControlHost.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

TDockPanel::TDockPanel(QWidget* parent)
    : QWidget(parent), m_handler(DockHandler(parent)), m_parking(new QWidget(this)) {
    setObjectName(QStringLiteral("DockArea"));
    // The hidden parking widget holds frames and discarded splitters during rebuilds, so they stay
    // children of this panel without showing.
    m_parking->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The destructor undoes this registration.
    m_handler->RegisterDockPanel(this);
}

TDockPanel::~TDockPanel() {
    // Unregisters only while the handler returned by Instance() is still the one this panel
    // registered with.
    if (TDockHandler* handler = TDockHandler::Instance(); handler == m_handler)
        handler->UnregisterDockPanel(this);
}

// ---------------------------------------------------------------- queries

bool TDockPanel::IsDocked(const QWidget* window) const {
    const TDockNode* node = m_tree.Find(window);
    // Find also matches tabbed hosts, so a host's own widget is excluded here; pages of a host
    // count as docked.
    return node && !qobject_cast<const TPageControlHost*>(window);
}

QList<QWidget*> TDockPanel::DockedWindows() const {
    QList<QWidget*> out;
    // Windows() yields windows and hosts; each host is replaced by its pages, so the list holds
    // windows only.
    for (const TDockNode* node : m_tree.Windows()) {
        if (node->kind == TDockNode::Kind::Tabs) {
            for (const auto& page : node->children)
                out.append(page->window);
        } else {
            out.append(node->window);
        }
    }
    return out;
}

TPageControlHost* TDockPanel::HostOf(const QWidget* window) const {
    const TDockNode* node = m_tree.Find(window);
    // Only a page, a node whose parent is Tabs, has a host; a window in a split, or a host itself,
    // gives null.
    if (!node || !node->parent || node->parent->kind != TDockNode::Kind::Tabs)
        return nullptr;
    return qobject_cast<TPageControlHost*>(node->parent->window);
}

int TDockPanel::LengthOf(const QWidget* window, TDockZone zone) const {
    const bool sideBySide = zone == TDockZone::Left || zone == TDockZone::Right;
    const TDockNode* node = m_tree.Find(window);
    // A page is measured by its host, since the host's frame is what occupies the split.
    if (node && node->parent && node->parent->kind == TDockNode::Kind::Tabs)
        node = node->parent;
    const auto it = node ? m_views.find(node) : m_views.end();
    // Falls back to the root view, then to the panel itself, when the window is not docked or has
    // no view; a null target therefore measures the whole area.
    const QWidget* view = it != m_views.end() ? it->second : m_rootView;
    const QSize size = view ? view->size() : this->size();
    // Left and Right drops split side by side and share the width; Top and Bottom share the
    // height.
    return sideBySide ? size.width() : size.height();
}

std::vector<TDropTarget> TDockPanel::DropTargets(const QWidget* dragged,
                                                 std::vector<QWidget*>* windows) const {
    std::vector<TDropTarget> targets;
    for (const TDockNode* node : m_tree.Windows()) {
        const auto it = m_views.find(node);
        // Closed windows and hidden or missing views are skipped. windows receives the widget of
        // each target at the same index as targets.
        if (node->hidden || it == m_views.end() || !it->second->isVisible())
            continue;
        const QWidget* view = it->second;
        TDropTarget target;
        // Panel coordinates, the space ChooseDropZone compares the pointer against.
        target.rect = QRect(view->mapTo(this, QPoint(0, 0)), view->size());
        target.isHost = node->kind == TDockNode::Kind::Tabs;
        target.isDragged = node->window == dragged;
        // Marks the host the dragged page comes from, so a Tab drop onto its own host is refused.
        target.holdsDragged =
            target.isHost && std::any_of(node->children.begin(), node->children.end(),
                                         [&](const auto& page) { return page->window == dragged; });
        targets.push_back(target);
        windows->push_back(node->window);
    }
    return targets;
}

// ---------------------------------------------------------------- changes

void TDockPanel::DockWindow(QWidget* window, QWidget* target, TDockZone zone) {
    if (!window || window == target)
        return;
    const TDockNode* targetNode = m_tree.Find(target);
    // A page target stands for its host: the window goes beside or into the host, not into the
    // page.
    if (targetNode && targetNode->parent && targetNode->parent->kind == TDockNode::Kind::Tabs)
        targetNode = targetNode->parent;
    // An undocked target becomes null, which later means beside the whole area.
    if (!targetNode)
        target = nullptr;
    else
        target = targetNode->window;

    if (zone == TDockZone::Tab) {
        const bool windowIsHost = qobject_cast<TPageControlHost*>(window) != nullptr;
        const bool targetIsHost = targetNode && targetNode->kind == TDockNode::Kind::Tabs;
        // Only an existing host asks the window's Tag; two windows always
        // make a new host.
        const bool allowed =
            targetNode && (targetIsHost ? MayBePage(DockTag(window)) : !windowIsHost);
        // Example: a plain window onto a plain window makes a new host, but a host onto a window
        // cannot; onto a host only tags MayBePage accepts may join. A refused or targetless Tab
        // becomes Right.
        if (!allowed)
            zone = TDockZone::Right;
    }
    // None, Float and Fill only have meaning during a drag; here they dock on the right.
    if (zone == TDockZone::None || zone == TDockZone::Float || zone == TDockZone::Fill)
        zone = TDockZone::Right;
    // Measured before the window is taken out, while the target's view still has its current size.
    const int length = LengthOf(target, zone);

    QWidget* dissolved = nullptr;
    QWidget* replacement = nullptr;
    // If taking the window dissolves a host, the handler reports that host's widget and the page
    // that took its place.
    auto node = m_handler->Take(window, &dissolved, &replacement);
    if (target && target == dissolved)
        target = replacement;
    Insert(std::move(node), target, zone, length);
    emit m_handler->EndDock(window);
}

void TDockPanel::ResetBounds() {
    // Invalidate then activate recomputes the geometry at once rather than on a later event.
    layout()->invalidate();
    layout()->activate();
}

void TDockPanel::UndockWindow(QWidget* window) {
    const TDockNode* node = m_tree.Find(window);
    if (!node)
        return;
    const TDockNode* place = node;
    if (place->parent && place->parent->kind == TDockNode::Kind::Tabs)
        place = place->parent;
    const auto it = m_views.find(place);
    const QPoint topLeft =
        it != m_views.end() ? it->second->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    m_handler->FloatWindow(window, topLeft);
}

void TDockPanel::CloseWindow(QWidget* window) {
    // Only the widget is hidden; the node stays in the tree, so the window shows again in the same
    // place.
    if (m_tree.Find(window))
        window->hide();
}

void TDockPanel::Insert(std::unique_ptr<TDockNode> node, QWidget* target, TDockZone zone,
                        int targetLength) {
    // Saves the user's splitter sizes first, because Rebuild makes new splitters from the sizes
    // stored in the tree.
    SyncSizes();
    TDockNode* t = m_tree.Find(target);
    if (t && t->parent && t->parent->kind == TDockNode::Kind::Tabs)
        t = t->parent;
    QWidget* goneHost = nullptr;
    // Four cases: an empty tree takes the node as root; Tab onto a host adds the pages; Tab of a
    // plain window onto a non-host makes a new host; anything else splits beside the target, or
    // beside the root when there is none.
    if (m_tree.IsEmpty()) {
        m_tree.InsertFirst(std::move(node));
    } else if (zone == TDockZone::Tab && t && t->kind == TDockNode::Kind::Tabs) {
        if (node->kind == TDockNode::Kind::Tabs)
            goneHost = node->window;
        m_tree.AddPages(t, std::move(node));
    } else if (zone == TDockZone::Tab && t && node->kind == TDockNode::Kind::Window) {
        TPageControlHost* host = m_handler->NewHost();
        host->SetTabPosition(m_tabPosition);
        m_tree.MakeTabs(t, host, std::move(node));
    } else {
        if (!t)
            t = m_tree.Root();
        // Tab requests that fit neither tabbing case also end up here and dock on the right.
        if (zone != TDockZone::Left && zone != TDockZone::Top && zone != TDockZone::Bottom)
            zone = TDockZone::Right;
        m_tree.InsertBeside(std::move(node), t, zone, targetLength);
    }
    Rebuild();
    if (goneHost)
        m_handler->DissolveHost(goneHost);
}

std::unique_ptr<TDockNode> TDockPanel::TakeNode(TDockNode* node, QWidget** dissolvedHost,
                                                QWidget** replacement) {
    SyncSizes();
    // Hidden pages of a dissolving host float where the host stands.
    const TDockNode* place =
        node->parent && node->parent->kind == TDockNode::Kind::Tabs ? node->parent : node;
    // Looked up before the tree changes, while the host's view still exists.
    const auto it = m_views.find(place);
    const QPoint where =
        it != m_views.end() ? it->second->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));

    auto taken = m_tree.Take(node);
    *dissolvedHost = taken.dissolvedHost;
    *replacement = taken.replacement;
    // Rebuilt before floating pages and dissolving the host, so no view still holds their frames.
    Rebuild();
    for (auto& page : taken.floated)
        m_handler->FloatNode(std::move(page), where);
    if (taken.dissolvedHost)
        m_handler->DissolveHost(taken.dissolvedHost);
    return std::move(taken.node);
}

void TDockPanel::WindowVisibilityChanged(TDockNode*) {
    const TDockHandler::TRebuildHold hold(*m_handler);
    UpdateVisibility();
}

// A zone shows while something in it is shown; a split whose windows are
// all closed, or a host whose pages all are, takes no room.
bool TDockPanel::NodeVisible(const TDockNode* node) {
    return node->Shown();
}

void TDockPanel::UpdateVisibility() {
    // Covers every view, splitters included, so a split whose windows are all hidden hides as a
    // whole.
    for (const auto& [node, view] : m_views)
        view->setVisible(NodeVisible(node));
}

// ---------------------------------------------------------------- the view

void TDockPanel::SyncSizes() {
    // Runs only while the panel is visible, so sizes come from splitters that have been laid out.
    if (isVisible() && m_tree.Root())
        SyncSizes(m_tree.Root());
}

void TDockPanel::SyncSizes(TDockNode* node) {
    if (node->kind != TDockNode::Kind::Split)
        return;
    const auto it = m_views.find(node);
    auto* splitter = it != m_views.end() ? qobject_cast<QSplitter*>(it->second) : nullptr;
    // Copies only when the splitter matches the node child for child. Zero sizes leave the stored
    // size: splitter sizes {300, 0} update only the first child to 300.
    if (splitter && splitter->count() == int(node->children.size())) {
        const QList<int> sizes = splitter->sizes();
        for (size_t i = 0; i < node->children.size(); ++i)
            if (sizes[int(i)] > 0)
                node->children[i]->size = sizes[int(i)];
    }
    // Recursion reaches nested splits; window and host nodes return at once.
    for (const auto& child : node->children)
        SyncSizes(child.get());
}

void TDockPanel::Rebuild() {
    const TDockHandler::TRebuildHold hold(*m_handler);
    // Frames outlive the splitters; park them while the splitters go.
    std::vector<QWidget*> oldSplitters;
    for (const auto& [node, view] : m_views) {
        // Frames are parked, not deleted; every splitter is dropped and built anew from the tree.
        if (qobject_cast<TDockFrame*>(view))
            view->setParent(m_parking);
        else
            oldSplitters.push_back(view);
    }
    m_views.clear();
    for (QWidget* splitter : oldSplitters) {
        layout()->removeWidget(splitter);
        splitter->hide();
        splitter->setParent(m_parking);
        // deleteLater defers destruction to the event loop; the frames were moved out of the
        // splitter beforehand.
        splitter->deleteLater();
    }
    m_rootView = m_tree.Root() ? BuildView(m_tree.Root()) : nullptr;
    if (m_rootView)
        layout()->addWidget(m_rootView);
    // Applies the hidden flags to the freshly built views.
    UpdateVisibility();
}

QWidget* TDockPanel::BuildView(TDockNode* node) {
    QWidget* view = nullptr;
    switch (node->kind) {
    case TDockNode::Kind::Window: {
        TDockFrame* frame = m_handler->EnsureFrame(node->window);
        frame->SetGrabberVisible(true);
        view = frame;
        break;
    }
    case TDockNode::Kind::Tabs: {
        TDockFrame* frame = m_handler->EnsureFrame(node->window);
        frame->SetGrabberVisible(true);
        m_handler->ShowPages(node);
        view = frame;
        break;
    }
    case TDockNode::Kind::Split: {
        auto* splitter = new QSplitter(node->sideBySide ? Qt::Horizontal : Qt::Vertical, this);
        splitter->setHandleWidth(4);
        // Panes cannot be dragged down to zero, which keeps SyncSizes reading positive sizes.
        splitter->setChildrenCollapsible(false);
        QList<int> sizes;
        for (const auto& child : node->children) {
            QWidget* childView = BuildView(child.get());
            splitter->addWidget(childView);
            // At least 1 per pane; stored sizes of 0, as pages carry, would otherwise give a pane
            // no share.
            sizes.append(std::max(child->size, 1));
        }
        splitter->setSizes(sizes);
        view = splitter;
        break;
    }
    }
    // Each node's view is recorded here for the queries, SyncSizes and LayoutZone.
    m_views[node] = view;
    return view;
}

// ---------------------------------------------------------------- layout record

TLayoutZone TDockPanel::LayoutZone(const TDockNode* node, bool isRoot) const {
    TLayoutZone zone;
    if (node->kind == TDockNode::Kind::Split)
        zone.orientation = node->sideBySide ? 2 : 1;
    else
        zone.name = node->window->objectName();
    if (isRoot) {
        // The root's limit runs across its split: the height for a side-by-side split or a lone
        // window or host, the width for a stacked split.
        const bool acrossIsHeight = node->kind != TDockNode::Kind::Split || node->sideBySide;
        zone.limit = acrossIsHeight ? height() : width();
    }
    if (node->kind != TDockNode::Kind::Split)
        return zone;
    // end keeps the far edge of the last visible child, so a hidden child repeats its
    // predecessor's limit (0 if none). Example: side-by-side views at x 0 width 200 and x 204
    // width 300 give limits 200 and 504.
    int end = 0;
    for (const auto& child : node->children) {
        TLayoutZone childZone = LayoutZone(child.get(), false);
        const auto it = m_views.find(child.get());
        if (it != m_views.end() && NodeVisible(child.get())) {
            const QRect g = it->second->geometry();
            end = node->sideBySide ? g.x() + g.width() : g.y() + g.height();
        }
        childZone.limit = end;
        zone.children.push_back(std::move(childZone));
    }
    return zone;
}

void TDockPanel::WriteLayout(TStream& stream) const {
    std::vector<const TDockNode*> hidden;
    // Every window and host is checked for a name before anything is written; closed windows are
    // gathered meanwhile, while pages are not visited.
    for (const TDockNode* node : m_tree.Windows()) {
        if (node->window->objectName().isEmpty())
            throw EWriteError(QStringLiteral("У окна в области закрепления нет имени."));
        if (node->kind == TDockNode::Kind::Window && node->hidden)
            hidden.push_back(node);
    }
    // Hidden names go out in the order the windows were docked.
    std::sort(hidden.begin(), hidden.end(),
              [](const TDockNode* a, const TDockNode* b) { return a->dockOrder < b->dockOrder; });
    std::vector<QString> names;
    for (const TDockNode* node : hidden)
        names.push_back(node->window->objectName());

    const TDockNode* root = m_tree.Root();
    if (!root) {
        // An empty area writes no hidden zones' layout: the width as top extent and a default zone
        // with orientation 0, limit 0 and no name.
        WriteLayoutRecord(stream, names, width(), TLayoutZone());
        return;
    }
    // The top extent runs along the root's split, the counterpart of the root limit written across
    // it.
    const bool alongIsWidth = root->kind != TDockNode::Kind::Split || root->sideBySide;
    WriteLayoutRecord(stream, names, alongIsWidth ? width() : height(), LayoutZone(root, true));
}
