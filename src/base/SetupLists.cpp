/*
 * Turns the settings' lists (search masks, genres, boxes, translations, qualities) into editable
 * grid rows and back. Each row remembers its Origin, the index it had when loaded, and rows added
 * or emptied since get -1. IndexesMoved and CountFilmsRenamed compare each Origin with its
 * position, to tell when indexes stored in films would name other entries. StoreSearchMasks writes
 * the mask rows into the base and rebuilds its filter items while keeping the selection.
 */
#include "base/SetupLists.h"

#include "base/FilmClass.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"

#include <optional>

// ListRows({"a","b"}, 1) gives two rows with Origin 0 and 1. ListRows({}, 1) gives one default
// row, empty with Origin -1.
TSetupRows ListRows(const QStringList& names, int minRows) {
    TSetupRows rows;
    rows.reserve(size_t(std::max<qsizetype>(names.size(), minRows)));
    for (int i = 0; i < names.size(); ++i)
        rows.push_back({names[i], QString(), i});
    while (int(rows.size()) < minRows)
        rows.push_back({});
    return rows;
}

TSetupRows MaskRows(const TSearchMasks& masks) {
    // Expressions are paired with names by index: a name without an expression keeps an empty
    // Expr, and expressions beyond the rows are dropped.
    TSetupRows rows = ListRows(masks.Names, 1);
    for (int i = 0; i < masks.Exprs.size() && i < int(rows.size()); ++i)
        rows[size_t(i)].Expr = masks.Exprs[i];
    return rows;
}

QStringList RowNames(const TSetupRows& rows) {
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const TSetupRow& row : rows)
        names << row.Name;
    return names;
}

// Only a list stored empty whose grid holds a single row with no name and no expression maps back
// to empty. A list that had entries keeps such a row.
TSetupRows RowsToStore(const TSetupRows& rows, qsizetype storedCount) {
    if (storedCount == 0 && rows.size() == 1 && rows.front().Name.isEmpty() &&
        rows.front().Expr.isEmpty())
        return {};
    return rows;
}

bool AddMaskRow(TSetupRows& rows) {
    // A lone row without a name blocks adding even when its Expr holds text.
    if (rows.size() == 1 && rows.front().Name.isEmpty())
        return false;
    AddRow(rows);
    return true;
}

void AddRow(TSetupRows& rows) {
    rows.push_back({});
}

// The last row is emptied in place rather than removed, so a grid never has zero rows. Its Origin
// becomes -1, which IndexesMoved then sees.
void DeleteRow(TSetupRows& rows, int current) {
    if (current < 0 || current >= int(rows.size()))
        return;
    if (rows.size() == 1)
        rows.front() = {};
    else
        rows.erase(rows.begin() + current);
}

QStringList GenresOfRows(const TSetupRows& rows) {
    QStringList genres;
    InitGenres(genres);
    for (const TSetupRow& row : rows)
        AddGenre(genres, row.Name);
    return genres;
}

bool StoreSearchMasks(TFilmClass& base, const TSetupRows& rows) {
    TBaseViewState& view = base.ViewState;
    const int oldIndex = view.FilterIndex;
    const bool hadSelection = oldIndex >= 0 && oldIndex < int(view.FilterItems.size());
    // The old expression must be read before the masks are replaced, to compare with the new one
    // at the end.
    const QString oldExpr = base.FilterExpression(oldIndex);

    std::optional<TFilterItem> search;
    // Only a last item with text "Поиск" and Search set counts as the search item, and it is
    // carried over unchanged after the new mask items.
    if (!view.FilterItems.empty()) {
        const TFilterItem& last = view.FilterItems.back();
        if (last.Text == QStringLiteral("Поиск") && last.Search)
            search = last;
    }
    const bool searchSelected = search && oldIndex == int(view.FilterItems.size()) - 1;

    InitMasks(base.SearchMasks);
    view.FilterItems.clear();
    view.FilterItems.reserve(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        AddMask(base.SearchMasks, rows[i].Name, rows[i].Expr);
        view.FilterItems.push_back({rows[i].Name, int32_t(i), std::nullopt});
    }
    const int maskCount = int(rows.size());
    if (search)
        view.FilterItems.push_back(*search);

    // With search selected at old index 3 and two rows now, the selection moves to 2. Old index 1
    // with a single row falls back to 0. With no old selection and no items, FilterIndex is left
    // as it was.
    if (searchSelected)
        view.FilterIndex = maskCount;
    else if (oldIndex >= 0 && oldIndex < maskCount)
        view.FilterIndex = oldIndex;
    else if (hadSelection || !view.FilterItems.empty())
        view.FilterIndex = 0;
    const bool hasSelection =
        view.FilterIndex >= 0 && view.FilterIndex < int(view.FilterItems.size());
    // Both a switch between selected and unselected and a different expression call for filtering
    // again.
    return hadSelection != hasSelection || base.FilterExpression(view.FilterIndex) != oldExpr;
}

// Rows appended after the loaded ones do not count. Fewer rows than were loaded, or a different
// Origin in any of the first loadedCount rows, means an index moved.
bool IndexesMoved(const TSetupRows& rows, int loadedCount) {
    if (int(rows.size()) < loadedCount)
        return true;
    for (int i = 0; i < loadedCount; ++i)
        if (rows[size_t(i)].Origin != i)
            return true;
    return false;
}

namespace {

// Whether a film's stored index names another entry after the store.
bool Renamed(const TSetupRows& rows, int loadedCount, int64_t index) {
    if (index < 0 || index >= loadedCount)
        return false; // it named no entry before either
    // The index now lies beyond the rows, or falls on a row that came from another place.
    return index >= int64_t(rows.size()) || rows[size_t(index)].Origin != index;
}

} // namespace

int CountFilmsRenamed(const TFilmList& films, const TSetupRows& translations,
                      int loadedTranslations, const TSetupRows& qualities, int loadedQualities,
                      const TSetupRows& boxes, int loadedBoxes) {
    const bool t = IndexesMoved(translations, loadedTranslations);
    const bool q = IndexesMoved(qualities, loadedQualities);
    const bool b = IndexesMoved(boxes, loadedBoxes);
    // Lists whose indexes did not move are not checked per film, and when none moved no film is
    // looked at.
    if (!t && !q && !b)
        return 0;
    int count = 0;
    for (const auto& film : films) {
        // Superseded films are not counted.
        if (film->Status == FilmStatusSuperseded)
            continue;
        if ((t && Renamed(translations, loadedTranslations, film->Translation)) ||
            (q && Renamed(qualities, loadedQualities, film->Quality)) ||
            (b && Renamed(boxes, loadedBoxes, film->Box)))
            ++count;
    }
    return count;
}
