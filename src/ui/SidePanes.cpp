/*
 * Makes the side panes and the recycle-bin badge as hidden children of the main window and ties
 * each to a menu action. Triggering an action shows or hides its window, and the window's
 * VisibilityChanged signal sets the action's check mark back, whoever changed it. Application
 * focus changes are mapped to the pane that encloses each widget, so one pane is deactivated and
 * another activated, and these calls set the caption Tags. Settings blocks show, dock or move
 * windows through WindowFor. Freed films and bases are cleared from the comment, links and trash
 * panes before they go away.
 */
#include "ui/SidePanes.h"

#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/MyUtils.h"
#include "settings/SendFilms.h"
#include "ui/Details.h"
#include "ui/Recycled.h"
#include "ui/Trash.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/ViewLinks.h"
#include "ui/controls/DockHandler.h"
#include "ui/controls/DockPanel.h"

#include <QAction>
#include <QApplication>

void InitPaneResources() {
    Q_INIT_RESOURCE(panes);
}

namespace {

// Walks up the parent chain, so focus on any control inside a pane counts as focus on that pane.
// Returns null when no ancestor is a pane.
TPaneWindow* PaneOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* pane = qobject_cast<TPaneWindow*>(w))
            return pane;
    return nullptr;
}

} // namespace

TSidePanes::TSidePanes(TForm1& form) : QObject(&form), m_form(form) {
    setObjectName(QStringLiteral("SidePanes"));
    InitPaneResources();
    // One callback is shared by the panes, the badge and the lent panel. It looks up the dock area
    // on each call and does nothing while there is none.
    const auto repaint = [this] {
        if (TDockPanel* area = m_form.DockArea())
            area->update();
    };
    m_comment = new TCommentForm(&form);
    m_details = new TDetailsForm(&form);
    m_links = new TViewLinksForm(&form);
    m_trash = new TTrashForm(&form);
    for (TPaneWindow* pane :
         {static_cast<TPaneWindow*>(m_comment), static_cast<TPaneWindow*>(m_details),
          static_cast<TPaneWindow*>(m_links), static_cast<TPaneWindow*>(m_trash)}) {
        // As tool windows the panes float above the main window when undocked. They stay hidden
        // until a menu item or a settings block shows them.
        pane->setWindowFlags(Qt::Tool);
        pane->hide();
        pane->MainForm = &form;
        pane->OnRepaintHost = repaint;
    }
    m_comment->DetailsForm = m_details;
    m_comment->ViewLinksForm = m_links;
    m_recycled = new TRecycledForm(&form);
    m_recycled->hide();
    m_recycled->OnRepaintHost = repaint;
    m_recycled->OnToggleTrash = [this] { OpenTrashMenuItemClick(); };
    // The lent-films panel belongs to the main window and is not made here; it is only hidden and
    // wired like the panes.
    m_lent = &form.SendFilmsPanel();
    m_lent->hide();
    m_lent->OnRepaintHost = repaint;

    const struct {
        const char* Name;
        void (TSidePanes::*Handler)(bool);
    } items[] = {
        {"DetailsMenuItem", &TSidePanes::DetailsMenuItemClick},
        {"LinksMenuItem", &TSidePanes::LinksMenuItemClick},
        {"RecycledMenuItem", &TSidePanes::RecycledMenuItemClick},
    };
    for (const auto& item : items) {
        const QString name = QString::fromLatin1(item.Name);
        form.MarkCommandBuilt(name);
        // These items are checkable, so the handler gets the new checked state from triggered.
        connect(form.Command(name), &QAction::triggered, this, item.Handler);
    }
    // These two toggle from the window's current visibility, so their handlers take no argument.
    for (const char* name : {"ContentsMenuItem", "OpenTrashMenuItem"})
        form.MarkCommandBuilt(QString::fromLatin1(name));
    connect(form.Command(QStringLiteral("ContentsMenuItem")), &QAction::triggered, this,
            &TSidePanes::ContentsMenuItemClick);
    connect(form.Command(QStringLiteral("OpenTrashMenuItem")), &QAction::triggered, this,
            &TSidePanes::OpenTrashMenuItemClick);
    FollowMenu("ContentsMenuItem", m_comment);
    FollowMenu("DetailsMenuItem", m_details);
    FollowMenu("LinksMenuItem", m_links);
    FollowMenu("OpenTrashMenuItem", m_trash);
    // The panel's visibility drives the check mark of its menu item.
    FollowMenu("SendFilmsMenuItem", m_lent);
    connect(m_recycled, &TRecycledForm::VisibilityChanged,
            form.Command(QStringLiteral("RecycledMenuItem")), &QAction::setChecked);

    connect(qApp, &QApplication::focusChanged, this, &TSidePanes::FocusChanged);
    if (TDockHandler* docking = TDockHandler::Instance())
        connect(docking, &TDockHandler::EndDock, this, [this](QWidget* window) {
            // Only the details pane reacts when a dock operation ends.
            if (window == m_details)
                m_details->FormEndDock();
        });
    // The bin list is filled once at start, before any base is activated.
    m_trash->RefreshList();
    connect(&TFilmRelease::Instance(), &TFilmRelease::FilmsFreed, this, &TSidePanes::FilmsFreed);
}

void TSidePanes::FollowMenu(const char* item, TPaneWindow* pane) {
    connect(pane, &TPaneWindow::VisibilityChanged, m_form.Command(QString::fromLatin1(item)),
            &QAction::setChecked);
}

QWidget* TSidePanes::WindowFor(THost::TSettingsWindow window) const {
    switch (window) {
    case THost::swComment:
        return m_comment;
    case THost::swTrash:
        return m_trash;
    case THost::swRecycled:
        return m_recycled;
    case THost::swDetails:
        return m_details;
    case THost::swSendFilms:
        return m_lent;
    default:
        return nullptr;
    }
}

void TSidePanes::FocusChanged(QWidget* old, QWidget* now) {
    TPaneWindow* from = PaneOf(old);
    TPaneWindow* to = PaneOf(now);
    // Moving focus within one pane, or between widgets outside any pane, changes no Tag.
    if (from == to)
        return;
    // Deactivation comes first, because only FormActivate repaints the host, and that repaint
    // should already see both new Tags.
    if (from)
        from->FormDeactivate();
    if (to)
        to->FormActivate();
}

void TSidePanes::FollowGradient(const TFilmClass* base) {
    // No base counts as gradient, the same rule TPaneWindow::FormActivate uses.
    const bool gradient = !base || base->UseGradient != 0;
    for (TPaneWindow* pane :
         {static_cast<TPaneWindow*>(m_details), static_cast<TPaneWindow*>(m_comment),
          static_cast<TPaneWindow*>(m_links), static_cast<TPaneWindow*>(m_trash),
          static_cast<TPaneWindow*>(m_lent)})
        pane->setProperty("Tag", GradientCaptionTag(pane->Tag(), gradient));
    if (TDockPanel* area = m_form.DockArea())
        area->update();
}

void TSidePanes::BaseActivated(TFilmClass* base) {
    FollowGradient(base);
    // The badge and the bin list follow even a null base; the detail rows are set only when there
    // is a base.
    RecycleBinChanged();
    if (base) {
        m_details->SetRowCaptions(*base);
        UpdateDetailsRowHeights(base);
    }
}

void TSidePanes::FilmsFreed(const TFreedFilms& freed) {
    // The comment pane is cleared when it shows the freed base or the freed film; otherwise only
    // the links model forgets the films.
    if ((freed.WholeBase() && m_comment->ShownBase() == freed.Base()) ||
        freed.Contains(m_comment->ShownFilm()))
        m_comment->ClearPanes();
    else
        m_links->Model().ForgetFilms(freed);
    m_trash->FilmsFreed(freed);
}

void TSidePanes::RecycleBinChanged() {
    m_recycled->UpdateBadge();
    m_trash->RefreshList();
}

void TSidePanes::UpdateDetailsRowHeights(TFilmClass* base) {
    if (base)
        m_details->UpdateRowHeights(*base);
}

void TSidePanes::ShowPane(TPaneWindow* pane, bool visible) {
    if (visible) {
        // A pane shown for the first time docks into the main window's area.
        TDockPanel* area = m_form.DockArea();
        // A pane already docked, or floating under the dock handler, keeps its place. A pane in
        // neither state docks at the right (comment, trash) or at the bottom (the others).
        if (area && !area->IsDocked(pane) &&
            !(TDockHandler::Instance() && TDockHandler::Instance()->IsFloating(pane)))
            area->DockWindow(pane, nullptr,
                             pane == m_comment || pane == m_trash ? TDockZone::Right
                                                                  : TDockZone::Bottom);
        // The lent-films panel shows the active base as it is now.
        if (pane == m_lent)
            m_lent->RefreshFriendTabs();
    }
    pane->setVisible(visible);
}

void TSidePanes::ShowWindow(THost::TSettingsWindow window) {
    if (window == THost::swRecycled)
        m_recycled->show();
    else if (auto* pane = qobject_cast<TPaneWindow*>(WindowFor(window)))
        ShowPane(pane, true);
}

void TSidePanes::DockWindow(THost::TSettingsWindow window) {
    auto* pane = qobject_cast<TPaneWindow*>(WindowFor(window));
    TDockPanel* area = m_form.DockArea();
    // Settings blocks dock the details pane and the lent panel at the bottom and the others at the
    // right; a pane already docked is left alone.
    if (pane && area && !area->IsDocked(pane))
        area->DockWindow(pane, nullptr,
                         pane == m_details || pane == m_lent ? TDockZone::Bottom
                                                             : TDockZone::Right);
}

QWidget* TSidePanes::FirstBaseNeighbour(TDockZone& zone) const {
    const TDockPanel* area = m_form.DockArea();
    if (!area)
        return nullptr;
    // Hidden panes are docked too, and take no room.
    for (QWidget* pane : {static_cast<QWidget*>(m_comment), static_cast<QWidget*>(m_trash)})
        if (area->IsDocked(pane) && !pane->isHidden()) {
            zone = TDockZone::Left;
            return pane;
        }
    for (QWidget* pane : {static_cast<QWidget*>(m_details), static_cast<QWidget*>(m_links),
                          static_cast<QWidget*>(m_lent)})
        if (area->IsDocked(pane) && !pane->isHidden()) {
            zone = TDockZone::Top;
            return pane;
        }
    return nullptr;
}

void TSidePanes::PlaceWindow(THost::TSettingsWindow window, const QRect& bounds) {
    // Docked panes take their place in the area; the badge floats.
    if (window == THost::swRecycled)
        m_recycled->move(bounds.topLeft());
}

void TSidePanes::ContentsMenuItemClick() {
    // A hidden comment pane is shown, docking first if needed, and a visible one is hidden.
    ShowPane(m_comment, !m_comment->isVisible());
}

void TSidePanes::DetailsMenuItemClick(bool checked) {
    ShowPane(m_details, checked);
}

void TSidePanes::LinksMenuItemClick(bool checked) {
    ShowPane(m_links, checked);
}

void TSidePanes::RecycledMenuItemClick(bool checked) {
    // The badge bypasses ShowPane, so it is never docked.
    m_recycled->setVisible(checked);
}

void TSidePanes::OpenTrashMenuItemClick() {
    ShowPane(m_trash, !m_trash->isVisible());
}

void TSidePanes::LentMenuItemClick(bool checked) {
    ShowPane(m_lent, checked);
}

void TForm1::UpdateDetailsRowHeights(TFilmClass* base) {
    // The call is forwarded to the panes object; a null base changes nothing.
    m_panes->UpdateDetailsRowHeights(base);
}
