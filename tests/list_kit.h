#pragma once
// What a test reads off a base's film list.
#include "base/FilmClass.h"

#include <QList>

// The first disk number of each row of the base's list, top down (-1 for a
// film without disks).
inline QList<int> RowNumbers(const TFilmClass& base) {
    QList<int> numbers;
    for (int row = 0; row < base.Tree->NodeCount(); ++row) {
        const TFilmType* film = base.Tree->FilmAt(row);
        numbers << (film->Disks.empty() ? -1 : film->Disks.front()->Number);
    }
    return numbers;
}
