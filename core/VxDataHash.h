#ifndef VX_CORE_VXDATAHASH_H
#define VX_CORE_VXDATAHASH_H

#include "core/VxHashRecord.h"
#include "core/VxSimpleHash.h"
#include "core/VxString.h"

// A hash of values held by value (the library uses int) that is also a record, in the
// record forms of VxHashRecord: the layout of VxHash with the element as a plain value
// (field 30, type 1 for int; its decimal text in XML). It cannot be copied.
template <class T>
class VxDataHash : public VxHashRecord<T, false> {
public:
    VxDataHash() {}
    ~VxDataHash() override {}

    int type() override = 0;
    VxString typeXML() override = 0;
};

#endif
