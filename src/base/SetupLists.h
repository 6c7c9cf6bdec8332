#pragma once
// The list pages of the settings dialog without their widgets: the rows of
// the search-mask, genre, box, translation and quality grids, the rules of
// their add and delete buttons, and storing them into the base.
#include "base/FilmTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

class TFilmClass;
struct TSearchMasks;

// One grid row: its texts (Expr only in the mask grid) and the index the row
// had when the page was loaded, -1 for a row added or emptied since.
struct TSetupRow {
    QString Name;
    QString Expr;
    int Origin = -1;
    bool operator==(const TSetupRow&) const = default;
};
using TSetupRows = std::vector<TSetupRow>;

// Row i holds entry i of the list, Origin i; an empty list gives MinRows
// empty rows.
TSetupRows ListRows(const QStringList& names, int minRows);
TSetupRows MaskRows(const TSearchMasks& masks);
QStringList RowNames(const TSetupRows& rows);

// The rows OK stores for a list of StoredCount entries: a list that was
// empty stays empty while its grid shows only the one empty row every grid
// keeps, so an OK stores only what the user changed.
TSetupRows RowsToStore(const TSetupRows& rows, qsizetype storedCount);

// "Добавить строку" of the mask grid: nothing while its only row has no
// name. Returns whether a row was added.
bool AddMaskRow(TSetupRows& rows);
// The other add buttons append an empty row.
void AddRow(TSetupRows& rows);
// The delete buttons: the rows below Current move up one; a grid with a
// single row keeps it emptied. Nothing happens for a row outside the grid.
void DeleteRow(TSetupRows& rows, int current);

// The genre list from the rows (sorted, each name once).
QStringList GenresOfRows(const TSetupRows& rows);

// Stores the mask rows into the base's saved masks and rebuilds the items of
// its filter box: one per mask, then the "Поиск" item if the box had one.
// The selected item stays selected while it still exists (the "Поиск" item
// wherever it moved), else item 0. Returns whether the expression of the
// selected item changed (or an item is selected now and was not before, or
// the other way round), so the tree must be filtered again.
bool StoreSearchMasks(TFilmClass& base, const TSetupRows& rows);

// Whether storing the rows makes an index stored before name another entry:
// a row of the loaded list was deleted, emptied or moved.
bool IndexesMoved(const TSetupRows& rows, int loadedCount);
// The films (of the collection and the recycle bin) whose translation,
// quality or box index would name another entry after storing the rows.
int CountFilmsRenamed(const TFilmList& films, const TSetupRows& translations,
                      int loadedTranslations, const TSetupRows& qualities, int loadedQualities,
                      const TSetupRows& boxes, int loadedBoxes);
