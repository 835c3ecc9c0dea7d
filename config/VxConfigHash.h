#ifndef VX_CONFIG_VXCONFIGHASH_H
#define VX_CONFIG_VXCONFIGHASH_H

#include "config/VxConfig.h"
#include "core/VxContainer.h"
#include "core/VxHash.h"

// Sections by name (worker configurations keyed by host). It answers the same type code
// and XML name as VxConfigList. A copy has the same slot layout and copies of every key
// and section; the copied sections are filled by VxConfig::copy and so are not valid.
VX_CONTAINER(VxConfigHash, VxHash, VxConfig) {
public:
    VxConfigHash() = default;
    VxConfigHash(const VxConfigHash& other) : VxContainer(other, Copying()) {}
};

#endif
