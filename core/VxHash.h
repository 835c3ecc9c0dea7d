#ifndef VX_CORE_VXHASH_H
#define VX_CORE_VXHASH_H

#include "core/VxBaseHash.h"
#include "core/VxHashRecord.h"
#include "core/VxPack.h"
#include "core/VxString.h"

// A hash of owned elements that is also a record, in the record forms of VxHashRecord.
// One implementation serves string elements (T = VxString) and record elements (T
// derived from VxPack); concrete hashes add only type() and typeXML().
template <class T>
class VxHash : public VxHashRecord<T, true> {
public:
    VxHash() {}
    // The entries are deep-copied; the record state starts afresh.
    VxHash(const VxHash<T>& other) : VxHashRecord<T, true>() { VxBaseHash<T>::copy(other); }
    ~VxHash() override {}

    VxHash<T>& operator=(const VxHash<T>& other) {
        VxBaseHash<T>::operator=(other);
        VxPack::operator=(other);
        return *this;
    }

    int type() override = 0;
    VxString typeXML() override = 0;
};

#endif
