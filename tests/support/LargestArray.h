#ifndef VX_TESTS_SUPPORT_LARGESTARRAY_H
#define VX_TESTS_SUPPORT_LARGESTARRAY_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's array allocations to remember the largest one asked for, so a
// test can show that hostile input is refused, or read, without anything large being
// allocated. While g_refuseArrays is set the nothrow form fails, so a test can show what
// code does when memory runs out. It defines the global array operators: include it in
// one file of a test program only.

inline std::atomic<size_t> g_largestArray{0};
inline std::atomic<bool> g_refuseArrays{false};

inline void* countedArray(size_t n) {
    size_t seen = g_largestArray.load();
    while (n > seen && !g_largestArray.compare_exchange_weak(seen, n)) {}
    return std::malloc(n ? n : 1);
}

void* operator new[](size_t n) {
    void* p = countedArray(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return g_refuseArrays ? nullptr : countedArray(n);
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
