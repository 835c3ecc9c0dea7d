/*
 * Converts between comma lists and ordered resources. The static parse and join functions work on
 * a plain base list, so VxResourceHash uses them too, and the members apply them to the list
 * itself.
 */
#include "farm/VxResourceList.h"

#include "core/VxStringList.h"
#include "expr/VxExpression.h"
#include "farm/VxFarmText.h"

// An unreadable item still takes a place: "host.memory=512,abc" appends two resources, the second
// of class Unknown with 0 of 0, and join() prints "host.memory=0/512,".
void VxResourceList::parse(const VxString& text, VxBaseList<VxResource>& resources) {
    VxStringList pieces;
    VxExpression::split(text, pieces);
    for (int i = 0; i < pieces.length(); ++i)
        resources.pushOwned(new VxResource(*pieces.get(i)));
}

VxString VxResourceList::join(const VxBaseList<VxResource>& resources) {
    return VxFarmText::join(resources, [](const VxResource& r) { return r.fullname(); });
}

VxString VxResourceList::simplejoin(const VxBaseList<VxResource>& resources) {
    return VxFarmText::join(resources, [](const VxResource& r) { return r.simplename(); });
}

void VxResourceList::revert(const VxString& text) {
    clear();
    parse(text, *this);
}

VxString VxResourceList::convert() const { return join(*this); }

VxString VxResourceList::simpleconvert() const { return simplejoin(*this); }

VxResource* VxResourceList::find(const VxString& name) const {
    for (int i = 0; i < length(); ++i) {
        VxResource* r = get(i);
        if (r != nullptr && r->name() == name) return r;
    }
    return nullptr;
}
