#ifndef VX_TESTS_SUPPORT_PEAKBYTES_H
#define VX_TESTS_SUPPORT_PEAKBYTES_H

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's allocation operators (single objects and arrays) to keep the
// bytes live at once, so a test can show how much a call builds at its worst: what the
// peak reached while the call ran, above what was live when it began, and how many blocks
// it allocated on the way. It defines the global operators: include it in one file of a
// test program only, and not beside AllocationCount.h or LargestArray.h.

inline std::atomic<long long> g_liveBytes{0};
inline std::atomic<long long> g_peakBytes{0};
inline std::atomic<long long> g_blocks{0};  // blocks allocated so far

inline void* countedBlock(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr) return nullptr;
    g_blocks.fetch_add(1);
    const long long live = g_liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peakBytes.load();
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {}
    return p;
}

inline void releasedBlock(void* p) {
    if (p == nullptr) return;
    g_liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

// The most bytes live at once while call ran, above those live before it.
template <class Call>
long long peakBytesOf(Call call) {
    const long long before = g_liveBytes.load();
    g_peakBytes.store(before);
    call();
    return g_peakBytes.load() - before;
}

// The blocks allocated while call ran.
template <class Call>
long long blocksOf(Call call) {
    const long long before = g_blocks.load();
    call();
    return g_blocks.load() - before;
}

// Out of line: inlined, the compiler would see free() given what operator new returned
// and warn of a mismatch.
__attribute__((noinline)) void* operator new(size_t n) {
    void* p = countedBlock(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
__attribute__((noinline)) void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return countedBlock(n);
}
__attribute__((noinline)) void* operator new[](size_t n) {
    void* p = countedBlock(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
__attribute__((noinline)) void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return countedBlock(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { releasedBlock(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { releasedBlock(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { releasedBlock(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { releasedBlock(p); }
__attribute__((noinline)) void operator delete[](void* p, size_t) noexcept { releasedBlock(p); }
__attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept {
    releasedBlock(p);
}

#endif
