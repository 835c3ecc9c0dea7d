#include "farm/VxPropertyHash.h"

#include "core/VxBaseList.h"
#include "farm/VxPropertyList.h"

void VxPropertyHash::revert(const VxString& text) {
    clear();
    VxBaseList<VxProperty> parsed;
    VxPropertyList::parse(text, parsed);
    while (parsed.length() > 0) {
        VxProperty* p = parsed.shift();
        if (!set(p, p->resname())) delete p;
    }
}

VxString VxPropertyHash::convert() const {
    VxBaseList<VxProperty> lent;
    values(lent);
    VxString text = VxPropertyList::join(lent);
    lent.release();
    return text;
}

VxString VxPropertyHash::simpleconvert() const {
    VxBaseList<VxProperty> lent;
    values(lent);
    VxString text = VxPropertyList::simplejoin(lent);
    lent.release();
    return text;
}
