#pragma once
// The docking area: windows dock into it side by side, one above the other,
// or as pages of tabbed hosts; the user moves them by dragging their caption
// strips (or tabs) with a preview of where they will land. The area is a
// view of its dock tree (DockTree.h) made of nested splitters.
#include "ui/controls/DockTree.h"

#include <QTabWidget>
#include <QWidget>
#include <unordered_map>

class TDockHandler;
class TPageControlHost;
class TStream;

class TDockPanel : public QWidget {
    Q_OBJECT

public:
    explicit TDockPanel(QWidget* parent = nullptr);
    ~TDockPanel() override;

    // Docks a window: beside target (Left, Top, Right, Bottom), as a page
    // with target (Tab), or beside the whole area when target is null.
    // A Tab request onto an existing host by a window with Tag 1 or 2, or
    // by a host onto a window, turns into Right. The window keeps its
    // visibility.
    void DockWindow(QWidget* window, QWidget* target = nullptr, TDockZone zone = TDockZone::Right);
    // Floats a docked window (or one of this area's pages) where it is.
    void UndockWindow(QWidget* window);
    // Hides a docked window; it keeps its place and shows there again.
    void CloseWindow(QWidget* window);
    bool IsDocked(const QWidget* window) const;
    // Every docked window, pages included, hosts not, in tree order.
    QList<QWidget*> DockedWindows() const;
    // The tabbed host holding the window as a page, or null.
    TPageControlHost* HostOf(const QWidget* window) const;
    const TDockTree& Tree() const { return m_tree; }

    // Tabs of the hosts made here.
    QTabWidget::TabPosition TabPosition() const { return m_tabPosition; }
    void SetTabPosition(QTabWidget::TabPosition position) { m_tabPosition = position; }

    // The layout record that follows a base's settings block. Raises
    // EWriteError (before writing anything) when a docked window has no
    // name.
    void WriteLayout(TStream& stream) const;

    // Lays the docked windows out again over the area's current size.
    void ResetBounds();

    // ---- for the docking manager
    std::vector<TDropTarget> DropTargets(const QWidget* dragged,
                                         std::vector<QWidget*>* windows) const;
    void Insert(std::unique_ptr<TDockNode> node, QWidget* target, TDockZone zone, int targetLength);
    std::unique_ptr<TDockNode> TakeNode(TDockNode* node, QWidget** dissolvedHost,
                                        QWidget** replacement);
    // Extent of a docked window along the split a drop at zone would make.
    int LengthOf(const QWidget* window, TDockZone zone) const;
    void Rebuild();
    void WindowVisibilityChanged(TDockNode* node);

private:
    QWidget* BuildView(TDockNode* node);
    static bool NodeVisible(const TDockNode* node);
    void UpdateVisibility();
    void SyncSizes();
    void SyncSizes(TDockNode* node);
    TLayoutZone LayoutZone(const TDockNode* node, bool isRoot) const;

    TDockHandler* m_handler;
    TDockTree m_tree;
    QWidget* m_rootView = nullptr;
    QWidget* m_parking;
    std::unordered_map<const TDockNode*, QWidget*> m_views;
    QTabWidget::TabPosition m_tabPosition = QTabWidget::North;
};
