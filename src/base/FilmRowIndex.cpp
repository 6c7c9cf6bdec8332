/*
 * Keeps the film-to-row table as linear probing over two parallel vectors, one holding film
 * pointers and the other their rows, whose nonzero size is a power of two so a mask wraps the
 * probe. Home picks the starting slot from the top bits of the hashed address, using m_shift. Find
 * walks from there to the film or to the first null slot. Erase keeps every probe chain unbroken
 * by moving later entries back.
 */
#include "base/FilmRowIndex.h"

#include <algorithm>
#include <bit>

namespace {

// Slots filled at most three quarters: linear probing stays short.
size_t CapacityFor(size_t count) {
    // Worked numbers: 12 films need 12 + 4 + 1 = 17 slots, rounded up to 32; 100 films need 134,
    // rounded up to 256.
    return std::bit_ceil(std::max<size_t>(16, count + count / 3 + 1));
}

} // namespace

size_t TFilmRowIndex::Home(const TFilmType* film) const {
    // Fibonacci hashing of the address; its low bits are alignment.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(film)) >> 4) * 0x9E3779B97F4A7C15ull >>
                  m_shift);
}

size_t TFilmRowIndex::Find(const TFilmType* film) const {
    // Before the first Insert the vectors are empty, so the count check keeps the loop from
    // masking with size - 1. A null film is never stored, because null marks a free slot.
    if (m_count == 0 || !film)
        return NotFound;
    const size_t mask = m_films.size() - 1;
    for (size_t i = Home(film);; i = (i + 1) & mask) {
        if (m_films[i] == film)
            return i;
        if (!m_films[i])
            return NotFound;
    }
}

uint32_t TFilmRowIndex::RowOf(const TFilmType* film) const {
    const size_t slot = Find(film);
    return slot == NotFound ? NoRow : m_rows[slot];
}

void TFilmRowIndex::SetRow(const TFilmType* film, uint32_t row) {
    const size_t slot = Find(film);
    if (slot != NotFound)
        m_rows[slot] = row;
}

bool TFilmRowIndex::Insert(const TFilmType* film, uint32_t row) {
    if (!film)
        return false;
    // Worked numbers: with 12 films in 16 slots, the 13th needs CapacityFor(13) = 32 > 16, so the
    // table is rehashed to 64.
    if (CapacityFor(m_count + 1) > m_films.size())
        Rehash(CapacityFor(m_count + 1) * 2);
    const size_t mask = m_films.size() - 1;
    size_t i = Home(film);
    // The fill stays at most three quarters of the slots, so a free slot ends this walk.
    for (; m_films[i]; i = (i + 1) & mask)
        if (m_films[i] == film)
            return false;
    m_films[i] = film;
    m_rows[i] = row;
    ++m_count;
    return true;
}

bool TFilmRowIndex::Erase(const TFilmType* film) {
    size_t hole = Find(film);
    if (hole == NotFound)
        return false;
    // Moves back the entries after the hole that probing would no longer
    // reach, so no tombstones are needed.
    const size_t mask = m_films.size() - 1;
    for (size_t i = (hole + 1) & mask; m_films[i]; i = (i + 1) & mask) {
        const size_t home = Home(m_films[i]);
        // An entry whose home lies cyclically in (hole, i] is still reached from its home without
        // crossing the hole; any other entry moves into it. Worked example with 16 slots, hole 14
        // and i 1: only homes 15, 0 and 1 count as reachable.
        const bool reachable = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (reachable)
            continue;
        m_films[hole] = m_films[i];
        m_rows[hole] = m_rows[i];
        hole = i;
    }
    m_films[hole] = nullptr;
    --m_count;
    return true;
}

void TFilmRowIndex::Clear() {
    m_films = {};
    m_rows = {};
    m_count = 0;
    // With no slots left, the next Insert rehashes to at least 16 slots before Home is used.
    m_shift = 64;
}

void TFilmRowIndex::Reserve(size_t count) {
    if (CapacityFor(count) > m_films.size())
        Rehash(CapacityFor(count));
}

void TFilmRowIndex::Rehash(size_t capacity) {
    std::vector<const TFilmType*> films(capacity, nullptr);
    std::vector<uint32_t> rows(capacity, NoRow);
    films.swap(m_films);
    rows.swap(m_rows);
    // For 64 slots the shift is 58, which keeps the product's top 6 bits, a slot in 0..63.
    m_shift = 64 - std::countr_zero(capacity);
    m_count = 0;
    for (size_t i = 0; i < films.size(); ++i)
        if (films[i])
            Insert(films[i], rows[i]);
}
