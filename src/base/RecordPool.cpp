#include "base/RecordPool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KINO_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KINO_POOL_PLAIN 1
#endif
#endif

#ifdef KINO_POOL_PLAIN

namespace RecordPool {

void* Allocate(std::size_t size) {
    return ::operator new(size);
}

// Unsized: clang declares the sized global form only with
// -fsized-deallocation.
void Free(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

} // namespace RecordPool

#else

namespace {

constexpr std::size_t Granule = 8;
constexpr std::size_t ChunkSize = 64 * 1024;

struct TFreeBlock {
    TFreeBlock* Next;
};

// A lock held for a few instructions at a time: spinning is cheaper than a
// mutex's bookkeeping, and after a while the waiting thread yields.
class TSpinLock {
public:
    void lock() noexcept {
        for (int spins = 0; m_held.exchange(true, std::memory_order_acquire); ++spins) {
            while (m_held.load(std::memory_order_relaxed))
                if (++spins > 64)
                    std::this_thread::yield();
        }
    }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

struct TPool {
    TSpinLock Lock;
    TFreeBlock* Free[RecordPool::MaxPooledSize / Granule + 1] = {};
    // The unused rest of the newest chunk. Chunks are never returned: their
    // blocks go to the free lists and are used again.
    char* Next = nullptr;
    char* End = nullptr;
};

TPool& Pool() {
    // Never destroyed: records freed during the exit of the process still
    // find their pool.
    static TPool* pool = new TPool;
    return *pool;
}

std::size_t Rounded(std::size_t size) {
    return size == 0 ? Granule : (size + Granule - 1) / Granule * Granule;
}

} // namespace

namespace RecordPool {

void* Allocate(std::size_t size) {
    if (size > MaxPooledSize)
        return ::operator new(size);
    const std::size_t rounded = Rounded(size);
    TPool& pool = Pool();
    std::lock_guard lock(pool.Lock);
    TFreeBlock*& head = pool.Free[rounded / Granule];
    if (head) {
        TFreeBlock* block = head;
        head = block->Next;
        return block;
    }
    if (std::size_t(pool.End - pool.Next) < rounded) {
        // The tail of the old chunk (less than one large block) is left unused.
        pool.Next = static_cast<char*>(::operator new(ChunkSize));
        pool.End = pool.Next + ChunkSize;
    }
    void* block = pool.Next;
    pool.Next += rounded;
    return block;
}

void Free(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size > MaxPooledSize) {
        ::operator delete(block);
        return;
    }
    const std::size_t rounded = Rounded(size);
    TPool& pool = Pool();
    std::lock_guard lock(pool.Lock);
    TFreeBlock*& head = pool.Free[rounded / Granule];
    head = new (block) TFreeBlock{head};
}

} // namespace RecordPool

#endif
