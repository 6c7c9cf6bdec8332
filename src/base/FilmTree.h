#pragma once
// The film tree of a base without its widget: the shown films, the selection
// with its focused node and focused column (the cell cursor), the counters
// of the status text, the anchor of range selection and the quick-search
// state. The base window's widget draws it and feeds it keys; everything it
// decides lives here, so it runs and is tested without a screen.
#include "base/FilmModel.h"
#include "base/FilmTexts.h"

#include <QItemSelectionModel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The widget that shows a film tree, as the core sees it.
class TFilmTreeView {
public:
    virtual ~TFilmTreeView() = default;
    // Mass changes hold back repainting until the matching EndUpdate.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The tree takes the keyboard focus when its window is visible.
    virtual void TakeFocus() = 0;
    virtual void ScrollToFocused() = 0;
    virtual void Repaint() = 0;
    // The tree is being destroyed: the widget lets go of its model.
    virtual void TreeDestroyed() = 0;
    // The default row height: the pixel height of the tree's font plus Extra.
    virtual void SetRowHeightOverFont(int extra) { (void)extra; }
};

// Holds back a tree widget's repainting for a scope and lets go on every way
// out; without a widget it does nothing.
class TTreeViewHold {
public:
    explicit TTreeViewHold(TFilmTreeView* view) : m_view(view) {
        if (m_view)
            m_view->BeginUpdate();
    }
    ~TTreeViewHold() {
        if (m_view)
            m_view->EndUpdate();
    }
    TTreeViewHold(const TTreeViewHold&) = delete;
    TTreeViewHold& operator=(const TTreeViewHold&) = delete;

private:
    TFilmTreeView* m_view;
};

class TFilmTree {
public:
    explicit TFilmTree(const TViewModes* viewModes);
    ~TFilmTree();
    TFilmTree(const TFilmTree&) = delete;
    TFilmTree& operator=(const TFilmTree&) = delete;

    // The widget, not owned; null while the tree has none.
    TFilmTreeView* View = nullptr;

    TFilmTreeModel& Model() { return *m_model; }
    const TFilmTreeModel& Model() const { return *m_model; }
    QItemSelectionModel& Selection() { return *m_selection; }
    const QItemSelectionModel& Selection() const { return *m_selection; }

    int NodeCount() const { return m_model->NodeCount(); }
    TFilmType* FilmAt(int row) const { return m_model->FilmAt(row); }

    // Focus: the current row (-1 when none) and the column of the cell
    // cursor (a column kind), which stays while no row is focused.
    int FocusedRow() const;
    int FocusedColumn() const;
    TFilmType* FocusedFilm() const { return FilmAt(FocusedRow()); }
    // The column the cell cursor sits in when nothing set it yet.
    void SetDefaultColumn(int column) { m_defaultColumn = column; }
    // Moves the focus to Row (keeping the focused column); with Select the
    // selection becomes that row alone.
    void FocusRow(int row, bool select);
    void SetFocusedColumn(int column);

    bool IsSelected(int row) const;
    // Selected rows in tree order.
    std::vector<int> SelectedRows() const;
    int SelectedCount() const;
    void ClearSelection();
    void SelectRange(int first, int last);
    // Adds these rows (any order) to the selection in one step.
    void SelectRows(const std::vector<int>& rows);
    // The row of each shown film by its film id, made in one pass.
    std::unordered_map<int32_t, int> RowsByFilmId() const;

    // Counters of the status text, kept by the filter and its callers.
    int32_t ShownCount = 0;
    int32_t MarkedCount = 0;
    int64_t TotalLength = 0; // seconds

    // "shown/marked/selected = h:mm:ss" and the seconds it shows: the sum
    // over the selected films when two or more are selected, else the
    // focused film's length.
    QString SelectionStatusText() const;
    int64_t SelectionLength() const;

    // Home and End with or without Shift: without Shift the first (last)
    // node becomes focused and selected alone; with Shift the range from the
    // anchor (the focused node when no anchor is set) to the first (last)
    // node is selected and the focus stays.
    void HomeEnd(bool toEnd, bool shift);
    // A key without Shift ends the range.
    void ClearAnchor() { m_anchor = nullptr; }
    const TFilmType* RangeAnchor() const { return m_anchor; }

    // The texts of the focused column of the selected films in tree order,
    // joined with CR LF; empty without a focused column.
    QString SelectedColumnText() const;

    // The first node after From whose text in the focused column starts with
    // Text (any case); with Wrap the search starts once more from the first
    // node. -1 when none.
    int QuickSearchFind(int from, const QString& text, bool wrap) const;

    // The node to focus after the selected nodes are deleted: the one after
    // the last selected; when that was the last node, the one before the
    // first selected; -1 when none is left.
    static int FocusAfterDelete(const std::vector<int>& selectedRows, int nodeCount);

    // Applies Action to the film of every selected node in order; false when
    // the tree has no focused node or no nodes.
    bool ForEachSelected(const std::function<void(TFilmType&)>& action);

    // A film record is about to be freed: no row, anchor or search state
    // keeps it.
    void ForgetFilm(const TFilmType* film);

    // Quick-search state: the current match (-1 none), the previous match
    // and whether it was selected before.
    int64_t SearchMatch = -1;
    int64_t PrevMatch = -1;
    bool PrevMatchSelected = false;

private:
    int64_t LengthOf(const std::vector<int>& selected) const;
    std::unique_ptr<TFilmTreeModel> m_model;
    std::unique_ptr<QItemSelectionModel> m_selection;
    const TFilmType* m_anchor = nullptr;
    int m_defaultColumn = ckTitle;
};

// Window snapping: when the window at Position with size Size lies within 9
// pixels of an opposite edge of Other (its top near Other's bottom, its
// bottom near Other's top, its left near Other's right, its right near
// Other's left), Position moves onto that edge and the result is true.
bool SnapRect(QPoint& position, const QRect& other, const QSize& size);

// True when some line of List contains Text; with IgnoreCase both are
// upper-cased first (the stored names' upper-casing).
bool StringsContain(const QStringList& list, const QString& text, bool ignoreCase);

// Toggles of the tree's hot keys: the flag flips between 0 and 255, the
// film's modification date becomes now and its fixed part is marked dirty
// unless the whole record already is.
void ToggleMarked(TFilmType& film);
void ToggleViewed(TFilmType& film);
void ToggleNew(TFilmType& film);
