/*
 * Settles the edit dialog's working copy into its base. StoreEditedFilm merges the copy's fixed
 * part into the stored film, or overwrites a never-written film in place, or supersedes a written
 * one: the old one goes to the recycle bin and the copy is added as a new film. StoreNewFilm adds
 * a copy as a new film. On each path the film leaves its tree node and the disk-number index
 * before its contents change and joins them again afterwards, so the status counters and the index
 * stay in step. Focusing happens after the TTreeViewHold scope has ended.
 */
#include "base/FilmStore.h"

#include "base/DateTime.h"
#include "base/DiskIndex.h"
#include "base/FilmClass.h"
#include "base/FilmTexts.h"

#include <algorithm>

namespace {

// Drops the film's node with its share of the status counters.
void RemoveNode(TFilmClass& base, TFilmType* film) {
    TFilmTree& tree = *base.Tree;
    // A film without a row is not shown, and the counters here are changed only for shown films.
    if (tree.Model().RowOf(film) < 0)
        return;
    tree.ShownCount -= 1;
    if (film->Marked)
        tree.MarkedCount -= 1;
    tree.TotalLength -= FilmDuration(film);
    tree.ForgetFilm(film);
    tree.Model().RemoveFilm(film);
}

// A node at the film's sorted place when the filter shows it; the films
// whose verdict it changes follow.
void PlaceNode(TFilmClass& base, TFilmType* film, std::vector<TFilmType*> peers = {}) {
    base.ShowJoinedFilms({film}, std::move(peers));
}

void FocusFilm(TFilmClass& base, TFilmType* film) {
    TFilmTree& tree = *base.Tree;
    const int row = tree.Model().RowOf(film);
    // A film the filter hides has no row; then focus and the selection status stay as they were.
    if (row < 0)
        return;
    tree.FocusRow(row, true);
    if (tree.View)
        tree.View->ScrollToFocused();
    base.UpdateSelectionStatus();
}

void TakeFocus(TFilmClass& base) {
    if (base.Tree->View)
        base.Tree->View->TakeFocus();
}

} // namespace

void DiscardFilmCopy(TFilmClass& base, std::unique_ptr<TFilmType>& copy) {
    if (!copy)
        return;
    RemoveFilmFromDiskIndex(&base.DiskIndex, copy.get());
    DisposeFilm(copy);
}

TFilmType* StoreEditedFilm(TFilmClass& base, TFilmType* stored, std::unique_ptr<TFilmType> copy,
                           bool recordModified) {
    // With either one missing, nothing is marked modified and Stored is returned as it is.
    if (!stored || !copy)
        return stored;
    base.SetModified(true);
    TFilmType* result = stored;
    {
        const TTreeViewHold hold(base.Tree->View);
        TFilmTree& tree = *base.Tree;
        if (!recordModified) {
            // The copy's status is always 0: a film edited while shown from
            // the recycle bin stays there, with its status.
            const uint8_t status = stored->Status;
            // Marked may change with the fixed part. The marked counter moves by the difference,
            // and only for a shown film: unmarked before and marked after adds 1.
            const bool wasMarked = stored->Marked != 0;
            CopyFilmFixedPart(*copy, *stored);
            stored->Status = status;
            DiscardFilmCopy(base, copy);
            // A record already due to be written whole needs no separate fixed-part flag.
            if (!stored->RecordDirty)
                stored->FixedDirty = 1;
            stored->Modified = Clock::Now();
            if (tree.Model().RowOf(stored) >= 0 && wasMarked != (stored->Marked != 0))
                tree.MarkedCount += stored->Marked ? 1 : -1;
            tree.Model().FilmChanged(stored);
        } else if (!stored->IsStored()) {
            // The record is written over: films its old title made duplicates
            // are judged again.
            std::vector<TFilmType*> peers = base.FilterPeers({stored});
            RemoveNode(base, stored);
            RemoveFilmFromDiskIndex(&base.DiskIndex, stored);
            RemoveFilmFromDiskIndex(&base.DiskIndex, copy.get());
            // The id is kept across the clear and the copy and put back, so the film keeps its id.
            const int32_t filmId = stored->FilmId;
            ClearFilm(*stored);
            CopyFilmInto(*copy, *stored, QString());
            stored->FilmId = filmId;
            DisposeFilm(copy);
            AddFilmToDiskIndex(&base.DiskIndex, stored, true);
            stored->Modified = Clock::Now();
            // The whole record, not only its fixed part, is written at the next save.
            stored->FixedDirty = 0;
            stored->RecordDirty = 1;
            PlaceNode(base, stored, std::move(peers));
        } else {
            // The old version stays in Films with its new status. Only its fixed part is to be
            // rewritten.
            stored->Status = FilmStatusSuperseded;
            stored->FixedDirty = 1;
            stored->RecordDirty = 0;
            stored->Modified = Clock::Now();
            RemoveNode(base, stored);
            RemoveFilmFromDiskIndex(&base.DiskIndex, stored);
            // Edited while shown from the recycle bin: it is there already,
            // and a purge must free it once.
            if (std::find(base.RecycleBin.begin(), base.RecycleBin.end(), stored) ==
                base.RecycleBin.end()) {
                base.RecycleBin.push_back(stored);
                ++base.DeletedCount;
            }
            TFilmType* film = copy.get();
            film->Status = FilmStatusNormal;
            film->FixedDirty = 0;
            film->RecordDirty = 1;
            // Worked example: with LastFilmId 41 the new version gets id 42, and LastFilmId
            // becomes 42.
            film->FilmId = ++base.LastFilmId;
            film->RecordOffset = -1;
            film->RecordEnd = -1;
            // The pointer film was taken before the move, since copy is null afterwards; the
            // record itself stays in place under the new owner.
            base.Films.push_back(std::move(copy));
            AddFilmToDiskIndex(&base.DiskIndex, film, true);
            PlaceNode(base, film);
            result = film;
            // The callback is optional; it runs only when set.
            if (base.OnRecycleBinChanged)
                base.OnRecycleBinChanged();
        }
    }
    // Runs after the hold's scope has closed, so the row is looked up in the final order.
    FocusFilm(base, result);
    TakeFocus(base);
    return result;
}

TFilmType* StoreNewFilm(TFilmClass& base, std::unique_ptr<TFilmType> copy) {
    if (!copy)
        return nullptr;
    base.SetModified(true);
    TFilmType* film = copy.get();
    // One timestamp serves both Created and Modified, so they are equal for a new film.
    const TDateTime now = Clock::Now();
    film->Status = FilmStatusNormal;
    film->Created = now;
    film->Modified = now;
    film->FixedDirty = 0;
    film->RecordDirty = 1;
    film->RecordOffset = -1;
    film->RecordEnd = -1;
    film->FilmId = ++base.LastFilmId;
    base.Films.push_back(std::move(copy));
    // Numbers the dialog gave are listed already; any other number joins.
    AddFilmToDiskIndex(&base.DiskIndex, film, true);
    {
        const TTreeViewHold hold(base.Tree->View);
        PlaceNode(base, film);
    }
    FocusFilm(base, film);
    TakeFocus(base);
    return film;
}
