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

#ifndef VX_BLOCK_CACHE_OFF

namespace {

// Size classes: multiples of 16 bytes up to 1 KiB (strings and small records), then
// multiples of 256 up to MaxBlock (jobs, assignments).
constexpr size_t Small = 1024;
constexpr size_t SmallGranule = 16;
constexpr size_t LargeGranule = 256;
constexpr size_t SmallClasses = Small / SmallGranule;
constexpr size_t Classes = SmallClasses + (VxBlockCache::MaxBlock - Small) / LargeGranule;

// The class of a request of 1..MaxBlock bytes.
size_t classOf(size_t size) {
    if (size <= Small) return (size + SmallGranule - 1) / SmallGranule - 1;
    return SmallClasses + (size - Small + LargeGranule - 1) / LargeGranule - 1;
}

// The bytes of a block of class c.
size_t classBytes(size_t c) {
    if (c < SmallClasses) return (c + 1) * SmallGranule;
    return Small + (c - SmallClasses + 1) * LargeGranule;
}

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

}  // namespace

#endif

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

#ifndef VX_BLOCK_CACHE_OFF

// The first block a thread gives back sets up the release of its lists; after the
// release it keeps nothing.
[[gnu::noinline]] static void giveFirstOrFinal(void* block, size_t size) noexcept {
    ThreadBlocks& t = blocks;
    if (!t.watched && !t.closed) {
        static_cast<void>(&release);  // makes the thread's release, once
        t.watched = true;
        return VxBlockCache::give(block, size);
    }
    ::operator delete(block);
}

#endif

// The common cases (a block on its list, room to keep one) take no call and no frame.
void* VxBlockCache::take(size_t size) noexcept {
#ifndef VX_BLOCK_CACHE_OFF
    if (size - 1 < MaxBlock) {
        const size_t c = classOf(size);
        ThreadBlocks& t = blocks;
        if (FreeBlock* b = t.head[c]) {
            t.head[c] = b->next;
            t.held -= classBytes(c);
            return b;
        }
        return ::operator new(classBytes(c), std::nothrow);
    }
#endif
    return ::operator new(size == 0 ? 1 : size, std::nothrow);
}

void VxBlockCache::give(void* block, size_t size) noexcept {
    if (block == nullptr) return;
#ifndef VX_BLOCK_CACHE_OFF
    if (size - 1 < MaxBlock) {
        const size_t c = classOf(size);
        ThreadBlocks& t = blocks;
        const size_t bytes = classBytes(c);
        if (!t.watched || t.closed) return giveFirstOrFinal(block, size);
        if (t.held + bytes <= HeldBytes) {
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
