#pragma once
// Running out of memory on cue: the test program's own global operator new
// counts down and throws std::bad_alloc at the chosen allocation, once.
//
// Only the program's own allocations count: those that its code (the test
// program and the project's libraries) asks for, made by the code that armed
// the failure. Allocations that Qt or the C++ library make inside themselves
// depend on timing (a timer that fired, an update already posted) and are
// not the program's steps; allocations of events dispatched meanwhile
// (painting, timers run by a nested message loop) belong to no command (the
// application's notify marks them). So the n-th allocation is the same one
// on every run, whatever the load.
//
// A failure can also be anchored to a step: the n-th allocation made while a
// named function of the program is running (on the stack). Release and
// sanitizer builds allocate differently (a record pool, say), so a step
// names the same point in both.
//
// Include it in one source file of a test program only: it replaces the
// program's operator new and delete.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <iterator>
#include <link.h>
#include <new>
#include <unwind.h>

namespace AllocFail {

// Event dispatches under way on this thread (see TDispatch).
inline thread_local int DispatchDepth = 0;
// The dispatch depth at which allocations count: the one the failure was
// armed at, on the thread that armed it.
inline thread_local int ArmedDepth = -1;
// Allocations left before the failing one; 0 is off.
inline long Countdown = 0;
// What the countdown was armed with.
inline long Armed = 0;
inline bool Fired = false;
// The step allocations must be made in to count ("Class::Function"), or
// null for any.
inline const char* Step = nullptr;
// Set while the kit itself looks at the stack.
inline thread_local bool Looking = false;

// Where the program's own code lies: the executable's and the project's
// libraries' executable segments.
struct TCodeRange {
    std::uintptr_t Begin = 0, End = 0;
};
inline TCodeRange OwnCode[32];
inline int OwnCodeCount = 0;

inline bool IsOwnObject(const char* path) {
    if (!path || !*path)
        return true; // the executable itself
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    return std::strncmp(name, "libkino", 7) == 0;
}

inline void FindOwnCode() {
    OwnCodeCount = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!IsOwnObject(info->dlpi_name))
                return 0;
            for (int i = 0; i < info->dlpi_phnum && OwnCodeCount < 32; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
                OwnCode[OwnCodeCount++] = {begin, begin + segment.p_memsz};
            }
            return 0;
        },
        nullptr);
}

inline bool FromOwnCode(const void* caller) {
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    for (int i = 0; i < OwnCodeCount; ++i)
        if (address >= OwnCode[i].Begin && address < OwnCode[i].End)
            return true;
    return false;
}

// The demangled name of the exported function holding the address, in a
// buffer of the kit's (malloc'ed, so no operator new is met); empty when it
// has none.
inline const char* FunctionAt(const void* address) {
    static char* buffer = nullptr;
    static std::size_t size = 0;
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname)
        return "";
    int status = 0;
    char* name = abi::__cxa_demangle(info.dli_sname, buffer, &size, &status);
    if (status != 0 || !name)
        return info.dli_sname;
    buffer = name;
    return name;
}

// The named function ("Class::Function", or "Function") is the given name,
// followed by its parameters.
inline bool IsFunction(const char* name, const char* step) {
    const std::size_t length = std::strlen(step);
    return std::strncmp(name, step, length) == 0 && name[length] == '(';
}

// The step is on this thread's stack.
inline bool InStep() {
    struct TWalk {
        bool Found = false;
    } walk;
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* arg) {
            auto* walk = static_cast<TWalk*>(arg);
            const auto ip = reinterpret_cast<const void*>(_Unwind_GetIP(context));
            if (IsFunction(FunctionAt(ip), Step)) {
                walk->Found = true;
                return _URC_END_OF_STACK;
            }
            return _URC_NO_REASON;
        },
        &walk);
    return walk.Found;
}

// Where each counted allocation was asked for, the first ones of a run, to
// tell a sweep which step an allocation number stands for.
inline const void* Callers[8192];

// Marks one event dispatch: the application's notify holds one.
struct TDispatch {
    TDispatch() { ++DispatchDepth; }
    ~TDispatch() { --DispatchDepth; }
    TDispatch(const TDispatch&) = delete;
    TDispatch& operator=(const TDispatch&) = delete;
};

// The n-th of the program's own allocations from now at this dispatch depth
// throws (n >= 1); with a step, the n-th of those made within it.
inline void FailAt(long n, const char* step = nullptr) {
    if (OwnCodeCount == 0)
        FindOwnCode();
    Fired = false;
    Step = step && *step ? step : nullptr;
    ArmedDepth = DispatchDepth;
    Countdown = Armed = n;
}
inline void Off() {
    Armed -= Countdown;
    Countdown = 0;
    ArmedDepth = -1;
    Step = nullptr;
}
inline bool HasFired() {
    return Fired;
}
// The program's own allocations counted since the failure was armed.
inline long Counted() {
    return Armed - Countdown;
}

// This allocation counts.
inline bool Counts(const void* caller) {
    if (DispatchDepth != ArmedDepth || Countdown <= 0 || Looking || !FromOwnCode(caller))
        return false;
    if (!Step)
        return true;
    Looking = true;
    const bool inStep = InStep();
    Looking = false;
    return inStep;
}

inline void* Allocate(std::size_t size, const void* caller) {
    if (Counts(caller)) {
        const long n = Armed - Countdown;
        if (n < long(std::size(Callers)))
            Callers[n] = caller;
        if (--Countdown == 0) {
            Fired = true;
            throw std::bad_alloc();
        }
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace AllocFail

// malloc and free on both sides, so a sanitizer's own pairing checks agree.
void* operator new(std::size_t size) {
    return AllocFail::Allocate(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
    return AllocFail::Allocate(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocFail::Allocate(size, __builtin_return_address(0));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocFail::Allocate(size, __builtin_return_address(0));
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
