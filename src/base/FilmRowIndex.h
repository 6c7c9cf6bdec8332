#pragma once
// The films of a list and their rows: an open-addressing table keyed by the
// film's address, 12 bytes a slot, with no block per film. The rows are only
// stored here; the list decides when they are up to date.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TFilmType;

class TFilmRowIndex {
public:
    static constexpr uint32_t NoRow = UINT32_MAX;

    size_t Size() const { return m_count; }
    bool Contains(const TFilmType* film) const { return Find(film) != NotFound; }
    // NoRow for a film that is not in, or whose row was never set.
    uint32_t RowOf(const TFilmType* film) const;
    // Sets the row of a film that is in; others are left out.
    void SetRow(const TFilmType* film, uint32_t row);
    // False when the film was in already (its row stays).
    bool Insert(const TFilmType* film, uint32_t row = NoRow);
    bool Erase(const TFilmType* film);
    void Clear();
    // Makes room for Count films at once (the films already in stay).
    void Reserve(size_t count);

private:
    static constexpr size_t NotFound = SIZE_MAX;
    size_t Home(const TFilmType* film) const;
    size_t Find(const TFilmType* film) const;
    void Rehash(size_t capacity);

    std::vector<const TFilmType*> m_films; // null: a free slot
    std::vector<uint32_t> m_rows;
    size_t m_count = 0;
    int m_shift = 64;
};
