#pragma once
// Films for benchmarks: Russian titles and detail lines, 1-3 disks of 1-4
// files with their streams, flags, dates, friends and media types spread as
// in a real collection. The same count and seed always give the same films.
#include "base/FilmTypes.h"

#include <cstdint>

// A small deterministic random source (splitmix64), the same on every
// platform and standard library.
class TBenchRandom {
public:
    explicit TBenchRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    // 0 <= value < bound
    uint32_t Below(uint32_t bound) { return uint32_t(Next() % bound); }
    // True with the given chance in percent.
    bool Chance(uint32_t percent) { return Below(100) < percent; }

private:
    uint64_t m_state;
};

TFilmList GenerateFilms(int count, uint64_t seed = 1);
