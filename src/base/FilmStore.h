#pragma once
// Settling the working copy of the film edit dialog in its base after OK or
// Cancel. The edited film's tree node is placed by one sorted insertion and
// the film enters the disk-number index by binary search, so OK costs no
// re-sort and no scan of a large base.
#include "base/FilmTypes.h"

#include <memory>

class TFilmClass;

// After Cancel: the copy leaves the base's disk-number index (the dialog may
// have entered it there) and is freed.
void DiscardFilmCopy(TFilmClass& base, std::unique_ptr<TFilmType>& copy);

// After OK of an edit of Stored, a film of the base. RecordModified clear:
// the copy's fixed part is merged into Stored (which keeps its status, its
// place in the recycle bin and its offsets; only its fixed part is rewritten
// at the next save). Set: a never-written Stored takes the copy's contents
// and keeps its film id; a written one is superseded (status "E", into the
// recycle bin unless it is there already) and the copy becomes a new record
// with the next film id. The base is marked modified; the resulting film is
// focused in the tree when it matches the filter. Returns the resulting film
// (Stored or the new version).
TFilmType* StoreEditedFilm(TFilmClass& base, TFilmType* stored, std::unique_ptr<TFilmType> copy,
                           bool recordModified);

// After OK of a new film: the copy becomes a new record of the base with the
// next film id, in the disk-number index, focused when it matches the filter.
TFilmType* StoreNewFilm(TFilmClass& base, std::unique_ptr<TFilmType> copy);
