#pragma once
// Running out of memory on cue: the test program's own global operator new
// counts down and throws std::bad_alloc at the chosen allocation, once. Only
// allocations made by the code that armed it count, not those of events
// dispatched meanwhile (the application's notify marks them).
// Include it in one source file of a test program only: it replaces the
// program's operator new and delete.
#include <cstdlib>
#include <new>

namespace AllocFail {

// Event dispatches under way on this thread (see TDispatch).
inline thread_local int DispatchDepth = 0;
// The dispatch depth at which allocations count: the one the failure was
// armed at, on the thread that armed it. Allocations of other threads and of
// events handled meanwhile (painting, timers run by a nested message loop)
// belong to no command and never fail.
inline thread_local int ArmedDepth = -1;
// Allocations left before the failing one; 0 is off.
inline long Countdown = 0;
inline bool Fired = false;

// Marks one event dispatch: the application's notify holds one.
struct TDispatch {
    TDispatch() { ++DispatchDepth; }
    ~TDispatch() { --DispatchDepth; }
    TDispatch(const TDispatch&) = delete;
    TDispatch& operator=(const TDispatch&) = delete;
};

// The n-th allocation from now at this dispatch depth throws (n >= 1).
inline void FailAt(long n) {
    Fired = false;
    ArmedDepth = DispatchDepth;
    Countdown = n;
}
inline void Off() {
    Countdown = 0;
    ArmedDepth = -1;
}
inline bool HasFired() {
    return Fired;
}

inline void* Allocate(std::size_t size) {
    if (DispatchDepth == ArmedDepth && Countdown > 0 && --Countdown == 0) {
        Fired = true;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace AllocFail

// malloc and free on both sides, so a sanitizer's own pairing checks agree.
void* operator new(std::size_t size) {
    return AllocFail::Allocate(size);
}
void* operator new[](std::size_t size) {
    return AllocFail::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocFail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocFail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
