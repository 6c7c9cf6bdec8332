#pragma once
// What the dockable tool windows of the main window share: the activation
// Tag the docking manager reads, and snapping to the main window's edges
// while they float.
#include <QPointer>
#include <QWidget>
#include <functional>

class TPaneWindow : public QWidget {
    Q_OBJECT
public:
    explicit TPaneWindow(QWidget* parent = nullptr);

    int Tag() const { return property("Tag").toInt(); }
    // Activated: 2 (no base or gradient captions) or 4; deactivated: 1 or 3.
    virtual void FormActivate();
    virtual void FormDeactivate();

    // The main window the floating pane snaps to (not owned).
    QPointer<QWidget> MainForm;
    // Repaints the docking area (its captions follow the Tags).
    std::function<void()> OnRepaintHost;

signals:
    void VisibilityChanged(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void WatchTopLevel();
    QPointer<QWidget> m_topLevel;
    bool m_snapping = false;
};
