#ifndef VX_TESTS_SUPPORT_ALLOCATIONCOUNT_H
#define VX_TESTS_SUPPORT_ALLOCATIONCOUNT_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Replaces the program's single-object allocations to count them, so a test can show
// how many objects a decode builds. It defines the global scalar operators: include it
// in one file of a test program only.

inline std::atomic<size_t> g_allocations{0};

inline void* countedObject(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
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
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
