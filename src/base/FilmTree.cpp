/*
 * Implements the film tree's decisions on top of a TFilmTreeModel and a QItemSelectionModel that
 * it owns. The focused row and the cell-cursor column come from the selection model's current
 * index, and m_defaultColumn remembers the column while no row is current. The selection helpers
 * turn row lists into QItemSelection ranges spanning all columns, while the status, copy and
 * quick-search texts read the model's cell texts of the selected or focused rows. The range anchor
 * and the search matches refer to films or rows that ForgetFilm clears before the model removes a
 * film. Free helpers for window snapping, case-insensitive list search and flag toggles sit
 * alongside.
 */
#include "base/FilmTree.h"

#include "base/DateTime.h"
#include "base/FilmTexts.h"
#include "base/MyUtils.h"
#include "base/Win1251.h"

#include <algorithm>
#include <cstdlib>

TFilmTree::TFilmTree(const TViewModes* viewModes)
    : m_model(std::make_unique<TFilmTreeModel>(viewModes)),
      m_selection(std::make_unique<QItemSelectionModel>()) {
    // The selection model is linked to the model only once it is the
    // receiver of a connection of its own. Qt makes a receiver's list of
    // connections after it has put the connection in the sender's list: an
    // allocation failing there leaves the model a connection that is gone,
    // and the model's destruction crashes on it.
    QObject::connect(m_selection.get(), &QItemSelectionModel::currentChanged, m_selection.get(),
                     [this](const QModelIndex& current) {
                         // Records the column of each valid current index, so FocusedColumn can
                         // still report it after the current index becomes invalid.
                         if (current.isValid())
                             m_defaultColumn = current.column();
                     });
    m_selection->setModel(m_model.get());
}

TFilmTree::~TFilmTree() {
    // The widget is told before anything is torn down, so it lets go of the model while the model
    // still exists.
    if (View)
        View->TreeDestroyed();
    // The selection model refers to the model; it goes first.
    m_selection.reset();
}

int TFilmTree::FocusedRow() const {
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TFilmTree::FocusedColumn() const {
    // The cell cursor keeps its column while no node is focused.
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? current.column() : m_defaultColumn;
}

void TFilmTree::FocusRow(int row, bool select) {
    if (row < 0 || row >= NodeCount())
        return;
    int column = FocusedColumn();
    if (column < 0)
        column = m_defaultColumn;
    const QModelIndex target = m_model->index(row, column);
    // ClearAndSelect with Rows replaces the whole selection by every column of the target row,
    // whereas NoUpdate moves only the current index and leaves the selection as it was.
    if (select)
        m_selection->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    else
        m_selection->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

void TFilmTree::SetFocusedColumn(int column) {
    if (column < 0 || column >= TFilmTreeModel::ColumnCount)
        return;
    // The column is stored first, so it survives even when no row is focused to carry it.
    m_defaultColumn = column;
    const int row = FocusedRow();
    if (row >= 0)
        m_selection->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
}

bool TFilmTree::IsSelected(int row) const {
    return row >= 0 && row < NodeCount() && m_selection->isRowSelected(row, {});
}

std::vector<int> TFilmTree::SelectedRows() const {
    std::vector<int> rows;
    // Ranges in a selection can overlap, so the rows are sorted and duplicates are removed; for
    // example, ranges 2..4 and 3..5 give 2, 3, 4, 5.
    for (const QItemSelectionRange& range : m_selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TFilmTree::SelectedCount() const {
    return int(SelectedRows().size());
}

void TFilmTree::SelectRows(const std::vector<int>& rows) {
    std::vector<int> sorted;
    for (int row : rows)
        if (row >= 0 && row < NodeCount())
            sorted.push_back(row);
    std::sort(sorted.begin(), sorted.end());
    // One selection of the runs of adjacent rows, handed over at once.
    QItemSelection selection;
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i;
        // Consecutive rows are merged, and the <= test also absorbs duplicates; for example, rows
        // 5, 3, 4, 4, 9 sort to 3, 4, 4, 5, 9 and give the ranges 3..5 and 9..9.
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        selection.append(
            QItemSelectionRange(m_model->index(sorted[i], 0),
                                m_model->index(sorted[j], TFilmTreeModel::ColumnCount - 1)));
        i = j + 1;
    }
    if (!selection.isEmpty())
        m_selection->select(selection, QItemSelectionModel::Select);
}

std::unordered_map<int32_t, int> TFilmTree::RowsByFilmId() const {
    std::unordered_map<int32_t, int> rows;
    rows.reserve(size_t(NodeCount()));
    for (int row = 0; row < NodeCount(); ++row)
        rows.emplace(FilmAt(row)->FilmId, row); // the first row of an id wins
    return rows;
}

void TFilmTree::ClearSelection() {
    m_selection->clearSelection();
}

void TFilmTree::SelectRange(int first, int last) {
    if (NodeCount() == 0)
        return;
    // The swap and the clamps accept bounds in either order and out of range; for example,
    // SelectRange(7, -2) in a 5-row tree selects rows 0..4.
    if (first > last)
        std::swap(first, last);
    first = std::clamp(first, 0, NodeCount() - 1);
    last = std::clamp(last, 0, NodeCount() - 1);
    m_selection->select(QItemSelection(m_model->index(first, 0),
                                       m_model->index(last, TFilmTreeModel::ColumnCount - 1)),
                        QItemSelectionModel::Select);
}

int64_t TFilmTree::SelectionLength() const {
    return LengthOf(SelectedRows());
}

int64_t TFilmTree::LengthOf(const std::vector<int>& selected) const {
    // With zero or one selected rows the focused film's length is used instead, and with no
    // focused film FilmDuration gives 0.
    if (selected.size() <= 1)
        return FilmDuration(FocusedFilm());
    int64_t length = 0;
    for (int row : selected)
        length += FilmDuration(FilmAt(row));
    return length;
}

QString TFilmTree::SelectionStatusText() const {
    const std::vector<int> selected = SelectedRows();
    // For example, 120 shown, 3 marked and 2 selected films of 3600 and 1800 seconds give "120/3/2
    // = " followed by SecondsToTimeStr(5400).
    return QString::number(ShownCount) + "/" + QString::number(MarkedCount) + "/" +
           QString::number(selected.size()) + " = " + SecondsToTimeStr(LengthOf(selected));
}

void TFilmTree::HomeEnd(bool toEnd, bool shift) {
    if (NodeCount() == 0)
        return;
    const int target = toEnd ? NodeCount() - 1 : 0;
    if (!shift) {
        m_anchor = nullptr;
        FocusRow(target, true);
        return;
    }
    // Without an anchor, or when RowOf gives a negative row for it, a new range starts at the
    // focused row, or at the target when nothing is focused.
    int anchorRow = m_anchor ? m_model->RowOf(m_anchor) : -1;
    if (anchorRow < 0) {
        anchorRow = FocusedRow();
        if (anchorRow < 0)
            anchorRow = target;
        m_anchor = FilmAt(anchorRow);
    } else {
        // With an existing anchor the previous range is dropped first, so a repeated Shift+Home or
        // Shift+End replaces the range rather than adding to it; a newly set anchor keeps the
        // current selection.
        ClearSelection();
    }
    SelectRange(anchorRow, target);
}

QString TFilmTree::SelectedColumnText() const {
    const int column = FocusedColumn();
    if (column < 0)
        return {};
    QStringList lines;
    for (int row : SelectedRows())
        lines.append(m_model->CellText(row, column));
    return lines.join(QStringLiteral("\r\n"));
}

int TFilmTree::QuickSearchFind(int from, const QString& text, bool wrap) const {
    const int column = FocusedColumn();
    const int count = NodeCount();
    for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
        // The search starts after From; on the wrapped pass From becomes -1, so the scan covers
        // every row from 0 onward.
        for (int row = std::max(from + 1, 0); row < count; ++row) {
            static const QString none;
            // Without a focused column every cell counts as empty, so only an empty Text matches,
            // and it matches the first row searched.
            const QString& cell = column < 0 ? none : m_model->CellText(row, column);
            // This is a prefix test: a cell shorter than Text yields the whole cell from left,
            // which then differs from Text.
            if (cell.left(text.size()).toUpper() == text.toUpper())
                return row;
        }
        from = -1;
    }
    return -1;
}

int TFilmTree::FocusAfterDelete(const std::vector<int>& selectedRows, int nodeCount) {
    if (selectedRows.empty() || nodeCount <= 0)
        return -1;
    const int first = *std::min_element(selectedRows.begin(), selectedRows.end());
    const int last = *std::max_element(selectedRows.begin(), selectedRows.end());
    // For example, with 10 nodes, selected rows 3..5 give 6, selected rows 8..9 give 7, and
    // selected rows 0..9 give -1.
    if (last < nodeCount - 1)
        return last + 1;
    return first > 0 ? first - 1 : -1;
}

bool TFilmTree::ForEachSelected(const std::function<void(TFilmType&)>& action) {
    if (FocusedRow() < 0 || NodeCount() == 0)
        return false;
    const std::vector<int> rows = SelectedRows();
    for (int row : rows)
        if (TFilmType* film = FilmAt(row))
            action(*film);
    // One repaint per run of selected rows, not one per film.
    m_model->RowsChanged(rows);
    return true;
}

void TFilmTree::ForgetFilm(const TFilmType* film) {
    if (m_anchor == film)
        m_anchor = nullptr;
    // The row is looked up before RemoveFilm, while the film still has one, so search matches on
    // that row can be cleared.
    const int row = m_model->RowOf(film);
    if (row >= 0) {
        if (SearchMatch == row)
            SearchMatch = -1;
        if (PrevMatch == row)
            PrevMatch = -1;
    }
    m_model->RemoveFilm(film);
}

bool SnapRect(QPoint& position, const QRect& other, const QSize& size) {
    int left = position.x();
    int top = position.y();
    const int otherRight = other.x() + other.width();
    const int otherBottom = other.y() + other.height();
    bool snapped = false;
    // The vertical and horizontal axes are checked separately, so a window can snap at a corner;
    // within each axis the first edge found in range wins. For example, a top of 205 against
    // another bottom of 200 gives |200 - 205| = 5 < 10, so the top becomes 200.
    if (std::abs(otherBottom - top) < 10) {
        top = otherBottom;
        snapped = true;
    } else if (std::abs(top + size.height() - other.y()) < 10) {
        top = other.y() - size.height();
        snapped = true;
    }
    if (std::abs(otherRight - left) < 10) {
        left = otherRight;
        snapped = true;
    } else if (std::abs(left + size.width() - other.x()) < 10) {
        left = other.x() - size.width();
        snapped = true;
    }
    if (snapped)
        position = QPoint(left, top);
    return snapped;
}

bool StringsContain(const QStringList& list, const QString& text, bool ignoreCase) {
    // Both Text and each line go through Win1251::UpCase. An empty Text is contained in any line,
    // so it returns true for any non-empty list.
    const QString wanted = ignoreCase ? Win1251::UpCase(text) : text;
    for (const QString& line : list)
        if ((ignoreCase ? Win1251::UpCase(line) : line).contains(wanted))
            return true;
    return false;
}

namespace {
void Toggle(TFilmType& film, uint8_t& flag) {
    film.Modified = Clock::Now();
    // Any nonzero value counts as set and flips to 0, and 0 flips to 255.
    flag = flag ? 0 : 255;
    if (!film.RecordDirty)
        film.FixedDirty = 1;
}
} // namespace

void ToggleMarked(TFilmType& film) {
    Toggle(film, film.Marked);
}

void ToggleViewed(TFilmType& film) {
    Toggle(film, film.Viewed);
}

void ToggleNew(TFilmType& film) {
    Toggle(film, film.IsNew);
}
