#ifndef VX_TESTS_SUPPORT_ALLOCATIONCOUNT_H
#define VX_TESTS_SUPPORT_ALLOCATIONCOUNT_H

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's single-object allocations to count them, so a test can show
// how many objects a decode builds, the most bytes held at once, and what a decode does
// when memory runs out (g_allocationCeiling: an allocation that would take the bytes held
// past it fails). It defines the global scalar operators (array allocations reach them):
// include it in one file of a test program only.

inline std::atomic<size_t> g_allocations{0};
inline std::atomic<size_t> g_liveBytes{0};
inline std::atomic<size_t> g_peakBytes{0};
inline std::atomic<size_t> g_allocationCeiling{0};  // 0: no ceiling

// Starts a peak measurement from the bytes held now.
inline void resetPeakBytes() { g_peakBytes.store(g_liveBytes.load()); }

inline void* countedObject(size_t n) {
    const size_t ceiling = g_allocationCeiling.load(std::memory_order_relaxed);
    if (ceiling != 0 && g_liveBytes.load(std::memory_order_relaxed) + n > ceiling) return nullptr;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(n ? n : 1);
    if (p == nullptr) return nullptr;
    const size_t live =
        g_liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    size_t peak = g_peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
    return p;
}

inline void countedFree(void* p) {
    if (p == nullptr) return;
    g_liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

// The operators are kept out of line: inlined, the compiler would see free() given what
// operator new returned and warn of a mismatch.
__attribute__((noinline)) void* operator new(size_t n) {
    void* p = countedObject(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
__attribute__((noinline)) void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return countedObject(n);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { countedFree(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { countedFree(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }

#endif
