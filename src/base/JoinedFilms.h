#pragma once
// Films joining a base in one step (an import, a transfer). The step shows
// them and marks the base modified itself; should it fail midway, this guard
// does it for the films that joined by then: they are listed under their
// disk numbers, shown as the base's filter gives them, and the base is marked
// modified, so that closing it asks before they are lost.
#include <cstddef>

class TFilmClass;

class TJoinedFilmsGuard {
public:
    // The films added to Base.Films from now on are the joined ones.
    explicit TJoinedFilmsGuard(TFilmClass& base);
    ~TJoinedFilmsGuard();
    TJoinedFilmsGuard(const TJoinedFilmsGuard&) = delete;
    TJoinedFilmsGuard& operator=(const TJoinedFilmsGuard&) = delete;

private:
    TFilmClass& m_base;
    const size_t m_firstNew;
    const int m_unwinding;
};
