#ifndef VX_CRYPTO_VXWORDALLOC_H
#define VX_CRYPTO_VXWORDALLOC_H

#include <cstddef>

#include "core/VxStringAlloc.h"

// Internal seam: where the big-integer words, the prime table and the sieve flags are
// taken from and given back to. A pair of the string buffers' kind but its own, so that
// tests watch these blocks apart from strings: everything handed back has been
// overwritten with zeros first, and nothing is written past a block. Not part of the
// library's interface; nothing outside crypto/ and the tests includes it.
namespace vx_internal {

// The pair in use. Starts as nothrow new[] and delete[] (aligned for any word).
extern VxStringAllocator vx_word_allocator;

// Allocates through the pair in use; running out of memory ends the process, since a
// number of a few hundred bits that silently stayed short would encrypt to garbage.
void* vx_word_allocate(size_t bytes);

// Zeroes the block with a write the optimiser cannot drop, then gives it back.
void vx_word_release(void* block, size_t bytes);

}  // namespace vx_internal

#endif
