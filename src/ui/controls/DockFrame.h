#pragma once
// The frame the docking manager puts around every window it manages: a
// caption strip (the grabber) above the window. The strip shows the
// window's title, follows its caption Tag, closes it, and starts a drag.
//
// Docked windows are plain QWidgets. Their Tag is the dynamic property
// "Tag" (an int): 1 inactive and 2 active with a gradient caption, 3
// inactive and 4 active with a plain one. Windows with Tag 1 or 2 never
// become pages of a tabbed host. The component name written into the layout
// record is the window's objectName.
//
// A window that sets the property "DockAppWindow" to true floats as a plain
// window with a taskbar entry, the others as tool windows.
//
// Floating, the frame is a window of its own and is titled as the window it
// holds.
//
// A window that draws its own caption sets the property "DockOwnCaption"
// to true: its frame then shows no caption strip, and the window makes its
// caption a drag handle with MakeDockHandle.
// Whole: the inline members below convert the frame's QPointer to it.
#include "ui/controls/DockHandler.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class TDockFrame;

int DockTag(const QWidget* window);

// Follows one press, move and release on a drag handle and runs the
// docking manager's drag for the window once the pointer has moved far
// enough.
class TDockDragTracker {
public:
    void Press(const QPoint& local) {
        m_pressed = true;
        m_pressPos = local;
    }
    // True when the move belongs to a drag.
    bool Move(QWidget* handle, QWidget* window, const QPoint& local, const QPoint& global);
    // True when a drag ended here.
    bool Release(const QPoint& global);

private:
    bool m_pressed = false;
    QPoint m_pressPos;
};

// Makes handle (a window's own caption) drag the window in and out of the
// docking area; presses and clicks still reach the handle.
void MakeDockHandle(QWidget* handle, QWidget* window);

class TDockGrabber : public QWidget {
    Q_OBJECT

public:
    explicit TDockGrabber(TDockFrame* frame);
    QRect CloseRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDockFrame* m_frame;
    TDockDragTracker m_tracker;
    bool m_onClose = false;
};

class TDockFrame : public QWidget {
    Q_OBJECT

public:
    TDockFrame(QWidget* window, TDockHandler* handler);
    ~TDockFrame() override;
    QWidget* Window() const { return m_window; }
    TDockGrabber* Grabber() const { return m_grabber; }
    TDockHandler* Handler() const { return m_handler; }
    void SetGrabberVisible(bool visible);
    // The window is being destroyed: nothing may reach it any more.
    void ForgetWindow() { m_window = nullptr; }
    // The manager is going (or has let the frame go).
    void DetachHandler() { m_handler = nullptr; }
    // While the frame is a window of its own it carries these actions, so
    // that their window-wide keys act in it; placed into another window it
    // lets them go.
    void ShareActions(const QList<QAction*>& actions);

protected:
    bool event(QEvent* event) override;
    // Floating, the frame is a window of its own: the window manager's close
    // box closes the window it holds, as the caption's does.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_window;
    QPointer<TDockHandler> m_handler;
    TDockGrabber* m_grabber;
    QList<QPointer<QAction>> m_shared;
};
