#ifndef VX_CORE_VXPACKOBJ_H
#define VX_CORE_VXPACKOBJ_H

#include <string>
#include <unordered_map>
#include <vector>

#include "core/VxBase.h"
#include "core/VxBaseHash.h"
#include "core/VxPackObjHash.h"
#include "core/VxString.h"

// One node of a parsed XML record: the document's top level (the root) or one "object"
// element. Nested records found inside it sit in elements(), text values in variables(),
// both by element name; a name that repeats is filed as name, name1, name2, ... in
// document order. An element enclosing an object is filed in both tables: the object in
// elements(), the white space around it in variables().
class VxPackObj : public VxBase {
public:
    VxPackObj() = default;
    VxPackObj(const VxPackObj&) = delete;
    // Assigning a node changes nothing.
    VxPackObj& operator=(const VxPackObj& other) {
        copy(other);
        return *this;
    }
    // Deletes the whole subtree, level by level: an input chooses how deep it is.
    ~VxPackObj() override;

    int type() override;
    void copy(const VxPackObj&) {}

    VxPackObjHash& elements() { return _elements; }
    VxBaseHash<VxString>& variables() { return _variables; }
    VxString& cache() { return _cache; }
    VxString& name() { return _name; }

    // Files child in elements() under this node's current name (with the next free
    // suffix); the node owns it from then on. Name and cache stay.
    void _addElement(VxPackObj* child);
    // Files a copy of the cache in variables() under the current name (with the next free
    // suffix), then clears the cache and names the node "undef_obj".
    void _addVariable();

private:
    // Next suffix to try per base name, so that filing the n-th repeat of a name does not
    // try all n - 1 taken keys again.
    typedef std::unordered_map<std::string, int> Suffixes;

    template <class Table>
    static VxString* _freeKey(const Table& table, Suffixes& next, const VxString& base);
    void _detachChildren(std::vector<VxPackObj*>& out);

    VxPackObjHash _elements;
    VxBaseHash<VxString> _variables;
    VxString _cache;
    VxString _name;
    Suffixes _elementSuffix;
    Suffixes _variableSuffix;
};

#endif
