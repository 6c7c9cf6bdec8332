/*
 * Hosts docked windows as tabs in a tab widget whose own tab bar draws the tabs and lets a tab be
 * dragged off through a TDockHandler. TPageControlHost registers with the handler when constructed
 * and unregisters when destroyed. SetPages rebuilds every tab from dock frames while
 * m_settingPages holds back the current-page callback. RefreshTitles names the tabs after their
 * windows and the host after the shown page. The tab bar gets its tab size and drawing from the
 * handler's TabStyle and Decoration; pressing a tab, moving past the drag distance and releasing
 * drags that page's window and drops it.
 */
#include "ui/controls/PageControlHost.h"

#include "ui/controls/DockFrame.h"
#include "ui/controls/DockHandler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QVBoxLayout>

// ---------------------------------------------------------------- tab bar

namespace {

// A pagecontrol that lets us give it our own tab bar.
class TPageControl : public QTabWidget {
public:
    // Makes QTabWidget's protected setTabBar callable from the host.
    explicit TPageControl(QWidget* parent) : QTabWidget(parent) {}
    using QTabWidget::setTabBar;
};

// A tab names its window by the caption, a window whose caption is a file's
// path (property "fileCaption") by the file's name: the tab is too narrow
// for a folder.
QString TabTextOf(const QWidget* window) {
    if (!window)
        return {};
    const QString title = window->windowTitle();
    // A caption without "/" is shown whole even for a file window; "/data/film.txt" shows as
    // "film.txt".
    if (!window->property("fileCaption").toBool() || !title.contains(QLatin1Char('/')))
        return title;
    return QFileInfo(title).fileName();
}

// A raised bar two pixels wide: light on the left, dark on the right.
void RaisedBar(QPainter& p, const QPalette& pal, int left, int top, int right, int bottom) {
    // An empty or inverted span draws nothing.
    if (bottom <= top)
        return;
    p.fillRect(QRect(left, top, 1, bottom - top), pal.color(QPalette::Light));
    // One light pixel at left and one dark pixel at right - 1: left 3 and right 5 give columns 3
    // and 4.
    p.fillRect(QRect(right - 1, top, 1, bottom - top), pal.color(QPalette::Dark));
}

} // namespace

TDockTabBar::TDockTabBar(TDockHandler* handler, QWidget* parent)
    : QTabBar(parent), m_handler(handler) {
    setExpanding(false);
    setElideMode(Qt::ElideMiddle);
    setMouseTracking(true); // hot tracking
    setDrawBase(false);
}

QSize TDockTabBar::TabSize(int tabStyle, bool decoration) {
    // Decorated tabs are 2 pixels narrower: style 1 is 122 x 30 without decoration and 120 x 30
    // with it. Style 2 draws no caption and is 40 or 42 wide; any unknown style is sized as style
    // 0.
    const int w = decoration ? 8 : 10;
    switch (tabStyle) {
    case 2:
        return {w + 32, 26};
    case 1:
        return {w + 112, 30};
    default:
        return {w + 96, 30};
    }
}

void TDockTabBar::Relayout() {
    // Setting the elide mode makes the bar measure its tabs again.
    setElideMode(elideMode());
    update();
}

QSize TDockTabBar::tabSizeHint(int) const {
    // Every tab has the same size whatever its text; without a handler, style 0 without decoration
    // is used.
    return m_handler ? TabSize(m_handler->TabStyle(), m_handler->Decoration()) : TabSize(0, false);
}

void TDockTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Hidden tabs are skipped, and each visible tab is drawn by DrawTab rather than by the style.
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            DrawTab(p, i, tabRect(i), i == currentIndex());
}

void TDockTabBar::DrawTab(QPainter& p, int index, const QRect& r, bool active) const {
    if (!m_handler)
        return;
    const QPalette& pal = palette();
    // R and B are one past the right and bottom edges, so the outline is drawn at R - 1 and B - 1.
    const int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    const bool bottomTabs = shape() == QTabBar::RoundedSouth || shape() == QTabBar::TriangularSouth;
    p.fillRect(r, pal.color(active ? QPalette::Window : QPalette::Button));
    // The tab's own outline.
    p.setPen(pal.color(QPalette::Light));
    // For tabs below the pages, the light edge starts and the dark line runs along the bottom, the
    // edge away from the pages.
    p.drawLine(L, bottomTabs ? B - 1 : T, L, bottomTabs ? T : B - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(R - 1, T, R - 1, B - 1);
    p.drawLine(L, bottomTabs ? B - 1 : T, R - 1, bottomTabs ? B - 1 : T);

    // Decoration adds two grip bars. On inactive tabs they sit nearer the left edge; on active
    // tabs they sit further in, and their height depends on the tab side.
    if (m_handler->Decoration()) {
        if (!active) {
            RaisedBar(p, pal, L + 3, T + 7, L + 5, B - 5);
            RaisedBar(p, pal, L + 6, T + 7, L + 8, B - 5);
        } else if (!bottomTabs) {
            RaisedBar(p, pal, L + 7, T + 7, L + 9, B - 11);
            RaisedBar(p, pal, L + 10, T + 7, L + 12, B - 11);
        } else {
            RaisedBar(p, pal, L + 7, T + 9, L + 9, B - 9);
            RaisedBar(p, pal, L + 10, T + 9, L + 12, B - 9);
        }
    }

    QPoint at;
    switch (m_handler->TabStyle()) {
    case 0:
        at = {L + 27, T + 6};
        break;
    case 1:
        // In style 1 the active tab's caption sits further right and lower; on inactive tabs it is
        // at T + 7 for bottom tabs and T + 10 otherwise.
        at = active ? QPoint(L + 38, T + 9) : QPoint(L + 34, bottomTabs ? T + 7 : T + 10);
        break;
    default:
        return; // style 2 draws no caption
    }
    // The caption box is clipped 4 pixels short of the tab's right edge, and the text is elided in
    // the middle to fit. A 120-wide tab in style 0 leaves 116 - 27 = 89 pixels.
    const QRect text(at, QPoint(L + 27 + r.width(), B));
    const QRect clipped = text.intersected(QRect(L, T, R - L - 4, B - T));
    p.setPen(pal.color(QPalette::ButtonText));
    p.drawText(clipped, Qt::AlignLeft | Qt::AlignTop,
               fontMetrics().elidedText(tabText(index), Qt::ElideMiddle, clipped.width()));
}

void TDockTabBar::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        // tabAt gives -1 off the tabs, so a press between tabs never starts a drag.
        m_pressIndex = tabAt(m_pressPos);
    }
}

void TDockTabBar::mouseMoveEvent(QMouseEvent* event) {
    // Without a press on a tab, the bar keeps its own hover tracking.
    if (m_pressIndex < 0 || !m_handler) {
        QTabBar::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    if (!m_handler->Dragging()) {
        if ((event->position().toPoint() - m_pressPos).manhattanLength() <
            QApplication::startDragDistance())
            return;
        // The bar's parent is the tab widget, whose parent is the host, as the host's constructor
        // sets them up.
        auto* host = qobject_cast<TPageControlHost*>(parentWidget()->parentWidget());
        QWidget* page = host ? host->PageWindow(m_pressIndex) : nullptr;
        if (!page) {
            // A tab with no dock frame window cannot be dragged, and the press is forgotten so
            // later moves go to the bar.
            m_pressIndex = -1;
            return;
        }
        // The page floats about where its tab was grabbed.
        m_handler->StartDrag(page, mapToGlobal(m_pressPos),
                             m_pressPos - tabRect(m_pressIndex).topLeft());
    }
    // Once dragging, every move goes to the handler and the bar's own move handling is skipped.
    m_handler->DragMove(global);
}

void TDockTabBar::mouseReleaseEvent(QMouseEvent* event) {
    // Read before m_pressIndex is cleared. A drag is dropped only on the left button, and then the
    // bar does not see the release.
    const bool wasDragging = m_pressIndex >= 0 && m_handler && m_handler->Dragging();
    m_pressIndex = -1;
    if (wasDragging && event->button() == Qt::LeftButton) {
        m_handler->Drop(event->globalPosition().toPoint());
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- host

TPageControlHost::TPageControlHost(TDockHandler* handler, const QString& name)
    : m_handler(handler) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pageControl = new TPageControl(this);
    m_pageControl = pageControl;
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    // The tab bar is parented to the tab widget, which mouseMoveEvent relies on to find the host
    // two parents up.
    m_tabBar = new TDockTabBar(handler, m_pageControl);
    pageControl->setTabBar(m_tabBar);
    m_tabBar->setExpanding(false); // the tab control sets its own choice
    layout->addWidget(m_pageControl);
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // Ignored while SetPages rebuilds the tabs, since removing and adding tabs changes the
        // current index.
        if (m_settingPages || !m_handler)
            return;
        m_handler->PageChanged(this, index);
        RefreshTitles();
        // The page the user turned to takes the focus, so a base window
        // shown by its tab becomes the active base.
        if (QWidget* page = PageWindow(index); page && isActiveWindow())
            page->setFocus(Qt::TabFocusReason);
    });
    handler->RegisterPageControlHost(this);
}

TPageControlHost::~TPageControlHost() {
    if (m_handler)
        m_handler->UnregisterPageControlHost(this);
}

void TPageControlHost::SetTabPosition(QTabWidget::TabPosition position) {
    m_pageControl->setTabPosition(position);
}

void TPageControlHost::SetPages(const std::vector<TDockFrame*>& pages,
                                const std::vector<bool>& hidden, int active) {
    m_settingPages = true;
    // Every tab is removed first; removeTab does not delete the page widgets, and addTab takes
    // them back below.
    while (m_pageControl->count() > 0)
        m_pageControl->removeTab(0);
    for (size_t i = 0; i < pages.size(); ++i) {
        TDockFrame* frame = pages[i];
        // A page shows no grabber of its own; its tab is grabbed instead.
        frame->SetGrabberVisible(false);
        m_pageControl->addTab(frame, TabTextOf(frame->Window()));
        // hidden needs an entry for every page; a hidden page keeps its index but shows no tab.
        m_pageControl->setTabVisible(int(i), !hidden[i]);
    }
    // An active index out of range leaves whatever page the tab widget made current.
    if (active >= 0 && active < m_pageControl->count())
        m_pageControl->setCurrentIndex(active);
    m_settingPages = false;
    // Titles are refreshed once after the rebuild, because the callback did not run during it.
    RefreshTitles();
}

QWidget* TPageControlHost::PageWindow(int index) const {
    // Null for an index out of range or for a page that is not a dock frame.
    auto* frame = qobject_cast<TDockFrame*>(m_pageControl->widget(index));
    return frame ? frame->Window() : nullptr;
}

void TPageControlHost::RefreshTitles() {
    for (int i = 0; i < m_pageControl->count(); ++i)
        if (QWidget* page = PageWindow(i))
            m_pageControl->setTabText(i, TabTextOf(page));
    QWidget* shown = PageWindow(m_pageControl->currentIndex());
    // The host shows the full caption of the current page, not the shortened tab text.
    setWindowTitle(shown ? shown->windowTitle() : QString());
}

void TPageControlHost::closeEvent(QCloseEvent* event) {
    // The host itself never closes; only the shown page is asked to close, and only when its tab
    // is visible.
    event->ignore();
    const int shown = m_pageControl->currentIndex();
    if (QWidget* page = PageWindow(shown); page && m_pageControl->isTabVisible(shown))
        page->close();
}
