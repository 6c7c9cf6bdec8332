#pragma once
// The main window's side panes (description, details, disk links), the
// recycle-bin window and its badge: made with the main window, living as
// long as it; their menu items, activation Tags, placements, and letting go
// of films and bases that are freed.
#include "base/Host.h"
#include "ui/controls/DockTree.h"

#include <QObject>

class QWidget;
class TCommentForm;
class TDetailsForm;
class TFilmClass;
class TForm1;
class TPaneWindow;
class TRecycledForm;
class TTrashForm;
class TViewLinksForm;
class TViewSendFilmForm;
class TFreedFilms;
struct TFilmType;

// The program's pictures of the panes and the highlight buttons.
void InitPaneResources();

class TSidePanes : public QObject {
    Q_OBJECT
public:
    explicit TSidePanes(TForm1& form);

    TCommentForm* CommentForm() const { return m_comment; }
    TDetailsForm* DetailsForm() const { return m_details; }
    TViewLinksForm* ViewLinksForm() const { return m_links; }
    TTrashForm* TrashForm() const { return m_trash; }
    TRecycledForm* RecycledForm() const { return m_recycled; }
    TViewSendFilmForm* LentPanel() const { return m_lent; }
    // The window a settings-block record stands for; null for the others.
    QWidget* WindowFor(THost::TSettingsWindow window) const;

    // A base became active: Tags, badge, bin list, detail rows.
    void BaseActivated(TFilmClass* base);
    // The captions of the panes follow the gradient switch of the base (none:
    // gradient), keeping whether each is active.
    void FollowGradient(const TFilmClass* base);
    // Films (or a whole base) are about to be freed: nothing may keep them.
    void FilmsFreed(const TFreedFilms& freed);
    // The bin changed: list and badge follow.
    void RecycleBinChanged();
    void UpdateDetailsRowHeights(TFilmClass* base);

    // Where the first base window goes when panes were docked before it (a
    // base's placements restored them): beside the panes docked at the side,
    // else above those docked below. Null when no pane is docked.
    QWidget* FirstBaseNeighbour(TDockZone& zone) const;

    // Placement from a settings block: shown, docked, or (the badge) moved.
    void ShowWindow(THost::TSettingsWindow window);
    void DockWindow(THost::TSettingsWindow window);
    void PlaceWindow(THost::TSettingsWindow window, const QRect& bounds);

    // Menu items of the "Окна" and "Статистика" menus.
    void ContentsMenuItemClick();
    void DetailsMenuItemClick(bool checked);
    void LinksMenuItemClick(bool checked);
    void RecycledMenuItemClick(bool checked);
    void OpenTrashMenuItemClick();
    // "Показать окно отданных фильмов": the lent-films panel, its tabs made
    // anew when it is shown.
    void LentMenuItemClick(bool checked);

private:
    void ShowPane(TPaneWindow* pane, bool visible);
    void FocusChanged(QWidget* old, QWidget* now);
    void FollowMenu(const char* item, TPaneWindow* pane);

    TForm1& m_form;
    // Children of the main window, alive as long as this object.
    TCommentForm* m_comment;
    TDetailsForm* m_details;
    TViewLinksForm* m_links;
    TTrashForm* m_trash;
    TRecycledForm* m_recycled;
    // Made at start; floating it has no parent (a taskbar entry of its own).
    TViewSendFilmForm* m_lent;
};
