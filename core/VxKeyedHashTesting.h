#ifndef VX_CORE_VXKEYEDHASHTESTING_H
#define VX_CORE_VXKEYEDHASHTESTING_H

#include <sys/types.h>

#include <cstddef>

#include "core/VxKeyedHash.h"

// For tests only: VxKeyedHash::processKey() gives this key (null restores the drawn one),
// so that a test can choose strings against a key it knows. Tables take the key when they
// first hash; fresh keys stay secret either way.
void _vx_keyed_hash_process_key(const VxKeyedHash::Key* key);

// The kernel's random source as the key draw calls it: getrandom's arguments and result,
// errno set when the result is negative.
using VxRandomSource = ssize_t (*)(void* out, size_t n, unsigned flags);

// For tests only: the key draw calls source instead of the kernel's (null restores the
// kernel's), so that a test can make it give nothing, short reads or errors.
void _vx_keyed_hash_source(VxRandomSource source);

// Draws n random bytes as the process's secret is drawn: from the random source, then
// from the random device; false when neither gave them all. Declared for tests, which
// call it with a source of their own.
bool _vx_keyed_hash_draw(void* out, size_t n);

#endif
