/*
 * Builds and drives the lent-films panel. RefreshFriendTabs makes one tab per friend of the base
 * ActiveBase returns and records that base in m_shown. ShowFriendFilms acts only while the active
 * base is still m_shown, so stale tabs never reach a closed or different base. Deactivation stores
 * the base, tab and friend count, which RefreshIfChanged compares later to avoid needless
 * rebuilds. TFilmRelease's FilmsFreed drops lines at once and recounts on the next event-loop
 * pass, and a floating panel snaps to the main window when moved.
 */
#include "settings/SendFilms.h"

#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/FilmTitleModel.h"
#include "base/FriendsWork.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QListView>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

// Vertical and horizontal snaps are decided independently; in each, the panel's near edge is
// tested before its far edge. Example: a main frame at left 100, width 400 gives right 500; a
// panel at x 505 is 5 away, and 5 < 10, so x becomes 500 and the panel sits against the main
// window's right side; at x 510 the distance 10 is not below 10, so nothing moves.
QPoint SnapToWindow(const QRect& main, const QRect& panel) {
    const int left = main.left();
    const int top = main.top();
    const int right = main.left() + main.width();
    const int bottom = main.top() + main.height();
    int x = panel.x();
    int y = panel.y();
    const int w = panel.width();
    const int h = panel.height();
    // Panel top near main bottom hangs the panel below; failing that, panel bottom near main top
    // places it just above.
    if (std::abs(bottom - y) < 10)
        y = bottom;
    else if (std::abs(y + h - top) < 10)
        y = top - h;
    if (std::abs(right - x) < 10)
        x = right;
    else if (std::abs(x + w - left) < 10)
        x = left - w;
    return {x, y};
}

TViewSendFilmForm::TViewSendFilmForm(QWidget* parent) : TPaneWindow(parent) {
    // Qt::Window makes the floating panel a top-level window of its own.
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("ViewSendFilmForm"));
    setWindowTitle(QStringLiteral("Отданные фильмы"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabSet1"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    layout->addWidget(m_tabs);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(m_group);
    m_list = new QListView(m_group);
    m_list->setObjectName(QStringLiteral("FilmsListBox"));
    m_model = new TFilmTitleModel(m_list);
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    groupLayout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    m_original = new QRadioButton(QStringLiteral("Оригинальное название"), m_group);
    m_original->setObjectName(QStringLiteral("mxFlatRadioButton1"));
    m_second = new QRadioButton(QStringLiteral("Второе название"), m_group);
    m_second->setObjectName(QStringLiteral("ShowRussian"));
    // Set before the toggled handler is connected, so no SetOriginal call results from it.
    m_second->setChecked(true);
    m_friends = new QPushButton(QStringLiteral(">>>"), m_group);
    m_friends->setObjectName(QStringLiteral("mxFlatButton1"));
    m_friends->setToolTip(QStringLiteral("Редактирование списка друзей"));
    m_friends->setFixedWidth(40);
    row->addWidget(m_original);
    row->addWidget(m_second);
    row->addStretch();
    row->addWidget(m_friends);
    groupLayout->addLayout(row);
    layout->addWidget(m_group, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, &TViewSendFilmForm::ShowFriendFilms);
    connect(m_original, &QRadioButton::toggled, this,
            [this](bool on) { m_model->SetOriginal(on); });
    connect(m_friends, &QPushButton::clicked, this, [this] {
        // Needs an active base; afterwards the tabs are rebuilt from the friend list as it now
        // stands.
        if (ActiveBase && ActiveBase() && ManageFriends) {
            ManageFriends();
            RefreshFriendTabs();
        }
    });
    // Controls stay disabled until RefreshFriendTabs finds a base with friends.
    EnableControls(false);
    resize(320, 360);
    connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this,
            &TViewSendFilmForm::FilmsFreed);
}

TViewSendFilmForm::~TViewSendFilmForm() = default;

void TViewSendFilmForm::EnableControls(bool on) {
    m_list->setEnabled(on);
    m_original->setEnabled(on);
    m_second->setEnabled(on);
}

void TViewSendFilmForm::Clear() {
    // The blocker keeps removeTab from emitting currentChanged into ShowFriendFilms while tabs are
    // removed.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_model->Clear();
    m_group->setTitle(QString());
    setWindowTitle(QStringLiteral("Отданные фильмы"));
    EnableControls(false);
    // A null m_shown makes ShowFriendFilms ignore every tab request until the tabs are rebuilt.
    m_shown = nullptr;
}

void TViewSendFilmForm::RefreshFriendTabs() {
    EnableControls(false);
    TFilmClass* base = ActiveBase ? ActiveBase() : nullptr;
    // No base, or an empty friend list, leaves the panel cleared and disabled.
    if (!base || base->Friends.empty()) {
        Clear();
        return;
    }
    {
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        for (const TOneFriend& f : base->Friends) {
            const int tab = m_tabs->addTab(f.Name);
            // The tab holds the friend's id: the friend list may move.
            m_tabs->setTabData(tab, f.Id);
        }
        // Still under the blocker, so tab 0 is selected silently; its films are shown explicitly
        // below.
        m_tabs->setCurrentIndex(0);
    }
    // m_shown must be set first, because ShowFriendFilms refuses any base other than m_shown.
    m_shown = base;
    EnableControls(true);
    ShowFriendFilms(0);
}

void TViewSendFilmForm::ShowFriendFilms(int tab) {
    TFilmClass* base = ActiveBase ? ActiveBase() : nullptr;
    // A tab holds a friend id of the base the tabs were made from.
    if (tab < 0 || tab >= m_tabs->count() || !base || base != m_shown)
        return;
    const int32_t id = m_tabs->tabData(tab).toInt();
    TLentCounts counts = CountLentFilms(base->Films, id);
    m_group->setTitle(LentGroupCaption(counts));
    setWindowTitle(LentWindowCaption(counts));
    // The radio state picks which title each line shows; the counted list is moved into the model.
    m_model->SetFilms(std::move(counts.List), m_original->isChecked());
}

void TViewSendFilmForm::RefreshIfChanged() {
    TFilmClass* base = ActiveBase ? ActiveBase() : nullptr;
    if (!base) {
        Clear();
        return;
    }
    // The tabs may show another base, or none, whatever was remembered.
    if (base != m_lastBase || base != m_shown || int(base->Friends.size()) != m_lastFriends) {
        RefreshFriendTabs();
        return;
    }
    // Otherwise only the remembered tab is reselected, if it still exists; that emits
    // currentChanged and reloads its films.
    if (m_lastTab >= 0 && m_lastTab < m_tabs->count() && m_tabs->currentIndex() != m_lastTab)
        m_tabs->setCurrentIndex(m_lastTab);
}

// The remembered and the shown base are checked separately, since they can differ.
void TViewSendFilmForm::ForgetBase(const TFilmClass* base) {
    if (m_lastBase == base) {
        m_lastBase = nullptr;
        m_lastTab = -1;
        m_lastFriends = 0;
    }
    if (m_shown == base)
        Clear();
}

void TViewSendFilmForm::FilmsFreed(const TFreedFilms& freed) {
    if (freed.WholeBase()) {
        ForgetBase(freed.Base());
        return;
    }
    if (freed.Base() != m_shown)
        return;
    // Lines go now, before the films are freed; the zero-delay timer recounts afterwards and
    // checks again that the same base is both active and shown.
    m_model->ForgetFilms(freed);
    // The counts are taken again once the films are gone.
    QTimer::singleShot(0, this, [this] {
        TFilmClass* base = ActiveBase ? ActiveBase() : nullptr;
        if (base && base == m_shown)
            ShowFriendFilms(m_tabs->currentIndex());
    });
}

void TViewSendFilmForm::FormDeactivate() {
    TPaneWindow::FormDeactivate();
    TFilmClass* base = ActiveBase ? ActiveBase() : nullptr;
    m_lastBase = base;
    // Without a base, tab 0 and zero friends are stored.
    m_lastTab = base ? m_tabs->currentIndex() : 0;
    m_lastFriends = base ? int(base->Friends.size()) : 0;
}

void TViewSendFilmForm::changeEvent(QEvent* event) {
    // Only losing activation counts as deactivation; gaining it does nothing here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
    TPaneWindow::changeEvent(event);
}

void TViewSendFilmForm::moveEvent(QMoveEvent* event) {
    TPaneWindow::moveEvent(event);
    // Only a floating panel snaps: docked, its place is the dock area's.
    QWidget* main = MainWindow.data();
    // m_snapping stops the move below from re-entering this snap; isWindow is false while docked.
    if (m_snapping || !isWindow() || !main || main == this)
        return;
    const QRect frame = frameGeometry();
    const QPoint snapped = SnapToWindow(main->frameGeometry(), frame);
    if (snapped == frame.topLeft())
        return;
    m_snapping = true;
    move(snapped);
    m_snapping = false;
}
