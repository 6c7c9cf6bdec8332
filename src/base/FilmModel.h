#pragma once
// The films shown in a base window: a flat item model over film records that
// the base owns. One row per shown film, one column per column kind (the
// column kind is the logical column; the header's visual order follows the
// base's ViewModes). Rows keep the current sort order: a film added later
// takes its sorted place, a film whose sort value changed moves to it.
//
// Cell texts are kept for the films last asked for (the rows painted), a few
// thousand at most, until the film or the column settings change. A text
// sort makes each row's byte sort key (DisplaySortKey) once, sorts, and keeps
// only the rank of each row's key (equal keys, equal ranks) and its first
// eight bytes: sorting by that column again compares integers, and rows added
// or changed since are placed among the ranked ones by their own keys.
#include "base/FilmRowIndex.h"
#include "base/FilmTypes.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QCollator>
#include <QImage>
#include <QItemSelectionModel>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

// The collator of every text sorted for display: Russian, ignoring case.
const QCollator& DisplayCollator();

class TKeyTails;

class TFilmTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The column settings are read for the cell texts; they are not owned and
    // must outlive the model.
    explicit TFilmTreeModel(const TViewModes* viewModes, QObject* parent = nullptr);
    ~TFilmTreeModel() override;

    static constexpr int ColumnCount = 13;

    int NodeCount() const { return int(m_rows.size()); }
    TFilmType* FilmAt(int row) const;
    // The row of a film, -1 when it has none (an index of film to row, made
    // again after the rows moved).
    int RowOf(const TFilmType* film) const;
    bool Contains(const TFilmType* film) const { return m_index.Contains(film); }

    // Replaces all rows by these films, sorted (one model reset).
    void SetFilms(std::vector<TFilmType*> films);
    void Clear();
    // Adds a row for the film at its sorted place and returns the row; a film
    // that already has a row keeps it.
    int AddFilm(TFilmType* film);
    // Adds rows for many films at once (those without one), then sorts all
    // rows once by the current sort column.
    void AddFilms(const std::vector<TFilmType*>& films);
    // Drops the row of the film (if any) and everything cached for it. Call
    // it before the record is freed.
    void RemoveFilm(const TFilmType* film);
    // Drops the rows of these films; the others keep their order.
    void RemoveFilms(const std::vector<const TFilmType*>& films);
    // The film's data changed: its texts are computed again, its row is
    // repainted and moves to its sorted place (selection and focus follow).
    void FilmChanged(const TFilmType* film);
    // The films of these rows (in ascending order) changed: their texts are
    // computed again and each run of adjacent rows is repainted once. Sorted
    // by a date or disk number, the list is sorted again when one of them
    // left its place; sorted by a text, the rows are checked only when a
    // single film is placed next (no command changes texts in bulk).
    void RowsChanged(const std::vector<int>& rows);
    // These films' data changed together (a command on several films): as
    // RowsChanged for their rows, so that none is placed among rows still
    // waiting to be placed. Films without a row are passed over.
    void FilmsChanged(const std::vector<const TFilmType*>& films);
    // The column settings changed: the cached texts of the kinds whose texts
    // around the cell or length changed are dropped (the rows are sorted
    // again when the sort column is one of them); colours, widths and order
    // only repaint.
    void ViewModesChanged();

    // The cell text of the film in column kind Kind (cached).
    QString CellText(int row, int kind) const;
    QString FilmText(const TFilmType* film, int kind) const;

    // Sorting: Column is a column kind, -1 for none.
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortDirection() const { return m_sortOrder; }
    void SetSortColumn(int column, Qt::SortOrder order);
    // The header's sort column, which the settings block stores: the one last
    // set by SetSortColumn, -1 while the tree has the one it was created with
    // (its first column). SortOnce sorts and shows the arrow like
    // SetSortColumn but leaves it (the filter pass of an opening base, before
    // its stored column is applied).
    int HeaderSortColumn() const { return m_headerSortColumn; }
    void SortOnce(int column, Qt::SortOrder order);
    // -1, 0 or 1 as the two films compare in Column (ascending).
    int CompareFilms(const TFilmType* a, const TFilmType* b, int column) const;

    // The two glyphs shown in the header of the sort column.
    void SetSortImages(const QImage& ascending, const QImage& descending);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct TTexts {
        std::array<QString, ColumnCount> Texts;
        uint16_t Known = 0; // bit per kind
    };
    // The text of a sort key: the cached one, else made without caching.
    QString SortText(const TFilmType* film, int kind) const;
    QByteArray SortKeyOf(const TFilmType* film, int kind) const;
    bool Less(const TFilmType* a, const TFilmType* b) const;
    // The row sits in order between its neighbours.
    bool InOrder(int row) const;
    // Moves the row of a film whose sort value changed to its sorted place.
    void PlaceChangedRow(int row);
    // A single film is about to be placed by a binary search: rows that may
    // be out of order are sorted first.
    void EnsureSorted();
    // Room for one more row in the rows and the index.
    void MakeRoomForRow();
    void SortRows();
    void OrderRows();
    void SortRowsByKey();
    void MergeUnranked();
    // Rows, ranks and heads take the order of Order (new row i is old row Order[i]).
    void ApplyOrder(const std::vector<uint32_t>& order);
    bool Ranked() const { return m_rankKind >= 0; }
    void DropRanks();
    void UnrankRow(int row);
    void RefreshRowIndex() const;
    // The index must be made again from the rows.
    void InvalidateRowIndex() const;
    // Makes it now: a sort moves every row, and pays for their index itself
    // rather than leaving it to the next edit.
    void MakeRowIndex() const;
    // The film's row from the index and the shifts since it was made;
    // NoRow when the film has none.
    uint32_t IndexedRow(const TFilmType* film) const;
    // One row inserted or removed at Row: true when it was noted as a shift,
    // false when the index must be made again.
    bool NoteShift(uint32_t row, bool inserted) const;

    const TViewModes* m_viewModes;
    TViewModes m_textModes; // the settings the cached texts were made with
    std::vector<TFilmType*> m_rows;
    // The shown films; their rows are current while m_rowIndexValid.
    mutable TFilmRowIndex m_index;
    mutable bool m_rowIndexValid = false;
    // Single rows inserted or removed since the index was made: an edit of
    // one film then costs no pass over all rows. A film inserted since keeps
    // its row and the number of shifts before it in m_added.
    struct TShift {
        uint32_t Row;
        bool Inserted;
    };
    struct TAdded {
        const TFilmType* Film;
        uint32_t Row;
        size_t Shifts;
    };
    // The shifts are replayed on every lookup; the index is made again once
    // the replays have cost about as much as that (m_replayCost steps).
    static constexpr size_t MaxShifts = 1024;
    mutable std::vector<TShift> m_shifts;
    mutable std::vector<TAdded> m_added;
    mutable size_t m_replayCost = 0;
    mutable std::unordered_map<const TFilmType*, TTexts> m_texts;
    // While m_rankKind >= 0, parallel to m_rows: the rank of each row's key in
    // column m_rankKind (Unranked for a row added or changed since) and the
    // key's first eight bytes.
    int m_rankKind = -1;
    std::vector<uint32_t> m_ranks;
    struct TRowKey {
        uint64_t Head = 0;
        uint32_t Tail = UINT32_MAX; // the rest of a ranked row's key, in m_tails
    };
    std::vector<TRowKey> m_heads;
    // The keys' bytes after their heads: placing new rows among ranked ones
    // then makes no key but theirs.
    std::unique_ptr<TKeyTails> m_tails;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The rows may be out of the sort order: a sort failed midway, or texts
    // changed in bulk. Cleared by every sort.
    bool m_mayBeUnsorted = false;
    int m_headerSortColumn = -1;
    QImage m_sortImages[2];
};
