#ifndef VX_FARM_VXPROPERTYLIST_H
#define VX_FARM_VXPROPERTYLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxString.h"
#include "farm/VxProperty.h"

// Properties in the order a comma list names them.
VX_CONTAINER(VxPropertyList, VxList, VxProperty) {
public:
    VxPropertyList() = default;

    // Replaces the contents by one property per item of a comma list (quotes and braces
    // respected, items trimmed), in text order.
    void revert(const VxString& text);
    // The property texts joined by ","; simpleconvert without value objects.
    VxString convert() const;
    VxString simpleconvert() const;
    // The first property with this name (class aside), or null; the list keeps it.
    VxProperty* find(const VxString& name) const;

    // Appends one new property per item of the comma list text.
    static void parse(const VxString& text, VxBaseList<VxProperty>& properties);
    static VxString join(const VxBaseList<VxProperty>& properties);
    static VxString simplejoin(const VxBaseList<VxProperty>& properties);
};

#endif
