#pragma once
// The tabbed host: windows dropped onto the middle of a docked window
// become its pages. It dissolves when an undock leaves fewer than two
// visible pages (the docking manager does that, see DockTree.h).
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <vector>

class TDockHandler;
class TDockFrame;

// Owner-drawn tabs, sized by the manager's tab style: style 0 (w + 96) x 30,
// style 1 (w + 112) x 30, style 2 (w + 32) x 26, where w is 8 with the
// decoration switch on (two raised bars) and 10 without.
class TDockTabBar : public QTabBar {
    Q_OBJECT

public:
    TDockTabBar(TDockHandler* handler, QWidget* parent);
    static QSize TabSize(int tabStyle, bool decoration);
    // Sizes the tabs again (after the tab style changed).
    void Relayout();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawTab(QPainter& p, int index, const QRect& r, bool active) const;

    QPointer<TDockHandler> m_handler;
    int m_pressIndex = -1;
    QPoint m_pressPos;
};

class TPageControlHost : public QWidget {
    Q_OBJECT

public:
    TPageControlHost(TDockHandler* handler, const QString& name);
    ~TPageControlHost() override;

    QTabWidget* PageControl() const { return m_pageControl; }
    TDockTabBar* TabBar() const { return m_tabBar; }
    // Shows these page frames as tabs; hidden ones keep their tab hidden.
    void SetPages(const std::vector<TDockFrame*>& pages, const std::vector<bool>& hidden,
                  int active);
    QWidget* PageWindow(int index) const;
    int PageCount() const { return m_pageControl->count(); }
    void SetTabPosition(QTabWidget::TabPosition position);
    // Titles of the tabs and the host's caption (the shown page's title).
    void RefreshTitles();

protected:
    // The host's close box closes the page shown, as a window's closes the
    // window; the host itself goes only when its pages leave it.
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<TDockHandler> m_handler;
    QTabWidget* m_pageControl;
    TDockTabBar* m_tabBar;
    bool m_settingPages = false;
};
