/*
 * Holds the state behind the film-release notice. A TFreedFilms names the films about to go:
 * either a set given at construction, or, for a whole base, a set built on the first Contains
 * call. TFilmRelease is a single function-local instance. TFilmHold objects count nested holds on
 * it, and HeldChanged is emitted only when the count leaves zero and when it returns to zero.
 */
#include "base/FilmRelease.h"

#include "base/FilmClass.h"

TFreedFilms::TFreedFilms(const TFilmClass* base) : m_base(base), m_whole(true) {}

TFreedFilms::TFreedFilms(const TFilmClass* base, const std::vector<const TFilmType*>& films)
    : m_base(base), m_whole(false),
      m_films(std::make_unique<std::unordered_set<const TFilmType*>>(films.begin(), films.end())) {}

TFreedFilms::TFreedFilms(const TFilmClass* base, std::unordered_set<const TFilmType*> films)
    : m_base(base), m_whole(false),
      m_films(std::make_unique<std::unordered_set<const TFilmType*>>(std::move(films))) {}

bool TFreedFilms::Contains(const TFilmType* film) const {
    if (!film)
        return false;
    // Only the whole-base constructor leaves the set unmade. It is filled once from the base's
    // films as they are at that call and reused afterwards; with a null base it stays empty and no
    // film matches.
    if (!m_films) {
        m_films = std::make_unique<std::unordered_set<const TFilmType*>>();
        if (m_base) {
            m_films->reserve(m_base->Films.size());
            for (const auto& own : m_base->Films)
                m_films->insert(own.get());
        }
    }
    return m_films->count(film) > 0;
}

TFilmRelease& TFilmRelease::Instance() {
    static TFilmRelease release;
    return release;
}

TFilmHold::TFilmHold() {
    TFilmRelease& release = TFilmRelease::Instance();
    // The post-increment compares the old count, so only the outermost of nested holds announces
    // the start.
    if (release.m_holds++ == 0) {
        try {
            emit release.HeldChanged(true);
        } catch (...) {
            // No hold is made: none stays counted, and whoever heard of it
            // hears that it ended.
            --release.m_holds;
            try {
                emit release.HeldChanged(false);
            } catch (...) {
            }
            throw;
        }
    }
}

TFilmHold::~TFilmHold() {
    TFilmRelease& release = TFilmRelease::Instance();
    // Only the end of the last live hold announces false; inner holds just decrement.
    if (--release.m_holds == 0)
        emit release.HeldChanged(false);
}
