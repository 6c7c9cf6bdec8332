/*
 * Returns a partner base to its state before a transfer by removing the appended films from its
 * disk index, tree model and film list.
 */
#include "common/Transfer.h"

#include "base/DiskIndex.h"
#include "base/FilmClass.h"

void UndoTransfer(TFilmClass& partner, size_t films, int nodes) {
    std::vector<const TFilmType*> shown;
    std::vector<TFilmType*> added;
    for (size_t i = films; i < partner.Films.size(); ++i) {
        shown.push_back(partner.Films[i].get());
        added.push_back(partner.Films[i].get());
    }
    RemoveFilmsFromDiskIndex(&partner.DiskIndex, added);
    partner.Tree->Model().RemoveFilms(shown);
    partner.Tree->ShownCount = nodes;
    // Resizing destroys the films, so the index and tree drop their pointers first.
    partner.Films.resize(films);
    partner.LastFilmId = int32_t(films) - 1;
}
