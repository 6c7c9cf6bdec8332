#pragma once
// The C records plug-ins see (kinolent_plugin.h), made from the program's
// film records. Plug-ins never touch the C++ records: an export gets a view
// of the base built for it and freed afterwards.
#include "ext/kinolent_plugin.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class TFilmClass;
struct TFilmType;

// The blocks an arena handed out, found by address. Blocks mostly come in
// rising order: the table is kept as a list and sorted only when a block
// came below the one before it.
class TBlockTable {
public:
    struct TBlock {
        const char* Start;
        size_t Size;
    };
    void Add(const char* start, size_t size);
    void Clear();
    // The block starting at P, or the last one starting before it; null
    // when there is none.
    const TBlock* AtOrBefore(const char* p) const;
    // The block starting at P; null when none does.
    const TBlock* StartingAt(const char* p) const;
    // The bytes of all blocks.
    size_t Bytes() const { return m_bytes; }

private:
    void Sort() const;

    mutable std::vector<TBlock> m_blocks;
    mutable bool m_sorted = true;
    size_t m_bytes = 0;
};

// Zero-filled blocks handed out from large chunks and freed all at once.
class TPluginArena {
public:
    TPluginArena() = default;
    TPluginArena(const TPluginArena&) = delete;
    TPluginArena& operator=(const TPluginArena&) = delete;

    // Size bytes, zero-filled, at an address that is a multiple of
    // Alignment (a power of two); by default aligned for anything, as from
    // malloc, since import plug-ins get their blocks here.
    void* Alloc(size_t size, size_t alignment = 16);
    // The records of the interface hold nothing wider than 8 bytes; packing
    // them no wider keeps a view of a large base smaller.
    static constexpr size_t RecordAlignment = 8;
    template <typename T> T* New() {
        return static_cast<T*>(Alloc(sizeof(T), std::max(alignof(T), RecordAlignment)));
    }
    // A zero-terminated Windows-1251 copy; NULL for an empty text.
    char* Text(const QString& text);
    // A list with room for Count items, Count of them in use.
    kv_list* List(int count);
    void Clear();
    // Every block handed out from now on is entered here.
    void Track(TBlockTable* blocks) { m_track = blocks; }

private:
    // Zero-filled memory, freed with the chunk. Small ones come from calloc;
    // large ones are mapped straight from the system (zero already) in huge
    // pages where it offers them: a view of a large base is hundreds of
    // megabytes, and faulting them in page by page costs more than filling
    // them.
    class TChunk {
    public:
        explicit TChunk(size_t size);
        TChunk(TChunk&& other) noexcept;
        TChunk& operator=(TChunk&&) = delete;
        ~TChunk();
        char* Data() const { return m_data; }
        size_t Size() const { return m_size; }

    private:
        char* m_data = nullptr;
        size_t m_size = 0;
        bool m_mapped = false;
    };
    void NewChunk(size_t size);

    std::vector<TChunk> m_chunks;
    char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_nextChunkSize = 0;   // chunks grow as an arena does
    bool m_firstIsShared = false; // the first chunk is a shared one, kept by Clear
    TBlockTable* m_track = nullptr;
};

// The C form of a film, every part of it (the description block too) a
// copy in Arena.
kv_film* FilmToC(const TFilmType& film, TPluginArena& arena);

// A base as an export plug-in sees it: every film in file order (recycled
// and superseded versions too) and the disk-number index, one kv_film per
// film shared by both lists. All of it, the description blocks too, is the
// plug-in's own copy: what it writes there lands in the copy, and nothing of
// the base can change through it.
class TPluginBaseView {
public:
    explicit TPluginBaseView(const TFilmClass& base);
    const kv_list* Films() const { return m_films; }
    const kv_list* DiskIndex() const { return m_diskIndex; }
    // The C record of a film of the base; NULL for any other record.
    const kv_film* Film(const TFilmType* film) const;

private:
    TPluginArena m_arena;
    kv_list* m_films = nullptr;
    kv_list* m_diskIndex = nullptr;
    // The C record of each film record: an open-addressed table (a power of
    // two in size, at most half full), looked up once per film sent. It lies
    // outside the arena: the plug-in may write anywhere there, and a look-up
    // must neither miss nor run on for ever whatever it wrote.
    struct TSlot {
        const TFilmType* Record = nullptr;
        kv_film* Film = nullptr;
    };
    size_t SlotOf(const TFilmType* record) const;
    std::vector<TSlot> m_byRecord;
    size_t m_slotMask = 0;
};
