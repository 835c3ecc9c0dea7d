#ifndef VX_CORE_VXBLOCKCACHED_H
#define VX_CORE_VXBLOCKCACHED_H

#include <cstddef>
#include <new>

#include "core/VxBlockCache.h"

// Base of the classes whose objects are made and freed by the hundred (records, strings):
// new and delete of such an object take and give its block through VxBlockCache. A
// failed new throws std::bad_alloc, a failed nothrow new gives null, as usual.
struct VxBlockCached {
    static void* operator new(size_t size) {
        void* block = VxBlockCache::take(size);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return VxBlockCache::take(size);
    }
    static void operator delete(void* block, size_t size) noexcept { VxBlockCache::give(block, size); }
    // Only when a constructor throws after a nothrow new: the block goes back uncached.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }
};

#endif
