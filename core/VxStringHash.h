#ifndef VX_CORE_VXSTRINGHASH_H
#define VX_CORE_VXSTRINGHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "core/VxString.h"

// Table from a string key to a string value, in both record forms. One of the few
// containers that may be copied and assigned as a whole (sections, macros and path maps
// copy theirs).
VX_CONTAINER(VxStringHash, VxHash, VxString) {
public:
    VxStringHash() = default;
    VxStringHash(const VxStringHash& other) : VxContainer(other, Copying()) {}
    VxStringHash& operator=(const VxStringHash& other) {
        assign(other);
        return *this;
    }
};

#endif
