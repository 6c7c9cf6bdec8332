#pragma once
// The records an import plug-in hands back, apart from the run: the blocks
// a film's parts come from, the callbacks that hand them out, and the check
// and copy of a film record. Only the base core is needed, so the fuzz
// target of the check builds without the windows.
#include "ext/kinolent_plugin.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct TFilmType;

// The blocks handed out for one film.
class TImportArena {
public:
    TImportArena();
    ~TImportArena();
    TImportArena(const TImportArena&) = delete;
    TImportArena& operator=(const TImportArena&) = delete;

    void* Alloc(size_t size);
    // Bytes of the block holding [p, p + size), from p to its end; 0 when
    // that range is in no block.
    size_t Room(const void* p, size_t size) const;
    // Whether p is where a block of at least Size bytes starts.
    bool IsBlock(const void* p, size_t size) const;
    // The bytes of all blocks.
    size_t Bytes() const;
    // A callback was handed a pointer outside the film's blocks.
    bool Misused = false;
    void Clear();

    // The film record the plug-in is given: blank, as a new film starts,
    // every part in this arena.
    kv_film* NewFilm();
    // The C form of Film, every part in this arena: what a sound plug-in
    // could hand back.
    kv_film* NewFilm(const TFilmType& film);

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
};

// The host's callbacks, working on the arena made current here.
void SetCurrentImportArena(TImportArena* arena);
void ImportGetMem(void** p, int32_t size);
void ImportSetStrLength(char** s, int32_t len);

// Checks Film against the arena and copies it into Out (a blank record);
// false at the first fault.
bool CopyImportedFilm(const kv_film* film, const TImportArena& arena, TFilmType& out);
