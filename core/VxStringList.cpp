/*
 * Joins, searches and sorts a list of strings, with VxList<VxString> doing the copying and
 * VxString's operators deciding equality and default order.
 */
#include "core/VxStringList.h"

#include "core/VxTypeCodes.h"

VxStringList::VxStringList() {}

VxStringList::VxStringList(const VxStringList& other) : VxList<VxString>(other) {}

VxStringList& VxStringList::operator=(const VxStringList& other) {
    VxList<VxString>::operator=(other);
    return *this;
}

VxStringList::~VxStringList() {}

int VxStringList::type() { return vxtype::VxStringList; }

VxString VxStringList::typeXML() { return VxString(vxxml::VxStringList); }

VxString VxStringList::join(const VxString& separator) const {
    VxString out;
    for (int i = 0; i < length(); ++i) {
        // Goes in by position, before the null test, so a null element still leaves its gap: "a",
        // null, "b" joined with "," gives "a,,b".
        if (i > 0) out += separator;
        const VxString* s = get(i);
        if (s != nullptr) out += *s;
    }
    return out;
}

int VxStringList::find(const VxString& s) const {
    for (int i = 0; i < length(); ++i) {
        const VxString* e = get(i);
        // A null element matches nothing, not even an empty s.
        if (e != nullptr && *e == s) return i;
    }
    return -1;
}

// Equal strings cannot be told apart, so the three-way partition gives the list the
// exact partition would, without its quadratic time on many equal strings.
void VxStringList::sort(int (*compare)(const VxString*, const VxString*)) {
    // VxStringIndex rebuilds its table when this count changes; without the step it would keep
    // positions from the old order.
    ++_edits;
    if (length() >= 2) _sortThreeWay(_first, _last, compare);
}

void VxStringList::sort() { sort(vx_string_sort_func); }

int vx_string_sort_func(const VxString* a, const VxString* b) {
    if (*a > *b) return 1;
    if (*a < *b) return -1;
    return 0;
}
