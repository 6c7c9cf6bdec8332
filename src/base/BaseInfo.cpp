/*
 * Works out the disk number grid, the usage and fragmentation captions, disk renumbering and a
 * sortable table of films for the base info windows. The grid is a fixed page of DiskGridRows
 * rows: ClampFirstNumber bounds its first number so no cell passes MaxDiskNumber, ScrollDiskGrid
 * moves that number and clamps it again, and FillDiskGrid matches the page against the
 * number-sorted disk index in one pass. The table model takes a film list, and SetFilms, SetSort
 * and HeaderClick each re-sort it inside a model reset. Sorting and display both take their texts
 * from BaseInfoFilmText, and sorting compares them with CompareInfoTexts.
 */
#include "base/BaseInfo.h"

#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmModel.h"
#include "base/MyUtils.h"

#include <algorithm>

// A column count below 1 counts as one column, so cell counts and clamps never work with zero or
// negative widths.
int ValidGridColumns(int colCount) {
    return std::max(colCount, 1);
}

// Keeps the whole page at or below MaxDiskNumber, worked in 64 bits: with 10 rows and 4 columns
// the page has 40 cells, so the first number is at most MaxDiskNumber - 39, and a negative first
// number becomes 0.
int32_t ClampFirstNumber(int64_t firstNumber, int colCount) {
    const int64_t cells = int64_t(DiskGridRows) * ValidGridColumns(colCount);
    return int32_t(std::clamp<int64_t>(firstNumber, 0, int64_t(MaxDiskNumber) - (cells - 1)));
}

std::vector<TDiskGridCell> FillDiskGrid(int32_t firstNumber, int colCount,
                                        const TDiskIndex& index) {
    const int cells = DiskGridRows * ValidGridColumns(colCount);
    std::vector<TDiskGridCell> grid(static_cast<size_t>(cells));
    // The index must be sorted by Number: lower_bound finds the first entry at or above
    // firstNumber, and the loop only moves this same iterator forward.
    auto it = std::lower_bound(index.begin(), index.end(), firstNumber,
                               [](const auto& entry, int32_t n) { return entry->Number < n; });
    for (int k = 0; k < cells; ++k) {
        const int64_t number = int64_t(firstNumber) + k;
        // The number is summed in 64 bits and capped at MaxDiskNumber, so an unclamped first
        // number cannot overflow int32.
        grid[size_t(k)].Number = int32_t(std::min<int64_t>(number, MaxDiskNumber));
        // Gaps in the numbering leave cells whose Entry stays as constructed; with duplicate
        // numbers, the first entry of that number is taken.
        while (it != index.end() && (*it)->Number < number)
            ++it;
        if (it != index.end() && (*it)->Number == number)
            grid[size_t(k)].Entry = it->get();
    }
    return grid;
}

// Up, Down, Left and Right move the page only when the cursor sits on the edge they move toward.
// Page and Wheel actions always move it by a whole row of cols numbers.
TGridScrollResult ScrollDiskGrid(TGridScroll action, int32_t firstNumber, int colCount, int row,
                                 int column) {
    const int cols = ValidGridColumns(colCount);
    TGridScrollResult result{firstNumber, false};
    const bool backwards = action == TGridScroll::PageUp || action == TGridScroll::Up ||
                           action == TGridScroll::Left || action == TGridScroll::WheelUp;
    // Going back from the top row of number 0 is reported as Swallowed, with the first number
    // unchanged.
    if (backwards && firstNumber == 0 && row == 0) {
        result.Swallowed = true;
        return result;
    }
    int64_t first = firstNumber;
    switch (action) {
    case TGridScroll::PageDown:
    case TGridScroll::WheelDown:
        first += cols;
        break;
    case TGridScroll::Down:
        if (row == DiskGridRows - 1)
            first += cols;
        break;
    case TGridScroll::PageUp:
    case TGridScroll::WheelUp:
        first -= cols;
        break;
    case TGridScroll::Up:
        if (row == 0)
            first -= cols;
        break;
    case TGridScroll::Right:
        // Right on the last column shifts by a single number: with 5 columns, first number 10 and
        // column 4, the first number becomes 11.
        if (column == cols - 1)
            first += 1;
        break;
    case TGridScroll::Left:
        if (column == 0)
            first -= 1;
        break;
    }
    // Clamping covers both ends: PageUp from 2 with 5 columns gives -3, which becomes 0.
    result.FirstNumber = ClampFirstNumber(first, cols);
    return result;
}

// Counts only non-negative numbers. Free means the gaps below the highest used number: numbers 0,
// 1 and 5 give 3 used and 3 free, and an empty index gives 0 and 0.
QString DiskUsageCaption(const TDiskIndex& index) {
    int64_t used = 0;
    int64_t highest = -1;
    for (const auto& entry : index)
        if (entry->Number >= 0) {
            ++used;
            highest = std::max<int64_t>(highest, entry->Number);
        }
    const int64_t free = highest + 1 - used;
    return QStringLiteral("Использовано номеров - %1 / Свободных промежуточных номеров - %2")
        .arg(used)
        .arg(free);
}

// An empty answer is a cancel. Text that does not convert, or lies outside 0 to MaxDiskNumber, is
// Invalid and leaves number as it was.
TDiskAnswer ParseDiskNumber(const QString& answer, int32_t& number) {
    if (answer.isEmpty())
        return TDiskAnswer::Cancel;
    int64_t value = 0;
    try {
        value = StrToInt64(answer);
    } catch (const EConvertError&) {
        return TDiskAnswer::Invalid;
    }
    // -1 would take the number away from the disks.
    if (value < 0 || value > MaxDiskNumber)
        return TDiskAnswer::Invalid;
    number = int32_t(value);
    return TDiskAnswer::Valid;
}

QString DiskBusyQuestion(int32_t oldNumber, int32_t newNumber) {
    // %1 appears twice and both places take the new, taken number; %2 is the old one.
    return QStringLiteral("Диск с номером №%1 уже занят.\nФильмы, находящиеся на диске №%2 будут "
                          "добавлены к фильмам на диске №%1.\nПродолжить смену диска?")
        .arg(newNumber)
        .arg(oldNumber);
}

// Returns false with nothing changed when no disk has oldNumber or RenumberDisk refuses.
bool ChangeDiskNumber(TFilmClass& base, int32_t oldNumber, int32_t newNumber) {
    const TDiskIndexEntry* old = FindDiskEntry(oldNumber, &base.DiskIndex);
    if (!old)
        return false;
    // Made before the films change: out of memory, nothing has.
    const std::vector<const TFilmType*> moved(old->Films.begin(), old->Films.end());
    if (!RenumberDisk(oldNumber, newNumber, &base.DiskIndex))
        return false;
    // The films changed: the base is modified even should the list fail.
    base.SetModified(true);
    // Told together: a film placed alone would be placed among the others
    // still at their old numbers.
    base.Tree->Model().FilmsChanged(moved);
    return true;
}

// Rounds part * 100 / whole half to even: 1 of 8 (12.5) gives 12, 3 of 8 (37.5) gives 38, and 1 of
// 3 gives 33. A zero or negative part or whole gives 0.
int RoundedPercent(int64_t part, int64_t whole) {
    if (whole <= 0 || part <= 0)
        return 0;
    // In 128 bits: part * 100 of a large size does not fit 64 bits.
    const unsigned __int128 scaled = (unsigned __int128)(part)*100;
    const auto w = (unsigned __int128)(whole);
    unsigned __int128 q = scaled / w;
    const unsigned __int128 twice = 2 * (scaled % w);
    if (twice > w || (twice == w && q % 2 != 0))
        ++q;
    return int(q);
}

TFragmentationTexts FragmentationTexts(const TFragmentationInfo& info) {
    TFragmentationTexts t;
    // Negative values show as 0. Film counts group their digits with dots and memory sizes with
    // commas.
    const auto group = [](int64_t v, const char* sep) {
        return GroupDigits(uint64_t(std::max<int64_t>(v, 0)), QString::fromLatin1(sep));
    };
    t.TotalFilms = QStringLiteral("Всего     : ") + group(info.Total, ".");
    t.DeletedFilms = QStringLiteral("Удаленные : ") + group(info.Deleted, ".");
    t.FilmsPercent = RoundedPercent(info.Deleted, info.Total);
    t.TotalMemory = QStringLiteral("Всего     : ") + group(info.TotalSize, ",");
    t.DeletedMemory = QStringLiteral("Удаленные : ") + group(info.DeletedSize, ",");
    t.MemoryPercent = RoundedPercent(info.DeletedSize, info.TotalSize);
    return t;
}

// Tags 0 and 1 give the first original and first translated title, 2 the disk count, 3 the first
// details line and 4 the box name. A box index outside boxes, or an unknown tag, gives an empty
// text.
QString BaseInfoFilmText(const TFilmType& film, int tag, const QStringList& boxes) {
    switch (tag) {
    case 0:
        return film.OriginalTitles.Get(0);
    case 1:
        return film.TranslatedTitles.Get(0);
    case 2:
        return QString::number(film.Disks.size());
    case 3:
        return film.Details.Get(0);
    case 4:
        return film.Box >= 0 && film.Box < boxes.size() ? boxes[film.Box] : QString();
    default:
        return {};
    }
}

// Compares the common prefix with the display collator and then puts the shorter text first, so
// "Ab" sorts before "Abc".
int CompareInfoTexts(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const int c =
        DisplayCollator().compare(QStringView(a).left(common), QStringView(b).left(common));
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ------------------------------------------------------------ film lists

TBaseInfoFilmModel::TBaseInfoFilmModel(std::vector<TColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

void TBaseInfoFilmModel::SetFilms(std::vector<TFilmType*> films, const QStringList& boxes) {
    beginResetModel();
    m_films = std::move(films);
    m_boxes = boxes;
    // Sorting happens before endResetModel, so views only ever see the sorted order.
    if (Sortable)
        Sort();
    endResetModel();
}

TFilmType* TBaseInfoFilmModel::FilmAt(int row) const {
    return row >= 0 && row < int(m_films.size()) ? m_films[size_t(row)] : nullptr;
}

int TBaseInfoFilmModel::ColumnOfTag(int tag) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Tag == tag)
            return int(i);
    return -1;
}

void TBaseInfoFilmModel::SetSort(int tag, Qt::SortOrder order) {
    // The key and order are kept even when the model is not sortable, and Sort uses them at any
    // later SetFilms while Sortable is set.
    m_sortTag = tag;
    m_order = order;
    if (!Sortable)
        return;
    beginResetModel();
    Sort();
    endResetModel();
}

void TBaseInfoFilmModel::HeaderClick(int column) {
    if (!Sortable || column < 0 || column >= int(m_columns.size()))
        return;
    // Flips the order whichever column was sorted last: descending turns to ascending, and
    // anything else turns to descending.
    SetSort(m_columns[size_t(column)].Tag,
            m_order == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TBaseInfoFilmModel::Sort() {
    // Each text once, not once per comparison.
    std::vector<std::pair<QString, TFilmType*>> keyed;
    keyed.reserve(m_films.size());
    for (TFilmType* film : m_films)
        keyed.emplace_back(BaseInfoFilmText(*film, m_sortTag, m_boxes), film);
    const bool descending = m_order == Qt::DescendingOrder;
    // The stable sort keeps films with equal texts in their previous order; descending flips the
    // comparison, so ties stay in place too.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& x, const auto& y) {
        const int c = CompareInfoTexts(x.first, y.first);
        return descending ? c > 0 : c < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_films[i] = keyed[i].second;
}

int TBaseInfoFilmModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(m_films.size());
}

int TBaseInfoFilmModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TBaseInfoFilmModel::data(const QModelIndex& index, int role) const {
    // Gives display text only; rows or columns outside the lists give an empty variant.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const TFilmType* film = FilmAt(index.row());
    if (!film || index.column() >= int(m_columns.size()))
        return {};
    return BaseInfoFilmText(*film, m_columns[size_t(index.column())].Tag, m_boxes);
}

QVariant TBaseInfoFilmModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers within the column list have a caption.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= int(m_columns.size()))
        return {};
    return m_columns[size_t(section)].Caption;
}
