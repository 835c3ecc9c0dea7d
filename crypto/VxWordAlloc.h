#ifndef VX_CRYPTO_VXWORDALLOC_H
#define VX_CRYPTO_VXWORDALLOC_H

#include <cstddef>

// Internal seam: where the big-integer words, the prime table and the sieve flags are
// taken from and given back to. Everything handed back has been overwritten with zeros
// first; tests swap the pair to check that, and to watch for writes past an allocation.
// Not part of the library's interface; nothing outside crypto/ and the tests includes it.
namespace vx_internal {

struct VxWordAllocator {
    // Returns bytes bytes (suitably aligned for 32-bit words), or null.
    void* (*allocate)(size_t bytes);
    // Takes back a block with the size it was allocated with.
    void (*release)(void* block, size_t bytes);
};

// The pair in use. Starts as the default pair below.
extern VxWordAllocator vx_word_allocator;

// nothrow new[] and delete[].
VxWordAllocator vx_word_default_allocator();

// Allocates through the pair in use; running out of memory ends the process, since a
// number of a few hundred bits that silently stayed short would encrypt to garbage.
void* vx_word_allocate(size_t bytes);

// Zeroes the block with a write the optimiser cannot drop, then gives it back.
void vx_word_release(void* block, size_t bytes);

}  // namespace vx_internal

#endif
