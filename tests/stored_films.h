#pragma once
// Films "Film 0".."Film N-1" added to a base as if read from its file: each
// stored, on disk 10 + i, listed in the disk-number index.
#include "base/FilmClass.h"

inline void AddStoredFilms(TFilmClass& base, int count) {
    for (int i = 0; i < count; ++i) {
        auto film = NewFilm();
        film->Marked = film->IsNew = 0;
        film->TranslatedTitles.Add(QStringLiteral("Film %1").arg(i));
        film->OriginalTitles.Add(QStringLiteral("Original %1").arg(i));
        film->Disks[0]->Number = 10 + i;
        film->RecordOffset = 100 * (i + 1);
        film->RecordEnd = 100 * (i + 1) + 50;
        film->RecordDirty = 0;
        film->FilmId = ++base.LastFilmId;
        base.Films.push_back(std::move(film));
        AddFilmToDiskIndex(&base.DiskIndex, base.Films.back().get(), true);
    }
}
