#ifndef VX_FARM_VXPROPERTYHASH_H
#define VX_FARM_VXPROPERTYHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "core/VxString.h"
#include "farm/VxProperty.h"

// Properties keyed by full name ("host.vexo_version"). Copies and assignments are deep:
// the properties of a copy are its own (and hold no value objects).
VX_CONTAINER(VxPropertyHash, VxHash, VxProperty) {
public:
    VxPropertyHash() = default;
    VxPropertyHash(const VxPropertyHash& other) : VxContainer(other, Copying()) {}
    VxPropertyHash& operator=(const VxPropertyHash& other) {
        assign(other);
        return *this;
    }

    // Replaces the contents by the properties of a comma list, each under its full name;
    // a later item for the same property replaces an earlier one.
    void revert(const VxString& text);
    // The property texts joined by ",", in slot order; simpleconvert without value
    // objects.
    VxString convert() const;
    VxString simpleconvert() const;
};

#endif
