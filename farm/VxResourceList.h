#ifndef VX_FARM_VXRESOURCELIST_H
#define VX_FARM_VXRESOURCELIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxString.h"
#include "farm/VxResource.h"

// Resources in the order a comma list names them.
VX_CONTAINER(VxResourceList, VxList, VxResource) {
public:
    VxResourceList() = default;

    // Replaces the contents by one resource per item of a comma list (quotes and braces
    // respected, items trimmed), in text order.
    void revert(const VxString& text);
    // The resource texts joined by ","; an unknown resource leaves its item empty.
    VxString convert() const;
    // The same with used "/" total in place of value objects.
    VxString simpleconvert() const;
    // The first resource with this name (class aside), or null; the list keeps it.
    VxResource* find(const VxString& name) const;

    // Appends one new resource per item of the comma list text.
    static void parse(const VxString& text, VxBaseList<VxResource>& resources);
    static VxString join(const VxBaseList<VxResource>& resources);
    static VxString simplejoin(const VxBaseList<VxResource>& resources);
};

#endif
