#ifndef VX_TESTS_SUPPORT_LARGESTARRAY_H
#define VX_TESTS_SUPPORT_LARGESTARRAY_H

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's array allocations to remember the largest one asked for, so a
// test can show that hostile input is refused, or read, without anything large being
// allocated, and the bytes held at most (g_peakArrayBytes, of what the allocator really
// handed out), so a test can show what a piece of work costs while it runs. While
// g_refuseArrays is set the nothrow form fails, so a test can show what code does when
// memory runs out. It defines the global array operators: include it in one file of a
// test program only.

inline std::atomic<size_t> g_largestArray{0};
inline std::atomic<bool> g_refuseArrays{false};
inline std::atomic<size_t> g_arrayBytes{0};
inline std::atomic<size_t> g_peakArrayBytes{0};

// Starts a peak measurement at the bytes held now; the peak minus this is what the work
// that follows held at most beyond them.
inline size_t startArrayPeak() {
    const size_t now = g_arrayBytes.load();
    g_peakArrayBytes = now;
    return now;
}

inline void raiseTo(std::atomic<size_t>& most, size_t n) {
    size_t seen = most.load();
    while (n > seen && !most.compare_exchange_weak(seen, n)) {}
}

inline void* countedArray(size_t n) {
    raiseTo(g_largestArray, n);
    void* p = std::malloc(n ? n : 1);
    if (p != nullptr) raiseTo(g_peakArrayBytes, g_arrayBytes += malloc_usable_size(p));
    return p;
}

inline void releasedArray(void* p) {
    if (p != nullptr) g_arrayBytes -= malloc_usable_size(p);
    std::free(p);
}

void* operator new[](size_t n) {
    void* p = countedArray(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return g_refuseArrays ? nullptr : countedArray(n);
}
void operator delete[](void* p) noexcept { releasedArray(p); }
void operator delete[](void* p, size_t) noexcept { releasedArray(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { releasedArray(p); }

#endif
