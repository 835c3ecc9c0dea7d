#ifndef VX_CORE_VXSIMPLEHASH_H
#define VX_CORE_VXSIMPLEHASH_H

#include "core/VxHashSlots.h"

// Table from VxString keys to values held by value (the library uses it for int): the
// slot table of VxHashSlots, the same slots, key hash, probe path, growth and overflow
// list as VxBaseHash. It owns its key strings only, and has no removal, listing or
// copying.
template <class T>
class VxSimpleHash : public VxHashSlots<T, false> {
public:
    VxSimpleHash() {}
    VxSimpleHash(const VxSimpleHash<T>&) = delete;
    VxSimpleHash<T>& operator=(const VxSimpleHash<T>&) = delete;
    virtual ~VxSimpleHash() {}
};

#endif
