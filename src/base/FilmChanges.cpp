/*
 * Keeps one process-wide list of films with changes. Each film stores its slot on the list, so
 * joining and leaving take constant time. Note appends a film. ForgetIfSaved and the destructor
 * remove one through Remove, and Films casts each entry back to its film.
 */
#include "base/FilmChanges.h"

#include "base/FilmTypes.h"

#include <cstddef>
#include <type_traits>

// A dirty mark finds its film from its own address.
static_assert(std::is_standard_layout_v<TFilmChangeMarks>);
static_assert(offsetof(TFilmChangeMarks, FixedDirty) == 0);
static_assert(offsetof(TFilmChangeMarks, RecordDirty) == 1);

namespace {

std::vector<TFilmChangeMarks*>& List() {
    // Never destroyed: films may outlive the other statics at exit.
    static auto* list = new std::vector<TFilmChangeMarks*>;
    return *list;
}

// The last entry moves into the freed slot and takes its number: removing A from [A, B, C] leaves
// [C, B] with C at slot 0. When the film is itself last, it overwrites itself before the pop. The
// caller must have checked that the film is on the list.
void Remove(TFilmChangeMarks& film) {
    auto& list = List();
    TFilmChangeMarks* last = list.back();
    list[film.ChangeSlot] = last;
    last->ChangeSlot = film.ChangeSlot;
    list.pop_back();
    film.ChangeSlot = TFilmChangeMarks::NoSlot;
}

} // namespace

void FilmChanges::Note(TFilmChangeMarks& film) {
    if (film.ChangeSlot != TFilmChangeMarks::NoSlot)
        return;
    auto& list = List();
    film.ChangeSlot = uint32_t(list.size());
    list.push_back(&film);
}

void FilmChanges::ForgetIfSaved(TFilmType& film) {
    if (film.ChangeSlot != TFilmChangeMarks::NoSlot && film.IsStored() && !film.FixedDirty &&
        !film.RecordDirty)
        Remove(film);
}

std::vector<TFilmType*> FilmChanges::Films() {
    std::vector<TFilmType*> films;
    films.reserve(List().size());
    for (TFilmChangeMarks* marks : List())
        films.push_back(static_cast<TFilmType*>(marks));
    return films;
}

// Removing on destruction keeps the list from ever holding a freed film.
TFilmChangeMarks::~TFilmChangeMarks() {
    if (ChangeSlot != NoSlot)
        Remove(*this);
}
