/*
 * Implements the dock tree's edits plus two helpers that work on plain values: the drop-zone
 * choice and the layout record writer. Nodes own their children through unique_ptr and keep raw
 * parent pointers, so every move reassigns parent. Replace swaps a node into another's slot or the
 * root; Detach, Collapse and Take build on it, and Detach collapses a split left with one zone.
 * dockOrder numbers come from m_nextOrder as nodes enter the tree.
 */
#include "ui/controls/DockTree.h"

#include "base/Stream.h"
#include "base/Win1251.h"

#include <algorithm>

// ---------------------------------------------------------------- nodes

std::unique_ptr<TDockNode> TDockNode::NewWindow(QWidget* window, bool hidden) {
    auto node = std::make_unique<TDockNode>();
    node->kind = Kind::Window;
    node->window = window;
    node->hidden = hidden;
    return node;
}

int TDockNode::IndexInParent() const {
    // The root has no index; otherwise a linear scan of the parent's children.
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return -1;
}

int TDockNode::VisiblePages() const {
    // For a Tabs node this counts the pages not closed.
    return int(std::count_if(children.begin(), children.end(),
                             [](const auto& page) { return !page->hidden; }));
}

bool TDockNode::Shown() const {
    if (kind == Kind::Window)
        return !hidden;
    // Splits and hosts recurse, so one shown window anywhere below is enough.
    return std::any_of(children.begin(), children.end(),
                       [](const auto& child) { return child->Shown(); });
}

int TDockNode::PageShownInsteadOf(int index) const {
    // Example: pages hidden as {no, yes, yes, no}; index 1 gives 3, index 3 finds nothing after it
    // and gives 0.
    const int count = int(children.size());
    for (int i = index + 1; i < count; ++i)
        if (!children[size_t(i)]->hidden)
            return i;
    for (int i = index - 1; i >= 0; --i)
        if (!children[size_t(i)]->hidden)
            return i;
    return index;
}

// ---------------------------------------------------------------- tree

namespace {

TDockNode* FindIn(TDockNode* node, const QWidget* window) {
    if (!node)
        return nullptr;
    // Depth-first, first match wins; descending into Tabs children is what lets pages be found.
    if (node->window == window)
        return node;
    for (const auto& child : node->children)
        if (TDockNode* found = FindIn(child.get(), window))
            return found;
    return nullptr;
}

void CollectWindows(TDockNode* node, std::vector<TDockNode*>& out) {
    if (!node)
        return;
    // Windows and hosts end the walk, so pages under a host are not collected.
    if (node->kind != TDockNode::Kind::Split) {
        out.push_back(node);
        return;
    }
    for (const auto& child : node->children)
        CollectWindows(child.get(), out);
}

} // namespace

TDockNode* TDockTree::Find(const QWidget* window) const {
    // Splits have no window, so a null window would match the first split; it finds nothing
    // instead.
    return window ? FindIn(m_root.get(), window) : nullptr;
}

std::vector<TDockNode*> TDockTree::Windows() const {
    std::vector<TDockNode*> out;
    CollectWindows(m_root.get(), out);
    return out;
}

void TDockTree::InsertFirst(std::unique_ptr<TDockNode> node) {
    node->parent = nullptr;
    node->dockOrder = m_nextOrder++;
    m_root = std::move(node);
}

// Puts `with` where `old` stands; the old node goes to *out.
void TDockTree::Replace(TDockNode* old, std::unique_ptr<TDockNode> with,
                        std::unique_ptr<TDockNode>* out) {
    TDockNode* parent = old->parent;
    // with takes old's place and parent; old keeps its stale parent pointer until the caller
    // resets it.
    with->parent = parent;
    if (!parent) {
        *out = std::move(m_root);
        m_root = std::move(with);
        return;
    }
    auto& slot = parent->children[size_t(old->IndexInParent())];
    *out = std::move(slot);
    slot = std::move(with);
}

void TDockTree::InsertBeside(std::unique_ptr<TDockNode> node, TDockNode* target, TDockZone side,
                             int targetLength) {
    const bool sideBySide = side == TDockZone::Left || side == TDockZone::Right;
    const bool after = side == TDockZone::Right || side == TDockZone::Bottom;
    // Example: targetLength 401 gives half 200; the target keeps 201 and the new node gets 200. A
    // negative length counts as 0.
    const int half = std::max(targetLength, 0) / 2;
    node->dockOrder = m_nextOrder++;

    TDockNode* parent = target->parent;
    // Same direction as the parent split: the node becomes a sibling and no split is added. A root
    // target has no parent and always gets a new split.
    if (parent && parent->sideBySide == sideBySide) {
        target->size = targetLength - half;
        node->size = half;
        node->parent = parent;
        const int at = target->IndexInParent() + (after ? 1 : 0);
        parent->children.insert(parent->children.begin() + at, std::move(node));
        return;
    }

    auto split = std::make_unique<TDockNode>();
    split->kind = TDockNode::Kind::Split;
    split->sideBySide = sideBySide;
    // The new split takes over the target's extent in the grandparent.
    split->size = target->size;
    TDockNode* splitPtr = split.get();
    std::unique_ptr<TDockNode> targetOwned;
    Replace(target, std::move(split), &targetOwned);
    targetOwned->size = targetLength - half;
    node->size = half;
    targetOwned->parent = splitPtr;
    node->parent = splitPtr;
    if (after) {
        splitPtr->children.push_back(std::move(targetOwned));
        splitPtr->children.push_back(std::move(node));
    } else {
        splitPtr->children.push_back(std::move(node));
        splitPtr->children.push_back(std::move(targetOwned));
    }
}

TDockNode* TDockTree::MakeTabs(TDockNode* target, QWidget* host, std::unique_ptr<TDockNode> page) {
    auto tabs = std::make_unique<TDockNode>();
    tabs->kind = TDockNode::Kind::Tabs;
    tabs->window = host;
    tabs->size = target->size;
    tabs->dockOrder = m_nextOrder++;
    TDockNode* tabsPtr = tabs.get();
    std::unique_ptr<TDockNode> first;
    Replace(target, std::move(tabs), &first);
    first->parent = tabsPtr;
    // Pages carry size 0; size only has meaning along a split.
    first->size = 0;
    tabsPtr->children.push_back(std::move(first));
    AddPages(tabsPtr, std::move(page));
    return tabsPtr;
}

void TDockTree::AddPages(TDockNode* tabs, std::unique_ptr<TDockNode> node) {
    if (node->kind == TDockNode::Kind::Tabs) {
        // A host dropped onto a host hands over all of its pages, in order.
        for (auto& page : node->children) {
            page->parent = tabs;
            tabs->children.push_back(std::move(page));
        }
    } else {
        node->parent = tabs;
        node->size = 0;
        tabs->children.push_back(std::move(node));
    }
    // The page added last becomes the active one.
    tabs->activePage = int(tabs->children.size()) - 1;
}

// Removes a window or host of the area from its split; a split left with
// one zone gives its place to that zone.
std::unique_ptr<TDockNode> TDockTree::Detach(TDockNode* node) {
    TDockNode* parent = node->parent;
    if (!parent) {
        // Detaching the root leaves the tree empty.
        auto owned = std::move(m_root);
        return owned;
    }
    const int index = node->IndexInParent();
    auto owned = std::move(parent->children[size_t(index)]);
    parent->children.erase(parent->children.begin() + index);
    owned->parent = nullptr;
    if (!parent->children.empty()) {
        // The neighbour takes the space that is given up.
        const size_t next = std::min<size_t>(size_t(index), parent->children.size() - 1);
        parent->children[next]->size += owned->size;
    }
    Collapse(parent);
    return owned;
}

void TDockTree::Collapse(TDockNode* split) {
    // Acts only on a split left with exactly one child.
    if (split->kind != TDockNode::Kind::Split || split->children.size() != 1)
        return;
    auto only = std::move(split->children.front());
    split->children.clear();
    // The survivor inherits the split's extent in its parent.
    only->size = split->size;
    TDockNode* onlyPtr = only.get();
    std::unique_ptr<TDockNode> gone;
    Replace(split, std::move(only), &gone);
    // A split of the same direction as its new parent merges into it.
    TDockNode* parent = onlyPtr->parent;
    if (onlyPtr->kind == TDockNode::Kind::Split && parent &&
        parent->sideBySide == onlyPtr->sideBySide) {
        // The merged split's children are spliced in where it stood, in their order, keeping their
        // own sizes.
        const int at = onlyPtr->IndexInParent();
        auto owned = std::move(parent->children[size_t(at)]);
        parent->children.erase(parent->children.begin() + at);
        int i = at;
        for (auto& child : owned->children) {
            child->parent = parent;
            parent->children.insert(parent->children.begin() + i++, std::move(child));
        }
    }
}

TDockTree::TTaken TDockTree::Take(TDockNode* node) {
    TTaken result;
    TDockNode* tabs = node->parent;
    // Windows, hosts and splits leave through Detach; only pages are handled below.
    if (!tabs || tabs->kind != TDockNode::Kind::Tabs) {
        result.node = Detach(node);
        return result;
    }

    const int index = node->IndexInParent();
    result.node = std::move(tabs->children[size_t(index)]);
    tabs->children.erase(tabs->children.begin() + index);
    result.node->parent = nullptr;
    // The page shown stays shown when a page before it goes.
    if (index < tabs->activePage)
        --tabs->activePage;
    // Clamps after the last page went; a host left empty points at 0.
    if (tabs->activePage >= int(tabs->children.size()))
        tabs->activePage = std::max(0, int(tabs->children.size()) - 1);
    // Example: a host with three visible pages losing one keeps two and stays.
    if (tabs->VisiblePages() >= 2)
        return result;

    // Dissolve: hidden pages float, the last visible page takes the place.
    result.dissolvedHost = tabs->window;
    std::unique_ptr<TDockNode> last;
    for (auto& page : tabs->children) {
        if (page->hidden)
            result.floated.push_back(std::move(page));
        else
            last = std::move(page);
    }
    tabs->children.clear();
    if (last) {
        result.replacement = last->window;
        // The surviving page inherits the host's extent and dock order, so it keeps the host's
        // place in the split and in the order.
        last->size = tabs->size;
        last->dockOrder = tabs->dockOrder;
        std::unique_ptr<TDockNode> gone;
        Replace(tabs, std::move(last), &gone);
    } else {
        // No page is visible: the host leaves its split whole, collapsing it as Detach does.
        Detach(tabs);
    }
    return result;
}

// ---------------------------------------------------------------- drop zone

bool MayBePage(int tag) {
    return tag != 1 && tag != 2;
}

TDropChoice ChooseDropZone(const QRect& area, const std::vector<TDropTarget>& targets,
                           const QPoint& pointer, bool draggedIsHost, bool draggedMayBePage) {
    TDropChoice choice;
    if (!area.contains(pointer)) {
        choice.zone = TDockZone::Float;
        return choice;
    }
    // Hidden windows give no targets, so an area holding only closed windows is treated as empty.
    if (targets.empty()) {
        choice.zone = TDockZone::Fill;
        choice.preview = area;
        return choice;
    }
    int index = -1;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].rect.contains(pointer)) {
            index = int(i);
            break;
        }
    // The pointer is over no target (for instance on a splitter handle) or over the dragged
    // window: None.
    if (index < 0 || targets[size_t(index)].isDragged)
        return choice;

    const TDropTarget& t = targets[size_t(index)];
    const QRect r = t.rect;
    // Inset by a fifth on each side. Example: a 500x300 rect at (0,0) gives a 300x180 middle at
    // (100,60).
    const QRect middle =
        r.adjusted(r.width() / 5, r.height() / 5, -(r.width() / 5), -(r.height() / 5));
    // A host accepts pages when MayBePage allowed the dragged window; a window accepts anything
    // but a host; the dragged page's own host accepts nothing.
    const bool tabAllowed = !t.holdsDragged && (t.isHost ? draggedMayBePage : !draggedIsHost);
    choice.target = index;
    if (tabAllowed && middle.contains(pointer)) {
        choice.zone = TDockZone::Tab;
        choice.preview = middle;
        return choice;
    }

    const int toLeft = pointer.x() - r.left();
    const int toTop = pointer.y() - r.top();
    const int toRight = r.right() - pointer.x();
    const int toBottom = r.bottom() - pointer.y();
    // Ties go to Left, then Top, then Right, then Bottom.
    const int nearest = std::min({toLeft, toTop, toRight, toBottom});
    const int halfW = r.width() / 2, halfH = r.height() / 2;
    if (nearest == toLeft) {
        choice.zone = TDockZone::Left;
        choice.preview = QRect(r.left(), r.top(), halfW, r.height());
    } else if (nearest == toTop) {
        choice.zone = TDockZone::Top;
        choice.preview = QRect(r.left(), r.top(), r.width(), halfH);
    } else if (nearest == toRight) {
        choice.zone = TDockZone::Right;
        // Measured from the far edge so odd widths reach it: width 301 gives halfW 150 starting at
        // x 151, ending at right() 300.
        choice.preview = QRect(r.left() + r.width() - halfW, r.top(), halfW, r.height());
    } else {
        choice.zone = TDockZone::Bottom;
        choice.preview = QRect(r.left(), r.top() + r.height() - halfH, r.width(), halfH);
    }
    return choice;
}

// ------------------------------------------------------------ layout record

namespace {

void WriteName(TStream& stream, const QString& name) {
    const QByteArray bytes = Win1251::Encode(name);
    // The length counts encoded bytes, not characters.
    stream.WriteInt32(int32_t(bytes.size()));
    stream.WriteBytes(bytes);
}

void WriteZone(TStream& stream, const TLayoutZone& zone, int32_t level) {
    stream.WriteInt32(level);
    stream.WriteByte(zone.orientation);
    stream.WriteInt32(zone.limit);
    WriteName(stream, zone.name);
    // Pre-order: first the children (each followed by its siblings at the
    // same level), then this zone's own next sibling, written by the caller.
    for (const TLayoutZone& child : zone.children)
        WriteZone(stream, child, level + 1);
}

} // namespace

void WriteLayoutRecord(TStream& stream, const std::vector<QString>& hiddenNames, int32_t topExtent,
                       const TLayoutZone& root) {
    // The version comes first, ahead of the hidden names and the zones.
    stream.WriteInt32(0x40000);
    stream.WriteInt32(int32_t(hiddenNames.size()));
    for (const QString& name : hiddenNames)
        WriteName(stream, name);
    stream.WriteInt32(topExtent);
    WriteZone(stream, root, 0);
    // -1 stands in a level's place and ends the zone list.
    stream.WriteInt32(-1);
}
