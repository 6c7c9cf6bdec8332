#pragma once
// The one notice that film records are about to be freed. Every window or
// list that keeps pointers to films listens to it and lets go of the films
// named before they go: films of a base freed one by one (a never-saved film
// deleted), the recycle bin's purge, and every film of a base that closes.
// And the hold that keeps films alive: while a loop that reads films lets the
// message loop run (the comparison), no command may free any.
#include <QObject>
#include <memory>
#include <unordered_set>
#include <vector>

class TFilmClass;
struct TFilmType;

// Which films go: some of a base, or all of them.
class TFreedFilms {
public:
    // Every film of the base (it closes or is emptied).
    explicit TFreedFilms(const TFilmClass* base);
    TFreedFilms(const TFilmClass* base, const std::vector<const TFilmType*>& films);
    TFreedFilms(const TFilmClass* base, std::unordered_set<const TFilmType*> films);

    const TFilmClass* Base() const { return m_base; }
    bool WholeBase() const { return m_whole; }
    bool Contains(const TFilmType* film) const;
    // Whether any of the films is among those going.
    template <class Range> bool ContainsAny(const Range& films) const {
        for (const auto* film : films)
            if (Contains(film))
                return true;
        return false;
    }

private:
    const TFilmClass* m_base;
    bool m_whole;
    // For the whole base the set is made on first use, from its film list.
    mutable std::unique_ptr<std::unordered_set<const TFilmType*>> m_films;
};

class TFilmRelease : public QObject {
    Q_OBJECT
public:
    static TFilmRelease& Instance();

    // Tells every listener, at once, before the films are freed.
    void Announce(const TFreedFilms& films) { emit FilmsFreed(films); }

    // Held (counted) while films are read across the message loop.
    bool Held() const { return m_holds > 0; }

signals:
    void FilmsFreed(const TFreedFilms& films);
    // The hold began or ended: commands that free films follow it.
    void HeldChanged(bool held);

private:
    friend class TFilmHold;
    int m_holds = 0;
};

// Keeps films from being freed while it lives.
class TFilmHold {
public:
    TFilmHold();
    ~TFilmHold();
    TFilmHold(const TFilmHold&) = delete;
    TFilmHold& operator=(const TFilmHold&) = delete;
};

// Whether a command may free films now.
inline bool MayFreeFilms() {
    return !TFilmRelease::Instance().Held();
}
