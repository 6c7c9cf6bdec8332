#include "base/FilmModel.h"

#include "base/FilmTexts.h"
#include "base/KeyTails.h"
#include "base/SetupColumns.h"
#include "base/SortKey.h"

#include <QLocale>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <memory>

const QCollator& DisplayCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

namespace {

// A row added or changed since the last ranking.
constexpr uint32_t Unranked = UINT32_MAX;
// Films whose cell texts are kept: far more than a window shows at once.
constexpr size_t TextCacheLimit = 4096;

int FirstDiskNumber(const TFilmType* film) {
    return film->Disks.empty() || !film->Disks.front() ? -1 : film->Disks.front()->Number;
}

template <class T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first eight bytes of a key as a number, padded with zeros. Keys end in
// their only zero byte, so the padding keeps their order.
uint64_t KeyHead(const char* key, size_t size) {
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b)
        head = head << 8 | (b < size ? uint8_t(key[b]) : 0u);
    return head;
}

int CompareKeys(const QByteArray& a, const QByteArray& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Columns sorted by a number of the film rather than by their texts.
bool SortsByValue(int column) {
    return column == ckDiskNumbers || column == ckCreated || column == ckModified;
}

// Room for Extra more items, growing as insertion would: a row placed after
// this cannot fail halfway.
template <class T> void MakeRoom(std::vector<T>& items, size_t extra) {
    if (items.capacity() - items.size() < extra)
        items.reserve(std::max(items.size() + extra, items.size() * 2));
}

// Runs Act when the scope is left by an exception.
template <class Act> class TOnFailure {
public:
    explicit TOnFailure(Act act) : m_act(std::move(act)) {}
    ~TOnFailure() {
        if (std::uncaught_exceptions() > m_unwinding)
            m_act();
    }
    TOnFailure(const TOnFailure&) = delete;
    TOnFailure& operator=(const TOnFailure&) = delete;

private:
    Act m_act;
    int m_unwinding = std::uncaught_exceptions();
};

} // namespace

namespace {

// The order of the rows by Value (ties keep their order).
template <class ValueOf>
std::vector<uint32_t> OrderBy(const std::vector<TFilmType*>& rows, bool descending,
                              ValueOf valueOf) {
    using Value = decltype(valueOf(rows.front()));
    std::vector<std::pair<Value, uint32_t>> keyed;
    keyed.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keyed.emplace_back(valueOf(rows[i]), uint32_t(i));
    std::sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        if (a.first < b.first || b.first < a.first)
            return descending ? b.first < a.first : a.first < b.first;
        return a.second < b.second;
    });
    std::vector<uint32_t> order(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

// Rank and row packed so that sorting the numbers sorts by rank (descending
// ranks when Descending), equal ranks by row.
uint64_t RankedRow(uint32_t rank, uint32_t row, bool descending) {
    return uint64_t(descending ? ~rank : rank) << 32 | row;
}

// Numbers the keys of Count sorted rows from the smallest up, equal keys
// alike; Same(i, j) says whether the keys at places i and j are equal.
template <class Same> std::vector<uint32_t> NumberKeys(size_t count, bool descending, Same same) {
    std::vector<uint32_t> ranks(count);
    uint32_t rank = 0;
    for (size_t n = 0; n < count; ++n) {
        const size_t at = descending ? count - 1 - n : n;
        if (n > 0 && !same(descending ? at + 1 : at - 1, at))
            ++rank;
        ranks[at] = rank;
    }
    return ranks;
}

} // namespace

TFilmTreeModel::TFilmTreeModel(const TViewModes* viewModes, QObject* parent)
    : QAbstractItemModel(parent), m_viewModes(viewModes) {
    if (m_viewModes)
        m_textModes = *m_viewModes;
}

TFilmTreeModel::~TFilmTreeModel() = default;

TFilmType* TFilmTreeModel::FilmAt(int row) const {
    return row >= 0 && row < NodeCount() ? m_rows[size_t(row)] : nullptr;
}

void TFilmTreeModel::RefreshRowIndex() const {
    // Replaying the shifts on lookups has cost as much as making the index
    // again: make it, so neither edits nor lookups pay a pass over all rows
    // each.
    if (m_rowIndexValid && m_replayCost > m_rows.size())
        m_rowIndexValid = false;
    if (m_rowIndexValid)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_index.SetRow(m_rows[i], uint32_t(i));
    m_shifts.clear();
    m_added.clear();
    m_replayCost = 0;
    m_rowIndexValid = true;
}

void TFilmTreeModel::MakeRowIndex() const {
    InvalidateRowIndex();
    RefreshRowIndex();
}

void TFilmTreeModel::InvalidateRowIndex() const {
    m_rowIndexValid = false;
    m_shifts.clear();
    m_added.clear();
}

uint32_t TFilmTreeModel::IndexedRow(const TFilmType* film) const {
    RefreshRowIndex();
    uint32_t row = TFilmRowIndex::NoRow;
    size_t from = 0;
    const auto added = std::find_if(m_added.begin(), m_added.end(),
                                    [film](const TAdded& a) { return a.Film == film; });
    if (added != m_added.end()) {
        row = added->Row;
        from = added->Shifts;
    } else {
        row = m_index.RowOf(film);
    }
    m_replayCost += m_added.size() + (m_shifts.size() - from);
    if (row == TFilmRowIndex::NoRow)
        return row;
    for (size_t i = from; i < m_shifts.size(); ++i) {
        const TShift& shift = m_shifts[i];
        if (shift.Inserted ? row >= shift.Row : row > shift.Row)
            row = shift.Inserted ? row + 1 : row - 1;
    }
    return row;
}

bool TFilmTreeModel::NoteShift(uint32_t row, bool inserted) const {
    if (!m_rowIndexValid || m_shifts.size() >= MaxShifts) {
        InvalidateRowIndex();
        return false;
    }
    m_shifts.push_back({row, inserted});
    return true;
}

int TFilmTreeModel::RowOf(const TFilmType* film) const {
    if (!film || !Contains(film))
        return -1;
    const uint32_t row = IndexedRow(film);
    return row == TFilmRowIndex::NoRow ? -1 : int(row);
}

void TFilmTreeModel::DropRanks() {
    m_rankKind = -1;
    m_ranks = {};
    m_heads = {};
    m_tails.reset();
}

void TFilmTreeModel::UnrankRow(int row) {
    if (Ranked() && row >= 0 && row < NodeCount())
        m_ranks[size_t(row)] = Unranked;
}

void TFilmTreeModel::SetFilms(std::vector<TFilmType*> films) {
    // The new rows' ranks and index are made before anything changes: when
    // memory runs out, the list shows what it showed.
    std::vector<uint32_t> ranks;
    std::vector<TRowKey> heads;
    if (Ranked()) {
        // Films shown before keep their ranks.
        RefreshRowIndex();
        ranks.assign(films.size(), Unranked);
        heads.assign(films.size(), TRowKey());
        for (size_t i = 0; i < films.size(); ++i) {
            const uint32_t old = IndexedRow(films[i]);
            if (old != TFilmRowIndex::NoRow) {
                ranks[i] = m_ranks[old];
                heads[i] = m_heads[old];
            }
        }
    }
    TFilmRowIndex rowIndex;
    rowIndex.Reserve(films.size());
    for (size_t i = 0; i < films.size(); ++i)
        rowIndex.Insert(films[i], uint32_t(i));
    beginResetModel();
    m_rows = std::move(films);
    m_ranks = std::move(ranks);
    m_heads = std::move(heads);
    m_index = std::move(rowIndex);
    m_shifts.clear();
    m_added.clear();
    m_replayCost = 0;
    m_rowIndexValid = true;
    // Films no longer shown take their cached texts with them.
    std::erase_if(m_texts, [&](const auto& entry) { return !Contains(entry.first); });
    try {
        SortRows();
    } catch (...) {
        // The rows are shown unsorted, and sorted before the next single
        // film is placed.
        endResetModel();
        throw;
    }
    endResetModel();
}

void TFilmTreeModel::Clear() {
    beginResetModel();
    m_rows = {};
    m_index.Clear();
    m_texts.clear();
    DropRanks();
    InvalidateRowIndex();
    m_mayBeUnsorted = false;
    endResetModel();
}

void TFilmTreeModel::MakeRoomForRow() {
    MakeRoom(m_rows, 1);
    if (Ranked()) {
        MakeRoom(m_ranks, 1);
        MakeRoom(m_heads, 1);
    }
    m_index.Reserve(m_index.Size() + 1);
    m_shifts.reserve(MaxShifts);
    m_added.reserve(MaxShifts);
}

int TFilmTreeModel::AddFilm(TFilmType* film) {
    if (!film)
        return -1;
    if (Contains(film))
        return RowOf(film);
    EnsureSorted();
    auto pos = m_rows.end();
    if (m_sortColumn >= 0)
        pos =
            std::upper_bound(m_rows.begin(), m_rows.end(), film,
                             [this](const TFilmType* a, const TFilmType* b) { return Less(a, b); });
    const int row = int(pos - m_rows.begin());
    MakeRoomForRow();
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, film);
    if (Ranked()) {
        m_ranks.insert(m_ranks.begin() + row, Unranked);
        m_heads.insert(m_heads.begin() + row, TRowKey());
    }
    m_index.Insert(film, uint32_t(row));
    // A film added at the end moves no other row; one added inside shifts
    // the rows below it, which the index notes rather than redoes.
    if (m_rowIndexValid && m_added.size() < MaxShifts &&
        (row == NodeCount() - 1 || NoteShift(uint32_t(row), true)))
        m_added.push_back({film, uint32_t(row), m_shifts.size()});
    else
        InvalidateRowIndex();
    endInsertRows();
    return row;
}

void TFilmTreeModel::AddFilms(const std::vector<TFilmType*>& films) {
    // Room first: the films join the index and the rows together, or neither.
    std::vector<TFilmType*> added;
    added.reserve(films.size());
    MakeRoom(m_rows, films.size());
    if (Ranked()) {
        MakeRoom(m_ranks, films.size());
        MakeRoom(m_heads, films.size());
    }
    m_index.Reserve(m_index.Size() + films.size());
    const size_t first = m_rows.size();
    for (TFilmType* film : films)
        if (film && m_index.Insert(film, uint32_t(first + added.size())))
            added.push_back(film);
    if (added.empty())
        return;
    // The new rows' places are exact only with no shift pending.
    if (!m_shifts.empty())
        InvalidateRowIndex();
    beginInsertRows({}, NodeCount(), NodeCount() + int(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    if (Ranked()) {
        m_ranks.resize(m_rows.size(), Unranked);
        m_heads.resize(m_rows.size());
    }
    endInsertRows();
    // The rows shown before are ranked: only the new ones need keys.
    if (m_sortColumn >= 0) {
        m_mayBeUnsorted = true;
        SortOnce(m_sortColumn, m_sortOrder);
    }
}

void TFilmTreeModel::RemoveFilm(const TFilmType* film) {
    // One film (an edit, a delete) costs no pass over all rows.
    m_texts.erase(film);
    const uint32_t found = IndexedRow(film);
    if (found == TFilmRowIndex::NoRow)
        return;
    // Room for the shift first: the row and the film leave together.
    m_shifts.reserve(MaxShifts);
    const int row = int(found);
    beginRemoveRows({}, row, row);
    m_index.Erase(film);
    std::erase_if(m_added, [film](const TAdded& a) { return a.Film == film; });
    NoteShift(found, false); // or the index is made again on its next use
    m_rows.erase(m_rows.begin() + row);
    if (Ranked()) {
        m_ranks.erase(m_ranks.begin() + row);
        m_heads.erase(m_heads.begin() + row);
    }
    endRemoveRows();
}

void TFilmTreeModel::RemoveFilms(const std::vector<const TFilmType*>& films) {
    // The rows that go are found before anything changes: when memory runs
    // out, the list shows what it showed.
    RefreshRowIndex();
    const int n = NodeCount();
    std::vector<bool> gone(size_t(n), false);
    std::vector<const TFilmType*> leaving;
    leaving.reserve(films.size());
    uint32_t lastRow = 0;
    for (const TFilmType* film : films) {
        const uint32_t row = IndexedRow(film);
        if (row != TFilmRowIndex::NoRow && !gone[row]) {
            gone[row] = true;
            leaving.push_back(film);
            lastRow = row;
        }
    }
    for (const TFilmType* film : films)
        m_texts.erase(film);
    if (leaving.empty())
        return;
    m_shifts.reserve(MaxShifts);
    // The films leave the index; one row gone shifts those below it, more
    // make the index again.
    const auto unindex = [&] {
        for (const TFilmType* film : leaving) {
            m_index.Erase(film);
            std::erase_if(m_added, [film](const TAdded& a) { return a.Film == film; });
        }
        if (leaving.size() > 1 || !NoteShift(lastRow, false))
            InvalidateRowIndex();
    };
    int runs = 0;
    for (int row = 0; row < n; ++row)
        if (gone[size_t(row)] && (row == 0 || !gone[size_t(row - 1)]))
            ++runs;
    if (runs == 1) {
        const int first = int(std::find(gone.begin(), gone.end(), true) - gone.begin());
        int last = first;
        while (last + 1 < n && gone[size_t(last + 1)])
            ++last;
        beginRemoveRows({}, first, last);
        unindex();
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        if (Ranked()) {
            m_ranks.erase(m_ranks.begin() + first, m_ranks.begin() + last + 1);
            m_heads.erase(m_heads.begin() + first, m_heads.begin() + last + 1);
        }
        endRemoveRows();
        return;
    }
    // Rows scattered over the list go in one pass, not one shift of the rows
    // below per run: the selection and focus of the rows left follow them,
    // those of the rows gone end.
    std::vector<int> newRow(size_t(n), -1);
    int kept = 0;
    for (int row = 0; row < n; ++row)
        if (!gone[size_t(row)])
            newRow[size_t(row)] = kept++;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QModelIndexList before;
    QModelIndexList after;
    try {
        before = persistentIndexList();
        after.reserve(before.size());
        for (const QModelIndex& idx : before) {
            const int row = idx.row() >= 0 && idx.row() < n ? newRow[size_t(idx.row())] : -1;
            after.append(row < 0 ? QModelIndex() : createIndex(row, idx.column()));
        }
    } catch (...) {
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        throw;
    }
    unindex();
    for (int row = 0; row < n; ++row) {
        const int to = newRow[size_t(row)];
        if (to < 0)
            continue;
        m_rows[size_t(to)] = m_rows[size_t(row)];
        if (Ranked()) {
            m_ranks[size_t(to)] = m_ranks[size_t(row)];
            m_heads[size_t(to)] = m_heads[size_t(row)];
        }
    }
    m_rows.resize(size_t(kept));
    if (Ranked()) {
        m_ranks.resize(size_t(kept));
        m_heads.resize(size_t(kept));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFilmTreeModel::FilmChanged(const TFilmType* film) {
    m_texts.erase(film);
    const int row = RowOf(film);
    if (row >= 0) {
        UnrankRow(row);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        PlaceChangedRow(row);
    }
}

bool TFilmTreeModel::InOrder(int row) const {
    if (m_sortColumn < 0)
        return true;
    const TFilmType* film = m_rows[size_t(row)];
    return (row == 0 || !Less(film, m_rows[size_t(row - 1)])) &&
           (row + 1 == NodeCount() || !Less(m_rows[size_t(row + 1)], film));
}

void TFilmTreeModel::EnsureSorted() {
    if (m_mayBeUnsorted && m_sortColumn >= 0)
        SortOnce(m_sortColumn, m_sortOrder);
}

void TFilmTreeModel::PlaceChangedRow(int row) {
    if (m_sortColumn < 0 || InOrder(row))
        return;
    if (m_mayBeUnsorted) {
        EnsureSorted();
        return;
    }
    // The other rows are in order: the film goes where a stable sort of the
    // rows as they stand would put it (after equal keys above it, before
    // equal keys below it).
    TFilmType* film = m_rows[size_t(row)];
    const auto less = [this](const TFilmType* a, const TFilmType* b) { return Less(a, b); };
    const auto first = m_rows.begin();
    const int to =
        row > 0 && Less(film, m_rows[size_t(row - 1)])
            ? int(std::upper_bound(first, first + row, film, less) - first)
            : int(std::lower_bound(first + row + 1, m_rows.end(), film, less) - first) - 1;
    // Room for the index's notes first: the move cannot fail halfway.
    m_shifts.reserve(MaxShifts);
    m_added.reserve(MaxShifts);
    // Qt counts the destination before the row leaves.
    if (!beginMoveRows({}, row, row, {}, to > row ? to + 1 : to))
        return;
    const auto move = [row, to](auto& items) {
        const auto at = items.begin();
        if (to < row)
            std::rotate(at + to, at + row, at + row + 1);
        else
            std::rotate(at + row, at + row + 1, at + to + 1);
    };
    move(m_rows);
    if (Ranked()) {
        move(m_ranks);
        move(m_heads);
    }
    // The index notes the move as a removal and an insertion, or is made
    // again on its next use.
    std::erase_if(m_added, [film](const TAdded& a) { return a.Film == film; });
    if (NoteShift(uint32_t(row), false) && NoteShift(uint32_t(to), true) &&
        m_added.size() < MaxShifts)
        m_added.push_back({film, uint32_t(to), m_shifts.size()});
    else
        InvalidateRowIndex();
    endMoveRows();
}

void TFilmTreeModel::RowsChanged(const std::vector<int>& rows) {
    // Cut short (out of memory), changed rows may stand out of place: the
    // list is sorted before the next single film is placed.
    const TOnFailure markUnsorted([this] { m_mayBeUnsorted = true; });
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        for (size_t k = i; k <= j; ++k) {
            m_texts.erase(FilmAt(rows[k]));
            UnrankRow(rows[k]);
        }
        if (rows[i] >= 0 && rows[j] < NodeCount())
            emit dataChanged(index(rows[i], 0), index(rows[j], ColumnCount - 1));
        i = j + 1;
    }
    if (m_sortColumn < 0 || rows.empty())
        return;
    if (rows.size() == 1) {
        if (rows.front() >= 0 && rows.front() < NodeCount())
            PlaceChangedRow(rows.front());
        return;
    }
    // Checking many rows by their texts would make a key for each; their
    // order is checked when a single film is placed next.
    if (!SortsByValue(m_sortColumn)) {
        m_mayBeUnsorted = true;
        return;
    }
    for (const int row : rows)
        if (row >= 0 && row < NodeCount() && !InOrder(row)) {
            SortOnce(m_sortColumn, m_sortOrder);
            return;
        }
}

void TFilmTreeModel::FilmsChanged(const std::vector<const TFilmType*>& films) {
    // Their old texts go first: no later failure leaves them shown.
    for (const TFilmType* film : films)
        m_texts.erase(film);
    std::vector<int> rows;
    {
        // The films changed already: cut short before their rows are told,
        // the list is sorted before the next single film is placed.
        const TOnFailure markUnsorted([this] { m_mayBeUnsorted = true; });
        rows.reserve(films.size());
        for (const TFilmType* film : films)
            if (const int row = RowOf(film); row >= 0)
                rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    RowsChanged(rows);
}

void TFilmTreeModel::ViewModesChanged() {
    const uint16_t changed =
        m_viewModes ? ChangedTextKinds(m_textModes, *m_viewModes) : uint16_t(0xFFFF);
    if (m_viewModes)
        m_textModes = *m_viewModes;
    if (changed != 0) {
        for (auto& [film, texts] : m_texts)
            texts.Known &= uint16_t(~changed);
        if (Ranked() && (changed >> m_rankKind & 1))
            DropRanks();
        // Only a column sorted by its texts moves its rows.
        if (m_sortColumn >= 0 && (changed >> m_sortColumn & 1) && !SortsByValue(m_sortColumn))
            SortOnce(m_sortColumn, m_sortOrder);
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(NodeCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QString TFilmTreeModel::FilmText(const TFilmType* film, int kind) const {
    if (!film || kind < 0 || kind >= ColumnCount)
        return {};
    auto it = m_texts.find(film);
    if (it == m_texts.end()) {
        // Rows painted long ago make room for the ones painted now.
        if (m_texts.size() >= TextCacheLimit)
            m_texts.clear();
        it = m_texts.try_emplace(film).first;
    }
    TTexts& texts = it->second;
    const uint16_t bit = uint16_t(1u << kind);
    if (!(texts.Known & bit)) {
        texts.Texts[size_t(kind)] =
            m_viewModes ? FilmColumnText(*film, *m_viewModes, kind) : QString();
        texts.Known |= bit;
    }
    return texts.Texts[size_t(kind)];
}

QString TFilmTreeModel::CellText(int row, int kind) const {
    return FilmText(FilmAt(row), kind);
}

QString TFilmTreeModel::SortText(const TFilmType* film, int kind) const {
    if (!m_texts.empty()) {
        const auto it = m_texts.find(film);
        if (it != m_texts.end() && (it->second.Known >> kind & 1))
            return it->second.Texts[size_t(kind)];
    }
    return m_viewModes ? FilmColumnText(*film, *m_viewModes, kind) : QString();
}

QByteArray TFilmTreeModel::SortKeyOf(const TFilmType* film, int kind) const {
    return DisplaySortKey(SortText(film, kind));
}

int TFilmTreeModel::CompareFilms(const TFilmType* a, const TFilmType* b, int column) const {
    if (column < 0 || column >= ColumnCount || !a || !b)
        return 0;
    switch (column) {
    case ckDiskNumbers:
        return Sign(FirstDiskNumber(a), FirstDiskNumber(b));
    case ckCreated:
        return Sign(a->Created, b->Created);
    case ckModified:
        return Sign(a->Modified, b->Modified);
    default:
        return CompareKeys(SortKeyOf(a, column), SortKeyOf(b, column));
    }
}

bool TFilmTreeModel::Less(const TFilmType* a, const TFilmType* b) const {
    return m_sortOrder == Qt::AscendingOrder ? CompareFilms(a, b, m_sortColumn) < 0
                                             : CompareFilms(b, a, m_sortColumn) < 0;
}

void TFilmTreeModel::ApplyOrder(const std::vector<uint32_t>& order) {
    // Everything is made before anything changes: rows, ranks and heads stay
    // parallel when memory runs out.
    std::vector<TFilmType*> rows(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        rows[i] = m_rows[order[i]];
    std::vector<uint32_t> ranks;
    std::vector<TRowKey> heads;
    if (Ranked()) {
        ranks.resize(order.size());
        heads.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            ranks[i] = m_ranks[order[i]];
            heads[i] = m_heads[order[i]];
        }
    }
    m_rows = std::move(rows);
    if (Ranked()) {
        m_ranks = std::move(ranks);
        m_heads = std::move(heads);
    }
    MakeRowIndex();
}

void TFilmTreeModel::SortRows() {
    if (m_sortColumn < 0 || m_rows.size() < 2) {
        m_mayBeUnsorted = false;
        return;
    }
    // Until the sort is done (it may fail for want of memory).
    m_mayBeUnsorted = true;
    OrderRows();
    m_mayBeUnsorted = false;
}

void TFilmTreeModel::OrderRows() {
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    switch (m_sortColumn) {
    case ckDiskNumbers:
        ApplyOrder(OrderBy(m_rows, descending, FirstDiskNumber));
        return;
    case ckCreated:
        ApplyOrder(OrderBy(m_rows, descending, [](const TFilmType* f) { return f->Created; }));
        return;
    case ckModified:
        ApplyOrder(OrderBy(m_rows, descending, [](const TFilmType* f) { return f->Modified; }));
        return;
    default:
        break;
    }
    if (m_rankKind != m_sortColumn) {
        SortRowsByKey();
        return;
    }
    const size_t unranked = size_t(std::count(m_ranks.begin(), m_ranks.end(), Unranked));
    if (unranked == 0) {
        // Every key ranked: the sort compares integers.
        std::vector<uint64_t> keyed(m_rows.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            keyed[i] = RankedRow(m_ranks[i], uint32_t(i), descending);
        std::sort(keyed.begin(), keyed.end());
        std::vector<uint32_t> order(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            order[i] = uint32_t(keyed[i]);
        ApplyOrder(order);
    } else if (unranked * 2 < m_rows.size()) {
        MergeUnranked();
    } else {
        SortRowsByKey();
    }
}

void TFilmTreeModel::SortRowsByKey() {
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const size_t count = m_rows.size();
    // Each row's key made once; its head as a number decides most
    // comparisons without reaching into the rest.
    struct TKeyed {
        uint64_t Head;
        uint32_t Row;
        uint32_t Tail; // place in Tails
    };
    std::vector<TKeyed> keyed(count);
    std::vector<uint32_t> ranks;
    auto kept = std::make_unique<TKeyTails>();
    {
        TKeyTails& tails = *kept;
        for (size_t i = 0; i < count; ++i) {
            const QByteArray key = SortKeyOf(m_rows[i], m_sortColumn);
            keyed[i] = {KeyHead(key.constData(), size_t(key.size())), uint32_t(i),
                        tails.Add(key.constData(), size_t(key.size()))};
        }
        const auto compare = [&tails](const TKeyed& a, const TKeyed& b) {
            if (a.Head != b.Head)
                return a.Head < b.Head ? -1 : 1;
            return tails.Compare(a.Tail, b.Tail);
        };
        // Rows with equal keys keep their order, in both directions.
        std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
            const int c = descending ? compare(b, a) : compare(a, b);
            return c != 0 ? c < 0 : a.Row < b.Row;
        });
        ranks = NumberKeys(count, descending,
                           [&](size_t a, size_t b) { return compare(keyed[a], keyed[b]) == 0; });
    }
    std::vector<TFilmType*> rows(count);
    std::vector<TRowKey> heads(count);
    for (size_t i = 0; i < count; ++i) {
        rows[i] = m_rows[keyed[i].Row];
        heads[i] = {keyed[i].Head, keyed[i].Tail};
    }
    m_rows = std::move(rows);
    m_ranks = std::move(ranks);
    m_heads = std::move(heads);
    m_tails = std::move(kept);
    m_rankKind = m_sortColumn;
    MakeRowIndex();
}

void TFilmTreeModel::MergeUnranked() {
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const size_t count = m_rows.size();
    std::vector<uint64_t> ranked;
    std::vector<uint32_t> unranked;
    ranked.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (m_ranks[i] != Unranked)
            ranked.push_back(RankedRow(m_ranks[i], uint32_t(i), descending));
        else
            unranked.push_back(uint32_t(i));
    }
    // The kept keys of rows gone or changed add up: once they outnumber the
    // rows, all are ranked afresh.
    if (!m_tails || m_tails->Count() + unranked.size() > 2 * count + 1024) {
        SortRowsByKey();
        return;
    }
    // The keys of the unranked rows (and of a ranked row whose key was not
    // kept, should one be asked for).
    std::unordered_map<uint32_t, QByteArray> keys;
    keys.reserve(unranked.size());
    for (const uint32_t row : unranked) {
        QByteArray key = SortKeyOf(m_rows[row], m_sortColumn);
        m_heads[row] = {KeyHead(key.constData(), size_t(key.size())), UINT32_MAX};
        keys.emplace(row, std::move(key));
    }
    const auto keyOf = [&](uint32_t row) -> const QByteArray& {
        auto it = keys.find(row);
        if (it == keys.end())
            it = keys.emplace(row, SortKeyOf(m_rows[row], m_sortColumn)).first;
        return it->second;
    };
    const auto kept = [&](uint32_t row) {
        return m_ranks[row] != Unranked && m_heads[row].Tail != UINT32_MAX;
    };
    const auto compare = [&](uint32_t a, uint32_t b) {
        if (m_heads[a].Head != m_heads[b].Head)
            return m_heads[a].Head < m_heads[b].Head ? -1 : 1;
        // Equal ranks are equal keys; a kept key is compared where it lies.
        if (m_ranks[a] != Unranked && m_ranks[b] != Unranked)
            return Sign(m_ranks[a], m_ranks[b]);
        if (kept(a))
            return m_tails->Compare(m_heads[a].Tail, keyOf(b));
        if (kept(b))
            return -m_tails->Compare(m_heads[b].Tail, keyOf(a));
        return CompareKeys(keyOf(a), keyOf(b));
    };
    // The order of the full sort: by key, equal keys by row.
    const auto before = [&](uint32_t a, uint32_t b) {
        const int c = descending ? compare(b, a) : compare(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    // The ranked rows keep the order of the last sort, so they are mostly in
    // order already.
    if (!std::is_sorted(ranked.begin(), ranked.end()))
        std::sort(ranked.begin(), ranked.end());
    {
        // The unranked rows with their heads and keys at hand, so their sort
        // looks nothing up.
        struct TUnranked {
            uint64_t Head;
            const QByteArray* Key; // in keys, whose nodes stay put
            uint32_t Row;
        };
        std::vector<TUnranked> sorted;
        sorted.reserve(unranked.size());
        for (const uint32_t row : unranked)
            sorted.push_back({m_heads[row].Head, &keys.at(row), row});
        std::sort(
            sorted.begin(), sorted.end(), [descending](const TUnranked& a, const TUnranked& b) {
                int c = a.Head != b.Head ? (a.Head < b.Head ? -1 : 1) : CompareKeys(*a.Key, *b.Key);
                if (descending)
                    c = -c;
                return c != 0 ? c < 0 : a.Row < b.Row;
            });
        for (size_t i = 0; i < sorted.size(); ++i)
            unranked[i] = sorted[i].Row;
    }
    std::vector<uint32_t> order;
    order.reserve(count);
    auto from = ranked.begin();
    for (const uint32_t row : unranked) {
        const auto to = std::partition_point(from, ranked.end(),
                                             [&](uint64_t r) { return before(uint32_t(r), row); });
        for (; from != to; ++from)
            order.push_back(uint32_t(*from));
        order.push_back(row);
    }
    for (; from != ranked.end(); ++from)
        order.push_back(uint32_t(*from));
    std::vector<uint32_t> ranks = NumberKeys(
        count, descending, [&](size_t i, size_t j) { return compare(order[i], order[j]) == 0; });
    // The new rows' keys are kept for the next merge.
    for (const uint32_t row : unranked) {
        const QByteArray& key = keys.at(row);
        m_heads[row].Tail = m_tails->Add(key.constData(), size_t(key.size()));
    }
    ApplyOrder(order);
    m_ranks = std::move(ranks);
}

void TFilmTreeModel::SortOnce(int column, Qt::SortOrder order) {
    // Also when the sort fails.
    const auto keepHeader =
        qScopeGuard([this, header = m_headerSortColumn] { m_headerSortColumn = header; });
    SetSortColumn(column, order);
}

void TFilmTreeModel::SetSortColumn(int column, Qt::SortOrder order) {
    if (column < -1 || column >= ColumnCount)
        column = -1;
    m_sortColumn = column;
    m_headerSortColumn = column;
    m_sortOrder = order;
    if (m_rows.size() >= 2 && column >= 0) {
        // Cut short (out of memory) before the rows took the new order, they
        // are sorted before the next single film is placed.
        const TOnFailure markUnsorted([this] { m_mayBeUnsorted = true; });
        // Selection and focus follow their films to their new rows.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        try {
            const QModelIndexList before = persistentIndexList();
            std::vector<TFilmType*> films;
            films.reserve(size_t(before.size()));
            for (const QModelIndex& idx : before)
                films.push_back(FilmAt(idx.row()));
            QModelIndexList after;
            after.reserve(before.size());
            SortRows();
            for (qsizetype i = 0; i < before.size(); ++i) {
                const int row = RowOf(films[size_t(i)]);
                after.append(row < 0 ? QModelIndex() : createIndex(row, before[i].column()));
            }
            changePersistentIndexList(before, after);
        } catch (...) {
            // A sort that failed changed no row.
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            throw;
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TFilmTreeModel::SetSortImages(const QImage& ascending, const QImage& descending) {
    m_sortImages[0] = ascending;
    m_sortImages[1] = descending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QModelIndex TFilmTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= NodeCount() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex TFilmTreeModel::parent(const QModelIndex&) const {
    return {};
}

int TFilmTreeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NodeCount();
}

int TFilmTreeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFilmTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= NodeCount())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    return {};
}

QVariant TFilmTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnKindName(section);
    if (role == Qt::DecorationRole && section == m_sortColumn) {
        const QImage& image = m_sortImages[m_sortOrder == Qt::AscendingOrder ? 0 : 1];
        if (!image.isNull())
            return image;
    }
    return {};
}

Qt::ItemFlags TFilmTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TFilmTreeModel::sort(int column, Qt::SortOrder order) {
    SetSortColumn(column, order);
}
