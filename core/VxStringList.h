#ifndef VX_CORE_VXSTRINGLIST_H
#define VX_CORE_VXSTRINGLIST_H

#include "core/VxList.h"
#include "core/VxString.h"

// Ordered list of owned strings, used wherever a text is split into parts or a set of
// names is handed over; also a record in both formats.
class VxStringList : public VxList<VxString> {
public:
    VxStringList();
    // A deep copy: the copy shares no string with other.
    VxStringList(const VxStringList& other);
    VxStringList& operator=(const VxStringList& other);
    ~VxStringList() override;

    int type() override;
    VxString typeXML() override;

    // The elements in order with separator between neighbours; byte-exact, NULs kept.
    VxString join(const VxString& separator) const;
    // Position of the first element equal to s, or -1.
    int find(const VxString& s) const;
    void sort(int (*compare)(const VxString*, const VxString*));
    void sort();  // ascending: empty strings first, then byte order
};

// Three-way comparison of two strings by VxString's ordering (empty first, then strcmp).
int vx_string_sort_func(const VxString* a, const VxString* b);

#endif
