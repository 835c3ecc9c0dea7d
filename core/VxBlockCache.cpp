#include "core/VxBlockCache.h"

#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VX_BLOCK_CACHE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_BLOCK_CACHE_OFF 1
#endif

namespace {

constexpr size_t Granule = 16;
constexpr size_t Classes = VxBlockCache::MaxBlock / Granule;

// Size class of a request of 1..MaxBlock bytes: the index of its multiple of 16.
size_t classOf(size_t size) { return (size + Granule - 1) / Granule - 1; }

#ifndef VX_BLOCK_CACHE_OFF

struct FreeBlock {
    FreeBlock* next;
};

// Zero-initialised and never destroyed, so that blocks given back while the thread's
// other objects are destroyed still find it: once the lists are released it passes
// every block straight to the allocator.
struct ThreadBlocks {
    FreeBlock* head[Classes];
    size_t held;   // bytes on all lists
    bool watched;  // the release below is set up for this thread
    bool closed;   // the lists were released: keep nothing more
};

thread_local ThreadBlocks blocks;

// Releases the thread's lists when the thread ends.
struct ThreadBlocksRelease {
    ~ThreadBlocksRelease() {
        ThreadBlocks& t = blocks;
        t.closed = true;
        for (FreeBlock*& first : t.head) {
            while (first != nullptr) {
                FreeBlock* next = first->next;
                ::operator delete(first);
                first = next;
            }
        }
        t.held = 0;
    }
};

thread_local ThreadBlocksRelease release;

#endif

}  // namespace

bool VxBlockCache::caching() noexcept {
#ifndef VX_BLOCK_CACHE_OFF
    return true;
#else
    return false;
#endif
}

size_t VxBlockCache::held() noexcept {
#ifndef VX_BLOCK_CACHE_OFF
    return blocks.held;
#else
    return 0;
#endif
}

void* VxBlockCache::take(size_t size) noexcept {
    if (size == 0) size = 1;
#ifndef VX_BLOCK_CACHE_OFF
    if (size <= MaxBlock) {
        const size_t c = classOf(size);
        ThreadBlocks& t = blocks;
        if (FreeBlock* b = t.head[c]) {
            t.head[c] = b->next;
            t.held -= (c + 1) * Granule;
            return b;
        }
        return ::operator new((c + 1) * Granule, std::nothrow);
    }
#endif
    return ::operator new(size, std::nothrow);
}

void VxBlockCache::give(void* block, size_t size) noexcept {
    if (block == nullptr) return;
#ifndef VX_BLOCK_CACHE_OFF
    if (size == 0) size = 1;
    if (size <= MaxBlock) {
        const size_t c = classOf(size);
        ThreadBlocks& t = blocks;
        const size_t bytes = (c + 1) * Granule;
        if (!t.watched && !t.closed) {
            static_cast<void>(&release);  // makes the thread's release, once
            t.watched = true;
        }
        if (!t.closed && t.held + bytes <= HeldBytes) {
            FreeBlock* b = static_cast<FreeBlock*>(block);
            b->next = t.head[c];
            t.head[c] = b;
            t.held += bytes;
            return;
        }
    }
#else
    (void)size;
#endif
    ::operator delete(block);
}
