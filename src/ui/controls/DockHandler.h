#pragma once
// The docking manager: one object for the program, created by the first
// dock panel with the main window as owner (and freed with it). It keeps
// the registered dock panels, tabbed hosts and other hosts, the floating
// windows, the tab style, and runs the mouse drag that moves windows
// between the docking area, tabbed hosts and floating.
#include "ui/controls/DockTree.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QRubberBand;
class QWidget;
class TDockFrame;
class TDockPanel;
class TPageControlHost;

class TDockHandler : public QObject {
    Q_OBJECT

public:
    explicit TDockHandler(QWidget* owner);
    ~TDockHandler() override;

    static TDockHandler* Instance();
    QWidget* Owner() const { return m_owner; }

    // Tabs get two raised bars while the decoration switch is on.
    bool Decoration() const { return m_decoration; }
    void SetDecoration(bool on) { m_decoration = on; }
    // 0, 1 or 2 (see TDockTabBar).
    int TabStyle() const { return m_tabStyle; }
    void SetTabStyle(int style);

    void RegisterDockPanel(TDockPanel* panel);
    void UnregisterDockPanel(TDockPanel* panel);
    void RegisterPageControlHost(TPageControlHost* host);
    void UnregisterPageControlHost(TPageControlHost* host);
    void RegisterOtherHost(QWidget* host);
    void UnregisterOtherHost(QWidget* host);
    const QList<TDockPanel*>& DockPanels() const { return m_panels; }
    const QList<TPageControlHost*>& PageControlHosts() const { return m_hosts; }
    const QList<QPointer<QWidget>>& OtherHosts() const { return m_otherHosts; }

    // The owner's actions whose window-wide keys act in a floating window
    // that holds an app window ("DockAppWindow") as they do in the owner:
    // such a frame carries them while it floats.
    void SetOwnerActions(const QList<QAction*>& actions);

    // Floats a window (docked, a page, floating or not yet managed) with
    // its frame's top-left corner at topLeft (screen coordinates).
    void FloatWindow(QWidget* window, const QPoint& topLeft);
    bool IsFloating(const QWidget* window) const;
    // A page of a tabbed host (docked or floating) becomes the page shown.
    void ShowPage(QWidget* window);
    // The floating windows and hosts.
    QList<QWidget*> FloatingWindows() const;
    // The panel in whose area the window (or its host) is docked.
    TDockPanel* PanelOf(const QWidget* window) const;
    // The frame around a managed window; null for others.
    TDockFrame* FrameOf(const QWidget* window) const;

    // The mouse drag. StartDrag takes the dragged window, the pointer and
    // where within the window's frame it was grabbed.
    void StartDrag(QWidget* window, const QPoint& global, const QPoint& hotSpot);
    void DragMove(const QPoint& global);
    void Drop(const QPoint& global);
    void CancelDrag();
    bool Dragging() const { return !m_dragWindow.isNull(); }
    // The rectangle the preview shows (screen coordinates), empty when none.
    QRect PreviewRect() const;

    // ---- for the dock panels and hosts
    TDockFrame* EnsureFrame(QWidget* window);
    std::unique_ptr<TDockNode> Take(QWidget* window, QWidget** dissolvedHost,
                                    QWidget** replacement);
    void FloatNode(std::unique_ptr<TDockNode> node, const QPoint& topLeft);
    TPageControlHost* NewHost();
    // Puts the host's page frames into its tab control.
    void ShowPages(TDockNode* tabs);
    void PageChanged(TPageControlHost* host, int index);
    void DissolveHost(QWidget* host);
    // A frame is going: its window is no longer watched.
    void FrameGone(TDockFrame* frame, QWidget* window);
    bool Rebuilding() const { return m_rebuilding > 0; }
    // While a hold lives, the windows the manager shows and hides are its
    // own rebuild, not the user's; it ends on every way out, a failure's
    // too, or the manager would ignore the user's windows from then on.
    class TRebuildHold {
    public:
        explicit TRebuildHold(TDockHandler& handler) : m_handler(handler) {
            ++m_handler.m_rebuilding;
        }
        ~TRebuildHold() { --m_handler.m_rebuilding; }
        TRebuildHold(const TRebuildHold&) = delete;
        TRebuildHold& operator=(const TRebuildHold&) = delete;

    private:
        TDockHandler& m_handler;
    };

signals:
    // A window was docked, moved within an area, or floated.
    void EndDock(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TFloating {
        TDockTree tree;
    };
    TDockNode* FindAnywhere(const QWidget* window, TDockTree** tree) const;
    void Forget(QWidget* window);
    void RebuildFloating(TDockTree& tree, const QPoint* topLeft);
    void WindowVisibilityChanged(QWidget* window, bool hidden);
    void WindowTitleChanged(QWidget* window);
    struct TDropPlan {
        TDockPanel* panel = nullptr;
        TDropChoice choice;
        QWidget* target = nullptr;
        int targetLength = 0;
    };
    TDropPlan PlanDrop(const QPoint& global) const;

    QWidget* m_owner;
    bool m_decoration = false;
    int m_tabStyle = 0;
    int m_rebuilding = 0;
    int m_hostCount = 0;
    QList<TDockPanel*> m_panels;
    QList<TPageControlHost*> m_hosts;
    QList<QPointer<QWidget>> m_otherHosts;
    std::vector<std::unique_ptr<TFloating>> m_floating;
    QList<QPointer<QAction>> m_ownerActions;
    std::map<const QWidget*, QPointer<TDockFrame>> m_frames;

    QPointer<QWidget> m_dragWindow;
    QPoint m_hotSpot;
    std::unique_ptr<QRubberBand> m_preview;
};

// The docking manager, created on the first call with that owner.
TDockHandler* DockHandler(QWidget* owner);
