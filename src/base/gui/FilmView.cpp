/*
 * Shows the base's film tree in a QTreeView that shares the tree's model and selection model. Each
 * cell is painted by a delegate that asks the view for a cell plan and draws it into one reusable
 * buffer before copying it out, and drawRow carries the base texture on past the last column.
 * Column order, widths and visibility come from the base's ViewModes in ApplyViewModes and flow
 * back into it when the user moves or resizes header sections, with m_applying keeping the
 * header's own signals from counting as user changes. The tree holds a pointer back to the view,
 * set last in the constructor and cleared in the destructor, while TreeDestroyed drops m_base so
 * that later handlers do nothing.
 */
#include "base/gui/FilmView.h"

#include "base/FilmClass.h"
#include "base/PaneTexts.h"
#include "base/SetupColors.h"
#include "base/gui/FilmArt.h"
#include "ui/controls/AlphaBitmaps.h"
#include "ui/controls/LookUpComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

// Wraps ImageOfTexture for the base's Texture; ApplyViewModes stores the result in m_texture, and
// a null image turns texture painting off in drawRow and clears HasTexture in Look.
QImage TextureToImage(const TFilmClass& base) {
    return ImageOfTexture(base.Texture);
}

namespace {

// Tiles the texture over Rect (widget coordinates) so that the pattern is
// fixed to the content: it runs on from row to row and moves with scrolling.
void TileTexture(QPainter& painter, const QImage& texture, const QRect& rect,
                 QPoint contentOrigin) {
    // Passing the negated content position as brush origin pins the pattern to the content; e.g.
    // content (120, 40) gives origin (-120, -40), so the point painted at (0, 0) shows the texture
    // from (120, 40). save and restore keep that origin from reaching later painting with the same
    // painter.
    painter.save();
    painter.setBrushOrigin(contentOrigin);
    painter.fillRect(rect, QBrush(texture));
    painter.restore();
}

} // namespace

// ------------------------------------------------------------------ delegate

TFilmDelegate::TFilmDelegate(TFilmView* view) : QAbstractItemDelegate(view), m_view(view) {}

// The width comes from the column's header section and the height from the view's row height,
// which is why SetRowHeight lays the items out again; the style option is not used.
QSize TFilmDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return QSize(m_view->header()->sectionSize(index.column()), m_view->RowHeight());
}

void TFilmDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Cells with zero width or height are skipped before any plan is made, so OnPaintPlan only
    // hears of cells that are painted.
    const QRect cell = option.rect;
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const TCellPlan plan = m_view->PlanFor(index, cell.size());
    if (OnPaintPlan)
        OnPaintPlan(index, plan);

    // The buffer grows in each dimension separately to the largest cell met so far and is never
    // shrunk; e.g. a 120x20 buffer meeting an 80x24 cell becomes 120x24. Only its top-left local
    // rectangle is painted and copied, so older pixels outside it stay unseen.
    if (m_buffer.width() < cell.width() || m_buffer.height() < cell.height())
        m_buffer = MakeBuffer24(std::max(m_buffer.width(), cell.width()),
                                std::max(m_buffer.height(), cell.height()));
    const QRect local(0, 0, cell.width(), cell.height());
    {
        // Painting goes into the buffer rather than the view so the state icons can be
        // alpha-blended onto the finished background before the text and lines go on top.
        QPainter p(&m_buffer);
        p.setClipRect(local);
        if (plan.HasFilm) {
            switch (plan.Background) {
            case TCellBackground::Back:
                p.fillRect(local, plan.Back);
                break;
            case TCellBackground::Texture: {
                // Content coordinates of the cell: its row times the row
                // height, its x plus the horizontal scroll.
                const QPoint content(cell.x() + m_view->horizontalScrollBar()->value(),
                                     index.row() * m_view->RowHeight());
                TileTexture(p, m_view->TextureImage(), local, -content);
                break;
            }
            case TCellBackground::Cursor:
                p.fillRect(local, plan.Cursor);
                break;
            // With the focus on this cell, the back colour fills the whole cell and only the
            // plan's CursorRect gets the cursor colour.
            case TCellBackground::FocusedCursor:
                p.fillRect(local, plan.Back);
                p.fillRect(plan.CursorRect, plan.Cursor);
                break;
            }
            // The QPainter is ended before AlphaDraw writes into the buffer directly, then begun
            // again with the clip set anew, because a fresh begin does not keep the earlier clip.
            p.end();
            // Each icon is cut to 16 pixels or to what is left of the cell from its position; e.g.
            // an icon at X 110 in a 120-wide cell is drawn 10 pixels wide.
            for (const TCellIcon& icon : plan.Icons)
                AlphaDraw(m_buffer, icon.X, plan.IconY, std::min(16, cell.width() - icon.X),
                          std::min(16, cell.height() - plan.IconY), StateIconImage(icon.Icon), 0,
                          0);
            p.begin(&m_buffer);
            p.setClipRect(local);
            p.setFont(plan.Font);
            p.setPen(plan.TextColor);
            p.drawText(plan.TextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, plan.Text);
        } else {
            // A cell with no film gets the palette's Base colour, which ApplyViewModes sets from
            // the base's BackColor.
            p.fillRect(local, option.palette.base());
        }
        // The focus rectangle takes precedence over the top line. It is shrunk by one pixel so
        // that its right and bottom edges fall inside the cell.
        if (plan.LinePen != Qt::NoPen && (plan.FocusRect || plan.TopLine)) {
            p.setPen(QPen(plan.LineColor, 1, plan.LinePen));
            p.setBrush(Qt::NoBrush);
            if (plan.FocusRect)
                p.drawRect(local.adjusted(0, 0, -1, -1));
            else
                p.drawLine(0, 0, local.width() - 1, 0);
        }
    }
    // Only the cell-sized part of the buffer is copied onto the view.
    painter->drawImage(cell.topLeft(), m_buffer, local);
    // The right grid line is drawn on the view's painter after the copy, at cell.right(), so the
    // copied buffer cannot cover it.
    if (plan.RightLine && plan.LinePen != Qt::NoPen) {
        painter->save();
        painter->setPen(QPen(plan.LineColor, 1, plan.LinePen));
        painter->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter->restore();
    }
}

// ---------------------------------------------------------------------- view

TFilmView::TFilmView(TFilmClass& base, QWidget* parent)
    : QTreeView(parent), m_base(&base), m_delegate(new TFilmDelegate(this)) {
    setObjectName(QStringLiteral("FilmView"));
    setModel(&base.Tree->Model());
    // The selection model created by setModel is kept aside, replaced by the tree's own, and then
    // deleted, so the view and the tree share one selection.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(&base.Tree->Selection());
    delete own;
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    // Uniform row heights let Qt ask one size hint for all rows, and the delegate answers
    // RowHeight for every cell.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sorting goes through HeaderClick and the model's sort column rather than the view, so Qt's
    // sort indicator stays hidden and the model gets the two sort glyphs below.
    setSortingEnabled(false);
    setAutoScroll(true);

    QHeaderView* h = header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    h->setFirstSectionMovable(true);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambdas drop signal arguments the handlers do not take; a section click always reaches
    // HeaderClick with the default left button.
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) { HeaderClick(logical); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { SectionMoved(); });
    connect(h, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { SectionResized(logical, newSize); });
    connect(h, &QHeaderView::customContextMenuRequested, this, &TFilmView::HeaderMenu);

    base.Tree->Model().SetSortImages(SortGlyphImage(true), SortGlyphImage(false));
    ApplyViewModes();
    // Last: a view whose making failed has no destructor to let go of the tree.
    base.Tree->View = this;
}

TFilmView::~TFilmView() {
    // Once TreeDestroyed has cleared m_base, the tree is no longer touched here.
    if (m_base)
        m_base->Tree->View = nullptr;
}

// Clearing m_base turns the handlers below into no-ops through their null checks, and detaching
// the model stops Qt from reading it.
void TFilmView::TreeDestroyed() {
    m_base = nullptr;
    setModel(nullptr);
}

// Calls nest: only the outermost BeginUpdate switches updates off and only the matching EndUpdate
// switches them back on and repaints; e.g. Begin, Begin, End leaves updates off at depth 1.
void TFilmView::BeginUpdate() {
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TFilmView::EndUpdate() {
    // An EndUpdate with no open BeginUpdate is ignored, so the depth never goes below zero.
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

// Focus is taken only while the widget is visible.
void TFilmView::TakeFocus() {
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

void TFilmView::ScrollToFocused() {
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void TFilmView::Repaint() {
    viewport()->update();
}

// Copies the base's display settings, plus this view's texture state, row height and vertical DPI,
// into the look PlanFilmCell needs; ViewModes is passed as a pointer into the base. With no base a
// default look is returned.
TCellLook TFilmView::Look() const {
    TCellLook look;
    if (!m_base)
        return look;
    const TFilmClass& b = *m_base;
    look.ViewModes = &b.ViewModes;
    look.HorzLines = b.HorzLines;
    look.VertLines = b.VertLines;
    look.LineStyle = b.LineStyle;
    look.LineColor = b.LineColor;
    look.ShowDVD = b.ShowDVD;
    look.ShowSubtitles = b.ShowSubtitles;
    look.View = b.View;
    look.New = b.New;
    look.Sended = b.Sended;
    look.ReqFilms = b.ReqFilms;
    look.FromFilms = b.FromFilms;
    look.ShowDeleted = b.ShowDeleted;
    look.HasTexture = !m_texture.isNull();
    look.RowHeight = m_rowHeight;
    look.DpiY = logicalDpiY();
    return look;
}

// Walks the header in display order and returns the logical index of the first shown section; e.g.
// with display order 3, 0, 1 and column 3 hidden it returns 0. No sections, or all of them hidden,
// gives -1.
int TFilmView::FirstVisibleColumn() const {
    const QHeaderView* h = header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

// The state flags compare the cell with the tree's selection, focused row, focused column and the
// first visible column. PlanFilmCell then builds the plan from the row's film, the model's cell
// text and Look(). With no base or an invalid index the plan is empty.
TCellPlan TFilmView::PlanFor(const QModelIndex& index, QSize cell) const {
    if (!m_base || !index.isValid())
        return {};
    const TFilmTree& tree = *m_base->Tree;
    TCellState state;
    state.Selected = tree.IsSelected(index.row());
    state.FocusedNode = tree.FocusedRow() == index.row();
    state.FocusedColumn = tree.FocusedColumn() == index.column();
    state.FirstColumn = FirstVisibleColumn() == index.column();
    return PlanFilmCell(tree.FilmAt(index.row()),
                        tree.Model().CellText(index.row(), index.column()), index.column(), cell,
                        Look(), state);
}

// Heights below 8 are raised to 8.
void TFilmView::SetRowHeight(int height) {
    m_rowHeight = std::max(height, 8);
    // Uniform rows: the delegate's size hint gives the height.
    doItemsLayout();
}

// A font set in pixels gives that size directly; a point font is converted at the logical DPI,
// e.g. 9 pt at 96 dpi gives 12 pixels, and then extra is added.
void TFilmView::SetRowHeightOverFont(int extra) {
    const int pixels = font().pixelSize() > 0 ? font().pixelSize()
                                              : qRound(font().pointSizeF() * logicalDpiY() / 72.0);
    SetRowHeight(std::abs(pixels) + extra);
}

void TFilmView::ApplyViewModes() {
    if (!m_base)
        return;
    QHeaderView* h = header();
    const TViewModes& modes = m_base->ViewModes;
    {
        // The header's own signals are no user's column moves meanwhile.
        const QScopedValueRollback applying(m_applying, true);
        // Record v goes to display place v by moving the section whose logical index is its ID.
        // Records whose ID is not a model column are skipped, while later records still go to
        // their own place number. Widths of 0 or less keep the current section size.
        for (int v = 0; v < int(modes.size()); ++v) {
            const TViewPole& pole = modes[size_t(v)];
            const int logical = pole.ID;
            if (logical >= TFilmTreeModel::ColumnCount)
                continue;
            const int from = h->visualIndex(logical);
            if (from != v)
                h->moveSection(from, v);
            h->setSectionHidden(logical, !pole.Visible);
            if (pole.PixelLen > 0)
                h->resizeSection(logical, pole.PixelLen);
        }
    }
    // The tree's font takes the largest size of all column records, shown or
    // not, and the row is that font's pixel height plus 7.
    const int largest = LargestColumnFont(modes);
    m_base->TreeFontSize = largest;
    // Without a positive size, the current font stays and its metrics height is used. Otherwise,
    // e.g. a largest size of 9 at 96 dpi gives 12 + 7 = 19 pixels per row.
    if (largest > 0) {
        QFont f = font();
        f.setPointSize(largest);
        setFont(f);
    }
    const int fontHeight =
        largest > 0 ? qRound(largest * logicalDpiY() / 72.0) : fontMetrics().height();
    SetRowHeight(fontHeight + 7);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, TColorToQColor(m_base->BackColor));
    setPalette(pal);
    m_texture = TextureToImage(*m_base);
    // The cell cursor stays in a visible column.
    const int column = m_base->Tree->FocusedColumn();
    // A negative or hidden focused column moves to the leftmost shown column; with every column
    // hidden it stays as it is.
    if (column < 0 || h->isSectionHidden(column)) {
        const int first = FirstVisibleColumn();
        if (first >= 0)
            m_base->Tree->SetFocusedColumn(first);
    }
    // The model is told only after the header, font, palette, texture and focused column are all
    // set.
    m_base->Tree->Model().ViewModesChanged();
}

void TFilmView::HeaderClick(int column, Qt::MouseButton button) {
    // Right clicks change nothing. Clicking the current sort column flips its direction, and any
    // other column sorts ascending; e.g. clicking the ascending sort column makes it descending.
    if (!m_base || button == Qt::RightButton)
        return;
    TFilmTreeModel& model = m_base->Tree->Model();
    {
        // The hold covers only the sort, ending with the block before the focused row is scrolled
        // into view.
        const TTreeViewHold hold(this);
        if (column == model.HeaderSortColumn())
            model.SetSortColumn(column, model.SortDirection() == Qt::AscendingOrder
                                            ? Qt::DescendingOrder
                                            : Qt::AscendingOrder);
        else
            model.SetSortColumn(column, Qt::AscendingOrder);
    }
    ScrollToFocused();
}

// Rebuilds ViewModes from the header's display order, reading from an unchanged copy so that
// records are not overwritten while still being searched. Places whose logical index has no record
// keep the record that was there, and records past the header's count stay where they were;
// OnColumnsChanged then tells the main window.
void TFilmView::SectionMoved() {
    if (!m_base || m_applying)
        return;
    // ViewModes follows the display order; the settings store the columns in
    // this order.
    const QHeaderView* h = header();
    const TViewModes old = m_base->ViewModes;
    TViewModes reordered = old;
    for (int v = 0; v < h->count() && v < int(reordered.size()); ++v) {
        const int logical = h->logicalIndex(v);
        auto it = std::find_if(old.begin(), old.end(),
                               [logical](const TViewPole& p) { return p.ID == logical; });
        if (it != old.end())
            reordered[size_t(v)] = *it;
    }
    m_base->ViewModes = reordered;
    viewport()->update();
    if (OnColumnsChanged)
        OnColumnsChanged();
}

// Stores only user resizes of shown columns to a positive width, so resizes made by ApplyViewModes
// or by hiding a section leave the records alone; every record with that ID is updated.
void TFilmView::SectionResized(int logical, int newSize) {
    if (!m_base || m_applying || header()->isSectionHidden(logical) || newSize <= 0)
        return;
    for (TViewPole& pole : m_base->ViewModes)
        if (pole.ID == logical)
            pole.PixelLen = newSize;
}

void TFilmView::HeaderMenu(const QPoint& pos) {
    if (!m_base)
        return;
    QMenu menu(this);
    QHeaderView* h = header();
    // One checkable action per section in display order, checked when the section is shown.
    // Toggling sets Visible on the matching records and reapplies the view modes, which also moves
    // the cell cursor off a column that was just hidden.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        QAction* action = menu.addAction(model()->headerData(logical, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!h->isSectionHidden(logical));
        connect(action, &QAction::toggled, this, [this, logical](bool on) {
            for (TViewPole& pole : m_base->ViewModes)
                if (pole.ID == logical)
                    pole.Visible = on ? 1 : 0;
            ApplyViewModes();
            if (OnColumnsChanged)
                OnColumnsChanged();
        });
    }
    // exec blocks until the menu closes; the actions and their connections are destroyed with the
    // stack menu.
    menu.exec(h->mapToGlobal(pos));
}

void TFilmView::MoveFocusedColumn(int step) {
    TFilmTree& tree = *m_base->Tree;
    const QHeaderView* h = header();
    // Steps through display places from the focused column (logical 0 when none) in the direction
    // of step, skipping hidden sections; e.g. display order 2, 0, 1 with 0 hidden and focus on 2
    // moves right to 1. At either end the focus stays, but the view still repaints.
    int visual = h->visualIndex(std::max(tree.FocusedColumn(), 0));
    for (visual += step; visual >= 0 && visual < h->count(); visual += step) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            tree.SetFocusedColumn(logical);
            if (currentIndex().isValid())
                scrollTo(currentIndex());
            break;
        }
    }
    viewport()->update();
}

bool TFilmView::HotKey(QKeyEvent* event) {
    // Key and modifiers are folded into one shortcut value, and 0 means the key has no shortcut.
    // The add key raises OnNewFilm and counts as used even without a handler; the view, new and
    // select keys pick a toggle that ForEachSelected applies to each selected film.
    const int word = TLookUpComboBox::ShortCutOf(event->key(), event->modifiers());
    if (word == 0)
        return false;
    TFilmClass& b = *m_base;
    if (word == b.HotKeys[hkFilmFormAdd]) {
        if (b.OnNewFilm)
            b.OnNewFilm(&b, b.Caption);
        return true;
    }
    void (*action)(TFilmType&) = nullptr;
    if (word == b.HotKeys[hkFilmFormView])
        action = &ToggleViewed;
    else if (word == b.HotKeys[hkFilmFormNew])
        action = &ToggleNew;
    else if (word == b.HotKeys[hkFilmFormSelect])
        action = &ToggleMarked;
    if (!action)
        return false;
    b.ForEachSelected(action);
    return true;
}

void TFilmView::CopyToClipboard() {
    // The text is fetched from the tree first but goes to the clipboard only when a column is
    // focused.
    const QString text = m_base->Tree->SelectedColumnText();
    if (m_base->Tree->FocusedColumn() >= 0)
        QApplication::clipboard()->setText(text);
}

void TFilmView::keyPressEvent(QKeyEvent* event) {
    if (!m_base) {
        QTreeView::keyPressEvent(event);
        return;
    }
    TFilmTree& tree = *m_base->Tree;
    // Only Shift, Control and Alt are kept, so modifiers such as Keypad cannot spoil the exact
    // comparisons below.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    // Every key pressed without Shift clears the tree's selection anchor before it is handled.
    if (!(mods & Qt::ShiftModifier))
        tree.ClearAnchor();

    // Ctrl+Right and Ctrl+Left widen or narrow the focused column by 10 pixels, never below 0.
    if (mods == Qt::ControlModifier && (key == Qt::Key_Right || key == Qt::Key_Left)) {
        const int column = tree.FocusedColumn();
        if (column >= 0)
            header()->resizeSection(
                column,
                std::max(header()->sectionSize(column) + (key == Qt::Key_Right ? 10 : -10), 0));
        return;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_Insert) {
        CopyToClipboard();
        return;
    }
    // Hot keys are tried only after the Ctrl+arrow sizing and Ctrl+Insert, so those keys take
    // precedence over a hot key on the same combination.
    if (HotKey(event))
        return;
    // Home and End, plain or with Shift, are handled by the tree instead of Qt's navigation, after
    // which the view scrolls, repaints and refreshes the selection status.
    if ((key == Qt::Key_Home || key == Qt::Key_End) &&
        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        tree.HomeEnd(key == Qt::Key_End, mods == Qt::ShiftModifier);
        ScrollToFocused();
        viewport()->update();
        m_base->UpdateSelectionStatus();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        if (m_base->OnEditFilm)
            m_base->OnEditFilm(m_base, m_base->Caption);
        return;
    }
    // Plain Left and Right move the cell cursor between columns instead of scrolling horizontally.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && mods == Qt::NoModifier) {
        MoveFocusedColumn(key == Qt::Key_Right ? 1 : -1);
        return;
    }
    // A printable first character without Control or Alt goes to the quick search and is consumed
    // even with no handler set; Shift is allowed so capitals get through.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // Every character typed in the tree goes to the quick search.
        if (OnQuickSearch)
            OnQuickSearch(text);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TFilmView::keyReleaseEvent(QKeyEvent* event) {
    QTreeView::keyReleaseEvent(event);
    // A held key repeats press and release; the status follows once the key
    // is let go.
    if (event->isAutoRepeat())
        return;
    // Only these vertical moves, left to QTreeView, refresh the status here; Home and End refresh
    // it in keyPressEvent.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (m_base)
            m_base->UpdateSelectionStatus();
        break;
    default:
        break;
    }
}

void TFilmView::mouseReleaseEvent(QMouseEvent* event) {
    // Qt updates the selection first, and every mouse release then refreshes the status.
    QTreeView::mouseReleaseEvent(event);
    if (m_base)
        m_base->UpdateSelectionStatus();
}

void TFilmView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click on a row opens the edit handler instead of Qt's handling; on empty space, or
    // with no handler, Qt gets the event.
    if (m_base && indexAt(event->position().toPoint()).isValid() && m_base->OnEditFilm) {
        m_base->OnEditFilm(m_base, m_base->Caption);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TFilmView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    if (m_texture.isNull())
        return;
    // The strip right of the last column continues the texture.
    const QHeaderView* h = header();
    // right ends as the largest right edge of any shown section in viewport coordinates, so the
    // strip starts where the columns end.
    int right = 0;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            right = std::max(right, h->sectionViewportPosition(logical) + h->sectionSize(logical));
    }
    // The brush origin matches the delegate's pattern: e.g. row 3 with a 20-pixel row height and
    // top 10 gives origin y 10 - 60 = -50, so the strip joins the texture of the row's cells.
    const QRect strip(right, option.rect.top(), viewport()->width() - right, option.rect.height());
    if (strip.width() > 0)
        TileTexture(
            *painter, m_texture, strip,
            QPoint(-horizontalScrollBar()->value(), option.rect.top() - index.row() * m_rowHeight));
}
