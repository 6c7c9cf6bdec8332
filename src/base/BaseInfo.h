#pragma once
// The base information window without its widgets: the cells of the
// disk-number grid and how it scrolls, the checks and question of moving a
// disk's films to another number, the texts and gauges of the fragmentation
// page, and the film lists of both pages as item models.
#include "base/DiskIndex.h"
#include "base/FilmTexts.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class TFilmClass;

inline constexpr int DiskGridRows = 6;
inline constexpr int DiskGridColumnWidth = 58;
inline constexpr int DiskGridDefaultColumns = 9;
inline constexpr int32_t MaxDiskNumber = 2147483647;

struct TDiskGridCell {
    int32_t Number = 0;
    const TDiskIndexEntry* Entry = nullptr; // null: a free number
};

// ColCount at least 1, and the first number so that the last cell's number
// still fits in 32 bits.
int ValidGridColumns(int colCount);
int32_t ClampFirstNumber(int64_t firstNumber, int colCount);

// The 6 x ColCount cells, row by row, each with its index entry. The sorted
// index is searched once for the first number; the rest follow in order.
std::vector<TDiskGridCell> FillDiskGrid(int32_t firstNumber, int colCount, const TDiskIndex& index);

// How the grid scrolls. The keys come without Shift, Ctrl or Alt.
enum class TGridScroll { PageDown, PageUp, WheelDown, WheelUp, Up, Down, Left, Right };
struct TGridScrollResult {
    int32_t FirstNumber = 0;
    // The key does nothing at all, not even moving the grid's cursor.
    bool Swallowed = false;
};
TGridScrollResult ScrollDiskGrid(TGridScroll action, int32_t firstNumber, int colCount, int row,
                                 int column);

// The caption of the disk page's group: numbers in use and free numbers
// between 0 and the highest number in use.
QString DiskUsageCaption(const TDiskIndex& index);

// The answer of "Сменить номер диска": empty means the command ends.
enum class TDiskAnswer { Cancel, Invalid, Valid };
TDiskAnswer ParseDiskNumber(const QString& answer, int32_t& number);
QString DiskBusyQuestion(int32_t oldNumber, int32_t newNumber);
// Moves the films of disk OldNumber to NewNumber; after a change the base is
// marked modified and the moved films' rows in the film tree show their new
// number. False when nothing changed.
bool ChangeDiskNumber(TFilmClass& base, int32_t oldNumber, int32_t newNumber);

// The fragmentation page.
struct TFragmentationTexts {
    QString TotalFilms, DeletedFilms, TotalMemory, DeletedMemory;
    int FilmsPercent = 0;
    int MemoryPercent = 0;
};
TFragmentationTexts FragmentationTexts(const TFragmentationInfo& info);
// Part * 100 / whole rounded to the nearest integer (halves to even, as the
// class library rounds); 0 when the whole is 0.
int RoundedPercent(int64_t part, int64_t whole);

// Texts of the film lists by column tag: 0 original title, 1 second title,
// 2 number of disks, 3 genre, 4 box.
QString BaseInfoFilmText(const TFilmType& film, int tag, const QStringList& boxes);
// The disk list's order of two texts: case-insensitive over the shorter
// length by the display collation, then the shorter first.
int CompareInfoTexts(const QString& a, const QString& b);

// A list of films with columns given by their tags; optionally sortable.
class TBaseInfoFilmModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct TColumn {
        int Tag;
        QString Caption;
    };
    explicit TBaseInfoFilmModel(std::vector<TColumn> columns, QObject* parent = nullptr);

    void SetFilms(std::vector<TFilmType*> films, const QStringList& boxes);
    void Clear() { SetFilms({}, {}); }
    TFilmType* FilmAt(int row) const;
    int ColumnOfTag(int tag) const;

    // Sorting by a column tag, kept between fillings.
    void SetSort(int tag, Qt::SortOrder order);
    // A click on a header: that column sorts and the direction flips.
    void HeaderClick(int column);
    int SortTag() const { return m_sortTag; }
    Qt::SortOrder SortOrder() const { return m_order; }
    bool Sortable = false;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Sort();

    std::vector<TColumn> m_columns;
    std::vector<TFilmType*> m_films;
    QStringList m_boxes;
    int m_sortTag = 0;
    Qt::SortOrder m_order = Qt::DescendingOrder;
};
