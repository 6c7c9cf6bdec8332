#pragma once
// The dock tree of a docking area, kept apart from any widget so that it can
// be reasoned about and tested on its own: zones split side by side or one
// above the other, windows in the leaves, and tabbed hosts whose pages are
// windows. Windows are only identities here (never dereferenced).
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QWidget;
class TStream;

enum class TDockZone {
    None,  // no change: the pointer is over the dragged window or between zones
    Float, // outside the area: the window floats
    Fill,  // the area is empty: the window fills it
    Left,
    Top,
    Right,
    Bottom,
    Tab // the middle of a window: both become pages of a tabbed host
};

struct TDockNode {
    enum class Kind { Split, Window, Tabs };
    Kind kind = Kind::Window;
    // Split: Qt::Horizontal lays the children side by side.
    bool sideBySide = true;
    // Window: the docked window; Tabs: the tabbed host.
    QWidget* window = nullptr;
    // Hidden by its owner (closed), still docked in its place.
    bool hidden = false;
    // Extent along the parent's split, in pixels.
    int size = 0;
    // Tabs: the page shown.
    int activePage = 0;
    // Order in which windows came into the area.
    int dockOrder = 0;
    // Split: the zones; Tabs: the pages (Window nodes).
    std::vector<std::unique_ptr<TDockNode>> children;
    TDockNode* parent = nullptr;

    static std::unique_ptr<TDockNode> NewWindow(QWidget* window, bool hidden);
    int IndexInParent() const;
    int VisiblePages() const;
    // Whether the zone shows anything: a window that is not hidden, a host
    // with a page that is not, a split with such a zone.
    bool Shown() const;
    // Tabs: the page to show instead of a page that was hidden; the next
    // visible page, else the one before, else the page itself.
    int PageShownInsteadOf(int index) const;
};

class TDockTree {
public:
    TDockNode* Root() const { return m_root.get(); }
    bool IsEmpty() const { return !m_root; }

    // The node that holds this window: a window of the area, a tabbed host,
    // or a page of a host.
    TDockNode* Find(const QWidget* window) const;
    // The windows and hosts of the area (not the pages), in tree order.
    std::vector<TDockNode*> Windows() const;

    // Puts the node into an empty tree.
    void InsertFirst(std::unique_ptr<TDockNode> node);
    // Puts the node beside target (a window or host of the area); the two
    // share targetLength, target's extent along the new split.
    void InsertBeside(std::unique_ptr<TDockNode> node, TDockNode* target, TDockZone side,
                      int targetLength);
    // Turns the window target into a tabbed host (host) whose first page is
    // the window and whose second is the new page. Returns the host node.
    TDockNode* MakeTabs(TDockNode* target, QWidget* host, std::unique_ptr<TDockNode> page);
    // Adds pages to a host; a Tabs node brings all of its pages.
    void AddPages(TDockNode* tabs, std::unique_ptr<TDockNode> node);

    struct TTaken {
        std::unique_ptr<TDockNode> node;
        // A host left with fewer than two visible pages dissolves: it is
        // named here, its hidden pages are handed back to be floated, and
        // its last visible page (if any) takes its place.
        QWidget* dissolvedHost = nullptr;
        QWidget* replacement = nullptr;
        std::vector<std::unique_ptr<TDockNode>> floated;
    };
    // Takes a window, page or host out of the tree.
    TTaken Take(TDockNode* node);

private:
    std::unique_ptr<TDockNode> Detach(TDockNode* node);
    void Replace(TDockNode* old, std::unique_ptr<TDockNode> with, std::unique_ptr<TDockNode>* out);
    void Collapse(TDockNode* split);

    std::unique_ptr<TDockNode> m_root;
    int m_nextOrder = 1;
};

// ---------------------------------------------------------------- drop zone

// One visible window or host of the area, as the pointer sees it.
struct TDropTarget {
    QRect rect;                // in area coordinates
    bool isHost = false;       // a tabbed host
    bool isDragged = false;    // the dragged window itself
    bool holdsDragged = false; // the host the dragged page comes from
};

struct TDropChoice {
    TDockZone zone = TDockZone::None;
    int target = -1;
    QRect preview; // where the window would go, in area coordinates
};

// Whether a window with this Tag may join an existing tabbed host: windows
// with gradient captions (Tag 1 or 2) never do. Two windows dropped one onto
// the other make a new host whatever their Tags.
bool MayBePage(int tag);

// Where a drop at pointer lands. Over the middle three fifths (each way) of
// a window: a new tabbed host of the two, unless the dragged window is a
// host (it may only join another host); over the middle of a host: its next
// page, unless it is the dragged page's own host or the dragged window may
// not join a host. Elsewhere over a window: beside it at the nearest edge,
// taking half of it. Over an empty area: the whole area. Outside: floating.
TDropChoice ChooseDropZone(const QRect& area, const std::vector<TDropTarget>& targets,
                           const QPoint& pointer, bool draggedIsHost, bool draggedMayBePage);

// ------------------------------------------------------------ layout record

// One zone of the layout record: orientation 0 for a window, 1 for zones
// one above the other, 2 for zones side by side; the limit is where the zone
// ends along its parent's split (for the root: the area's extent across the
// root's split).
struct TLayoutZone {
    uint8_t orientation = 0;
    int32_t limit = 0;
    QString name;
    std::vector<TLayoutZone> children;
};

// Writes the record that follows the settings block: version 0x40000, the
// names of the hidden windows, the top extent, the zones in pre-order (level,
// orientation byte, limit, name as int32 length + Windows-1251 bytes), -1.
void WriteLayoutRecord(TStream& stream, const std::vector<QString>& hiddenNames, int32_t topExtent,
                       const TLayoutZone& root);
