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
    // An empty map, then load(path).
    explicit VxPathMap(const VxString& path);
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

    // The text form. It is read and written by the configuration-file reader, above the
    // records, so these are defined with that reader (VxPathMapText, which says more).
    // Adds the pairs of the section "direct" of the file at path.
    void load(const VxString& path);
    // Add the pairs of a text in which lines before any header belong to "direct" too.
    void parse(const VxString& text);
    void revert(const VxString& text);
    void revert(const char* bytes, int length);
    // "[direct]" and one "from=to" line per key that has a to-path, in key order.
    VxString convert() const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxStringHash _directmap;
    VxStringList _directmap_keys;
};

#endif
