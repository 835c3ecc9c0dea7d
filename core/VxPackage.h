#ifndef VX_CORE_VXPACKAGE_H
#define VX_CORE_VXPACKAGE_H

#include "core/VxBase.h"
#include "core/VxPackageList.h"
#include "core/VxString.h"
#include "core/VxTypeCodes.h"

class VxStringList;

// A package: a small tree of named text values carrying caller-defined data (a job's
// package, a work item's data and result). A node whose first child is named acts as a
// hash, one whose first child is unnamed as an array, a node without children as a
// scalar. Records store a package as its compact text: "(" name "=" value children ")",
// with "(", ")", "=" and "\" escaped by a backslash.
//
// Trees may be deeper than any stack: destroying, copying and writing walk them with a
// heap stack, and the reader builds at most vxlimit::PackageDepth levels.
class VxPackage : public VxBase {
public:
    enum { HASH = 1, ARRAY = 2, SCALAR = 4 };

    VxPackage();
    explicit VxPackage(const VxString& value);
    VxPackage(const VxString& name, const VxString& value);
    VxPackage(const VxPackage& other);
    VxPackage& operator=(const VxPackage& other);
    ~VxPackage() override;

    int type() override { return vxtype::VxPackage; }

    // Name, value and deep copies of the other's children, which replace this node's.
    int copy(const VxPackage& other);

    const VxString& name() const { return _name; }
    const VxString& value() const { return _value; }
    VxString& name(const VxString& name);
    VxString& value(const VxString& value);

    int length() const { return _children.length(); }
    VxPackage* get(int i) const { return _children.get(i); }
    int objtype() const;

    // The node takes ownership of what it is given.
    int push(VxPackage* child);
    int push(const VxString& value);
    int set(int i, VxPackage* child);  // the replaced child stays the caller's
    int set(VxPackage* child);         // replaces the first child of the same name
    int set(const VxString& name, VxPackage* child);
    void set(const VxString& name, const VxString& value);
    void clear();
    void release();

    VxString compact() const;
    // Reads the compact form at the start of text into this node, appending to its name,
    // value and children. False when the text does not start with "(".
    bool expand(const VxString& text);

    VxString _filter(const VxString& text) const;
    bool _expand(const VxString& text, int& pos);
    void _expand_name(const VxString& text, int& pos);
    void _expand_value(const VxString& text, int& pos);
    // Appends every non-empty name and value of the subtree, node before children.
    void _collect(VxStringList& out);
    // Prints an indented outline of the subtree to standard output.
    void _display(int indent);

private:
    int _replace(VxPackage* child);

    VxString _name;
    VxString _value;
    VxPackageList _children;
};

// Writes n spaces to standard output; returns n.
int _vx_space(int n);

#endif
