#ifndef VX_CORE_VXPATHMAP_H
#define VX_CORE_VXPATHMAP_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"

// An ordered table of path translations: each from-path (as one host sees the files) maps
// to the to-path under which another host reaches them. Translation applies the pairs in
// key order, each to the result of the previous one, so the order is kept beside the hash.
class VxPathMap : public VxPack {
public:
    VxPathMap();
    // Both copies are deep: the copy shares no string with the source.
    VxPathMap(const VxPathMap& other);
    VxPathMap& operator=(const VxPathMap& other);
    ~VxPathMap() override;

    void copy(const VxPathMap& other);

    // The from-to table itself; get(from) gives the to-path or null.
    VxStringHash& directmap() { return _directmap; }
    const VxStringHash& directmap() const { return _directmap; }
    // The from-paths in the order in which they were first added.
    const VxStringList& directmap_keys() const { return _directmap_keys; }

    bool valid() const { return _directmap.length() > 0; }
    bool is_empty() const { return !valid(); }

    // Stores a copy of to under from. A new from-path goes to the end of the key order;
    // one already there keeps its place and gets the new to-path. Returns 1.
    int addToDirectMap(const VxString& from, const VxString& to);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxStringHash _directmap;
    VxStringList _directmap_keys;
};

#endif
