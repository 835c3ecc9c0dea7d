/*
 * Fills the property hash from a comma list and writes it back, with the list class doing the
 * parsing and joining.
 */
#include "farm/VxPropertyHash.h"

#include "core/VxBaseList.h"
#include "farm/VxFarmText.h"
#include "farm/VxPropertyList.h"

void VxPropertyHash::revert(const VxString& text) {
    // Emptied first, so properties absent from the text do not linger.
    clear();
    VxBaseList<VxProperty> parsed;
    VxPropertyList::parse(text, parsed);
    VxFarmText::store(*this, parsed);
}

VxString VxPropertyHash::convert() const {
    return VxFarmText::joinvalues<VxPropertyHash, VxProperty>(*this, VxPropertyList::join);
}

VxString VxPropertyHash::simpleconvert() const {
    return VxFarmText::joinvalues<VxPropertyHash, VxProperty>(*this, VxPropertyList::simplejoin);
}
