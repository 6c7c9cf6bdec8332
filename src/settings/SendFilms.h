#pragma once
// The lent-films panel "Отданные фильмы": one tab per friend of the active
// base, the films lent to the selected friend, and the counts of films and
// disks lent. It floats (with its own taskbar entry) or docks into the main
// window; it changes nothing itself.
#include "ui/PaneWindow.h"

#include <QPointer>
#include <functional>

class QGroupBox;
class QListView;
class QPushButton;
class QRadioButton;
class QTabBar;
class TFilmClass;
class TFilmTitleModel;
class TFreedFilms;

class TViewSendFilmForm : public TPaneWindow {
    Q_OBJECT
public:
    explicit TViewSendFilmForm(QWidget* parent = nullptr);
    ~TViewSendFilmForm() override;

    // The active base (not owned); null when none.
    std::function<TFilmClass*()> ActiveBase;
    // The friends manager on the active base (its ">>>").
    std::function<void()> ManageFriends;
    // The main window a floating panel snaps to.
    QPointer<QWidget> MainWindow;

    // Rebuilds the tabs from the active base's friends.
    void RefreshFriendTabs();
    // A base window was activated: rebuild only what changed.
    void RefreshIfChanged();
    void ShowFriendFilms(int tab);
    // The base is closing: nothing of it may be reached any more. The
    // panel showing another base keeps it.
    void ForgetBase(const TFilmClass* base);
    // Films are about to be freed: their lines go, the counts follow later.
    void FilmsFreed(const TFreedFilms& freed);
    // Remembers the active base, its tab and number of friends; Tag 1 or 3.
    void FormDeactivate() override;

    QTabBar* TabSet1() const { return m_tabs; }
    QGroupBox* GroupBox1() const { return m_group; }
    QListView* FilmsListBox() const { return m_list; }
    TFilmClass* RememberedBase() const { return m_lastBase; }
    // The base whose friends the tabs show; null when they show none.
    TFilmClass* ShownBase() const { return m_shown; }
    QRadioButton* OriginalRadio() const { return m_original; }
    QPushButton* FriendsButton() const { return m_friends; }

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void EnableControls(bool on);
    void Clear();

    QTabBar* m_tabs;
    QGroupBox* m_group;
    QListView* m_list;
    TFilmTitleModel* m_model;
    QRadioButton* m_original;
    QRadioButton* m_second;
    QPushButton* m_friends;

    TFilmClass* m_shown = nullptr;
    TFilmClass* m_lastBase = nullptr;
    int m_lastTab = -1;
    int m_lastFriends = 0;
    bool m_snapping = false;
};

// Where a floating panel moved to ends up: edges within 9 pixels of the main
// window's outer edges meet them.
QPoint SnapToWindow(const QRect& main, const QRect& panel);
