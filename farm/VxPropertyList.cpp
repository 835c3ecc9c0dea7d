/*
 * Converts between a comma list and properties, one per item, and finds a property by name.
 */
#include "farm/VxPropertyList.h"

#include "core/VxStringList.h"
#include "expr/VxExpression.h"
#include "farm/VxFarmText.h"

void VxPropertyList::parse(const VxString& text, VxBaseList<VxProperty>& properties) {
    VxStringList pieces;
    VxExpression::split(text, pieces);
    for (int i = 0; i < pieces.length(); ++i)
        properties.pushOwned(new VxProperty(*pieces.get(i)));
}

VxString VxPropertyList::join(const VxBaseList<VxProperty>& properties) {
    return VxFarmText::join(properties, [](const VxProperty& r) { return r.fullname(); });
}

// A property with a value object gives its last value text here, not the object's kind and
// parameters.
VxString VxPropertyList::simplejoin(const VxBaseList<VxProperty>& properties) {
    return VxFarmText::join(properties, [](const VxProperty& r) { return r.simplename(); });
}

void VxPropertyList::revert(const VxString& text) {
    // parse() only appends, so the old contents must go first.
    clear();
    parse(text, *this);
}

VxString VxPropertyList::convert() const { return join(*this); }

VxString VxPropertyList::simpleconvert() const { return simplejoin(*this); }

VxProperty* VxPropertyList::find(const VxString& name) const {
    for (int i = 0; i < length(); ++i) {
        VxProperty* p = get(i);
        // The class is not compared: with global.site ahead of host.site, "site" finds the global
        // one. Null entries are skipped.
        if (p != nullptr && p->name() == name) return p;
    }
    return nullptr;
}
