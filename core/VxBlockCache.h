#ifndef VX_CORE_VXBLOCKCACHE_H
#define VX_CORE_VXBLOCKCACHE_H

#include <cstddef>

// Small blocks kept per thread for reuse: the text buffers of strings and the records of
// lists and hashes are made and freed by the hundred for every decoded job (by the
// hundred thousand for a queue listing), and the general allocator's per-thread cache
// holds only a few blocks of a size. A freed block of up to MaxBlock bytes goes onto a
// free list of its size class and the next request of that class takes it back; each
// thread keeps at most HeldBytes this way and returns the rest, and everything it keeps
// when it ends.
//
// Builds with a memory checker take and give straight to the allocator, so that a use
// after free or a leak is still found where it happens.
class VxBlockCache {
public:
    static constexpr size_t MaxBlock = 8192;
    static constexpr size_t HeldBytes = 4 << 20;

    // False in builds with a memory checker (nothing is kept).
    static bool caching() noexcept;
    // Bytes the calling thread keeps on its lists.
    static size_t held() noexcept;

    // size bytes (aligned for any type), or null when memory is exhausted.
    static void* take(size_t size) noexcept;
    // Takes back a block from take() with the size it was asked for; null is ignored.
    static void give(void* block, size_t size) noexcept;
};

#endif
