#include "base/FilmModel.h"

#include "base/FilmTexts.h"
#include "base/SetupColumns.h"
#include "base/SortKey.h"

#include <QLocale>
#include <algorithm>
#include <unordered_set>

const QCollator& DisplayCollator() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

namespace {

int FirstDiskNumber(const TFilmType* film) {
    return film->Disks.empty() || !film->Disks.front() ? -1 : film->Disks.front()->Number;
}

template <class T> int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sorts Rows as Keyed says (one key per row, in row order); rows with equal
// keys keep their order.
template <class Key>
void StableSortKeyed(std::vector<std::pair<Key, TFilmType*>>& keyed, bool descending,
                     std::vector<TFilmType*>& rows) {
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

// Takes each row's value once, then sorts by it: the sort itself never reaches
// into the film records.
template <class ValueOf>
void StableSortBy(std::vector<TFilmType*>& rows, bool descending, ValueOf valueOf) {
    using Value = decltype(valueOf(rows.front()));
    std::vector<std::pair<Value, TFilmType*>> keyed;
    keyed.reserve(rows.size());
    for (TFilmType* film : rows)
        keyed.emplace_back(valueOf(film), film);
    StableSortKeyed(keyed, descending, rows);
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

int TFilmTreeModel::RowOf(const TFilmType* film) const {
    if (!film || !Contains(film))
        return -1;
    if (!m_rowIndexValid) {
        m_rowIndex.clear();
        m_rowIndex.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rowIndex.emplace(m_rows[i], int(i));
        m_rowIndexValid = true;
    }
    const auto it = m_rowIndex.find(film);
    return it == m_rowIndex.end() ? -1 : it->second;
}

void TFilmTreeModel::SetFilms(std::vector<TFilmType*> films) {
    beginResetModel();
    m_rows = std::move(films);
    m_shown = std::unordered_set<const TFilmType*>(m_rows.begin(), m_rows.end());
    // Films no longer shown take their cached texts with them.
    std::erase_if(m_cache, [&](const auto& entry) { return !m_shown.count(entry.first); });
    SortRows();
    RowsMoved();
    endResetModel();
}

void TFilmTreeModel::Clear() {
    beginResetModel();
    m_rows.clear();
    m_shown.clear();
    m_cache.clear();
    RowsMoved();
    endResetModel();
}

int TFilmTreeModel::AddFilm(TFilmType* film) {
    if (!film)
        return -1;
    if (Contains(film))
        return RowOf(film);
    auto pos = m_rows.end();
    if (m_sortColumn >= 0)
        pos =
            std::upper_bound(m_rows.begin(), m_rows.end(), film,
                             [this](const TFilmType* a, const TFilmType* b) { return Less(a, b); });
    const int row = int(pos - m_rows.begin());
    beginInsertRows({}, row, row);
    m_rows.insert(pos, film);
    m_shown.insert(film);
    // A film added at the end moves no other row.
    if (m_rowIndexValid && row == NodeCount() - 1)
        m_rowIndex.emplace(film, row);
    else
        RowsMoved();
    endInsertRows();
    return row;
}

void TFilmTreeModel::AddFilms(const std::vector<TFilmType*>& films) {
    std::vector<TFilmType*> added;
    for (TFilmType* film : films)
        if (film && m_shown.insert(film).second)
            added.push_back(film);
    if (added.empty())
        return;
    beginInsertRows({}, NodeCount(), NodeCount() + int(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    RowsMoved();
    endInsertRows();
    if (m_sortColumn >= 0)
        SortOnce(m_sortColumn, m_sortOrder);
}

void TFilmTreeModel::RemoveFilm(const TFilmType* film) {
    RemoveFilms({film});
}

void TFilmTreeModel::RemoveFilms(const std::vector<const TFilmType*>& films) {
    std::unordered_set<const TFilmType*> gone;
    for (const TFilmType* film : films) {
        m_cache.erase(film);
        if (m_shown.erase(film))
            gone.insert(film);
    }
    if (gone.empty())
        return;
    RowsMoved();
    // Contiguous runs from the bottom up, so the rows above keep their numbers.
    int row = NodeCount() - 1;
    while (row >= 0) {
        if (!gone.count(m_rows[size_t(row)])) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && gone.count(m_rows[size_t(first - 1)]))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }
}

void TFilmTreeModel::FilmChanged(const TFilmType* film) {
    m_cache.erase(film);
    const int row = RowOf(film);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TFilmTreeModel::RowsChanged(const std::vector<int>& rows) {
    size_t i = 0;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        for (size_t k = i; k <= j; ++k)
            m_cache.erase(FilmAt(rows[k]));
        if (rows[i] >= 0 && rows[j] < NodeCount())
            emit dataChanged(index(rows[i], 0), index(rows[j], ColumnCount - 1));
        i = j + 1;
    }
}

void TFilmTreeModel::ViewModesChanged() {
    const uint16_t changed =
        m_viewModes ? ChangedTextKinds(m_textModes, *m_viewModes) : uint16_t(0xFFFF);
    if (m_viewModes)
        m_textModes = *m_viewModes;
    if (changed != 0 && !m_cache.empty()) {
        for (auto& [film, cache] : m_cache) {
            cache.Known &= uint16_t(~changed);
            if (cache.KeyKind >= 0 && (changed >> cache.KeyKind & 1)) {
                cache.Key.clear();
                cache.KeyKind = -1;
                cache.RankStamp = 0;
            }
        }
        if (m_rankKind >= 0 && (changed >> m_rankKind & 1))
            m_rankKind = -1;
        // Only a column sorted by its texts moves its rows.
        if (m_sortColumn >= 0 && (changed >> m_sortColumn & 1) && m_sortColumn != ckDiskNumbers &&
            m_sortColumn != ckCreated && m_sortColumn != ckModified)
            SortOnce(m_sortColumn, m_sortOrder);
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(NodeCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

TFilmTreeModel::TCache& TFilmTreeModel::CacheOf(const TFilmType* film) const {
    return m_cache[film];
}

const QString& TFilmTreeModel::FilmText(const TFilmType* film, int kind) const {
    static const QString empty;
    if (!film || kind < 0 || kind >= ColumnCount)
        return empty;
    return TextOf(CacheOf(film), film, kind);
}

const QString& TFilmTreeModel::TextOf(TCache& cache, const TFilmType* film, int kind) const {
    const uint16_t bit = uint16_t(1u << kind);
    if (!(cache.Known & bit)) {
        cache.Texts[size_t(kind)] =
            m_viewModes ? FilmColumnText(*film, *m_viewModes, kind) : QString();
        cache.Known |= bit;
    }
    return cache.Texts[size_t(kind)];
}

const QString& TFilmTreeModel::CellText(int row, int kind) const {
    return FilmText(FilmAt(row), kind);
}

const QByteArray& TFilmTreeModel::KeyOf(TCache& cache, const TFilmType* film, int kind) const {
    if (cache.KeyKind != kind) {
        cache.Key = DisplaySortKey(TextOf(cache, film, kind));
        cache.KeyKind = kind;
        m_rankKind = -1;
    }
    return cache.Key;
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
    default: {
        const QByteArray& ka = KeyOf(CacheOf(a), a, column);
        const int c = ka.compare(KeyOf(CacheOf(b), b, column));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool TFilmTreeModel::Less(const TFilmType* a, const TFilmType* b) const {
    return m_sortOrder == Qt::AscendingOrder ? CompareFilms(a, b, m_sortColumn) < 0
                                             : CompareFilms(b, a, m_sortColumn) < 0;
}

void TFilmTreeModel::SortRows() {
    if (m_sortColumn < 0 || m_rows.size() < 2)
        return;
    RowsMoved();
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    switch (m_sortColumn) {
    case ckDiskNumbers:
        StableSortBy(m_rows, descending, FirstDiskNumber);
        return;
    case ckCreated:
        StableSortBy(m_rows, descending, [](const TFilmType* f) { return f->Created; });
        return;
    case ckModified:
        StableSortBy(m_rows, descending, [](const TFilmType* f) { return f->Modified; });
        return;
    default:
        if (!SortRowsByRank())
            SortRowsByKey();
    }
}

bool TFilmTreeModel::SortRowsByRank() {
    if (m_rankKind != m_sortColumn)
        return false;
    std::vector<std::pair<uint32_t, TFilmType*>> keyed;
    keyed.reserve(m_rows.size());
    for (TFilmType* film : m_rows) {
        auto it = m_cache.find(film);
        if (it == m_cache.end() || it->second.RankStamp != m_rankStamp ||
            it->second.KeyKind != m_sortColumn)
            return false;
        keyed.emplace_back(it->second.Rank, film);
    }
    StableSortKeyed(keyed, m_sortOrder == Qt::DescendingOrder, m_rows);
    return true;
}

void TFilmTreeModel::SortRowsByKey() {
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Each row's key, looked up once, and its first eight bytes as a number:
    // most comparisons end there, without reaching into the keys.
    const size_t count = m_rows.size();
    struct TKeyed {
        uint64_t Head;
        uint32_t Row;
    };
    std::vector<TKeyed> keyed(count);
    std::vector<const QByteArray*> keys(count);
    std::vector<TCache*> caches(count); // nodes of the cache stay put when it grows
    for (size_t i = 0; i < count; ++i) {
        TCache& cache = CacheOf(m_rows[i]);
        const QByteArray& key = KeyOf(cache, m_rows[i], m_sortColumn);
        uint64_t head = 0;
        for (qsizetype b = 0; b < 8; ++b)
            head = head << 8 | (b < key.size() ? uint8_t(key[b]) : 0u);
        keyed[i] = {head, uint32_t(i)};
        keys[i] = &key;
        caches[i] = &cache;
    }
    // -1, 0 or 1 as the keys of two rows compare. Keys end in their only
    // zero byte, so padding the head with zeros keeps the order.
    const auto compare = [&keys](const TKeyed& a, const TKeyed& b) {
        if (a.Head != b.Head)
            return a.Head < b.Head ? -1 : 1;
        const int c = keys[a.Row]->compare(*keys[b.Row]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    // Rows with equal keys keep their order, in both directions.
    std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
        const int c = descending ? compare(b, a) : compare(a, b);
        return c != 0 ? c < 0 : a.Row < b.Row;
    });
    std::vector<TFilmType*> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = m_rows[keyed[i].Row];
    m_rows = std::move(sorted);

    // Number the keys from the smallest up, equal keys alike.
    ++m_rankStamp;
    uint32_t rank = 0;
    for (size_t n = 0; n < count; ++n) {
        const TKeyed& at = keyed[descending ? count - 1 - n : n];
        if (n > 0 && compare(keyed[descending ? count - n : n - 1], at) != 0)
            ++rank;
        caches[at.Row]->Rank = rank;
        caches[at.Row]->RankStamp = m_rankStamp;
    }
    m_rankKind = m_sortColumn;
}

void TFilmTreeModel::SortOnce(int column, Qt::SortOrder order) {
    const int header = m_headerSortColumn;
    SetSortColumn(column, order);
    m_headerSortColumn = header;
}

void TFilmTreeModel::SetSortColumn(int column, Qt::SortOrder order) {
    if (column < -1 || column >= ColumnCount)
        column = -1;
    m_sortColumn = column;
    m_headerSortColumn = column;
    m_sortOrder = order;
    if (m_rows.size() >= 2 && column >= 0) {
        // Selection and focus follow their films to their new rows.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<TFilmType*> films;
        films.reserve(size_t(before.size()));
        for (const QModelIndex& idx : before)
            films.push_back(FilmAt(idx.row()));
        SortRows();
        std::unordered_map<const TFilmType*, int> rowOf;
        if (!before.isEmpty()) {
            rowOf.reserve(m_rows.size());
            for (size_t i = 0; i < m_rows.size(); ++i)
                rowOf.emplace(m_rows[i], int(i));
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            auto it = rowOf.find(films[size_t(i)]);
            after.append(it == rowOf.end() ? QModelIndex()
                                           : createIndex(it->second, before[i].column()));
        }
        changePersistentIndexList(before, after);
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
