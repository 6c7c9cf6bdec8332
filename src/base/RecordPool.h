#pragma once
// A small pool for the many little records of a base (films, disks, files,
// streams, the blocks of string lists): blocks of the exact size asked for,
// rounded up to 8 bytes, carved from large chunks, with a free list per size.
// A malloc'ed block carries a header and is rounded to 16 bytes; at several
// million records that is a large part of a base's memory.
//
// Freed blocks are reused for blocks of the same size; the chunks themselves
// stay with the process. The pool is thread-safe (records are also made by
// plug-in imports and media probing off the GUI thread).
//
// Under AddressSanitizer every block is a plain ::operator new block, so the
// sanitizer still sees overruns and uses after free of these records.
#include <cstddef>

namespace RecordPool {

// Blocks up to this size come from the pool; larger ones from ::operator new.
inline constexpr std::size_t MaxPooledSize = 1024;

// A block of Size bytes aligned to 8 (never null; raises std::bad_alloc).
void* Allocate(std::size_t size);
// Returns a block from Allocate with the same Size. Null is ignored.
void Free(void* block, std::size_t size) noexcept;

} // namespace RecordPool

// Class-level allocation of a record type from the pool; std::make_unique
// and delete use it with no change at the call.
#define KINO_POOLED_RECORD                                                                         \
    static void* operator new(std::size_t size) {                                                  \
        return RecordPool::Allocate(size);                                                         \
    }                                                                                              \
    static void operator delete(void* block, std::size_t size) noexcept {                          \
        RecordPool::Free(block, size);                                                             \
    }
