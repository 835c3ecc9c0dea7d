#ifndef VX_CORE_VXKEYEDHASHTESTING_H
#define VX_CORE_VXKEYEDHASHTESTING_H

#include "core/VxKeyedHash.h"

// For tests only: VxKeyedHash::processKey() gives this key (null restores the drawn one),
// so that a test can choose strings against a key it knows. Tables take the key when they
// first hash; fresh keys stay secret either way.
void _vx_keyed_hash_process_key(const VxKeyedHash::Key* key);

#endif
