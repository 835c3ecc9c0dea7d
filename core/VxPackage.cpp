/*
 * Keeps an owned tree of name and value texts and converts it to and from compact text. Reading
 * goes from expand through readCompact, which calls ClassTree to attach nodes and fill them;
 * writing goes through walk, whose enter and leave callbacks append to a bounded buffer. The set
 * overloads that look up a name meet in _replace, and whatever drops a subtree from this node goes
 * through destroyChildren or the deleted child's own destructor.
 */
#include "core/VxPackage.h"

#include <iostream>
#include <utility>
#include <vector>

#include "core/VxPackageParse.h"
#include "core/VxPackageWalk.h"
#include "core/VxStringList.h"

namespace {

// Deletes the children of node and their subtrees with a heap stack, leaving node
// without children. Each node is deleted only after its own children were taken out, so
// no destructor recurses.
void destroyChildren(VxPackageList& children) {
    std::vector<VxPackage*> pending;
    for (int i = 0; i < children.length(); ++i)
        pending.push_back(children.get(i));
    // The list lets go of its pointers before the nodes are deleted, so it never holds a dangling
    // one.
    children.release();
    while (!pending.empty()) {
        VxPackage* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        for (int i = 0; i < node->length(); ++i)
            pending.push_back(node->get(i));
        node->release();
        delete node;
    }
}

template <class Out>
void appendFiltered(Out& out, const VxString& text) {
    vxpackage::filter(text.value(), text.length(), [&out](const char* p, int n) { out.append(p, n); });
}

// The operations readCompact needs to build VxPackage nodes. A null from child() means the node
// could not be attached and is already deleted. Texts are appended, not assigned: reading "a" into
// a node named "x" leaves "xa".
struct ClassTree {
    VxPackage* child(VxPackage* parent) {
        VxPackage* node = new VxPackage();
        if (!parent->push(node)) {
            delete node;
            return nullptr;
        }
        return node;
    }
    void name(VxPackage* node, VxString& text) {
        if (text.length() > 0) node->name(node->name() + text);
    }
    void value(VxPackage* node, VxString& text) {
        if (text.length() > 0) node->value(node->value() + text);
    }
    // Nothing to do here, as this tree has no output buffer to release when a byte is skipped.
    void skipped() {}
};

}  // namespace

VxPackage::VxPackage() = default;

VxPackage::VxPackage(const VxString& value) : _value(value) {}

VxPackage::VxPackage(const VxString& name, const VxString& value) : _name(name), _value(value) {}

VxPackage::VxPackage(const VxPackage& other) : VxBase(other) { copy(other); }

VxPackage& VxPackage::operator=(const VxPackage& other) {
    copy(other);
    return *this;
}

VxPackage::~VxPackage() { destroyChildren(_children); }

int VxPackage::copy(const VxPackage& other) {
    if (&other == this) return 1;
    // Built aside first, so a source inside this node's own subtree survives until the
    // copy is complete.
    VxPackageList copies;
    // Each pair is a source node and its still empty copy. The copy is attached to its parent
    // before it is filled, so children keep their order although the stack takes the last one
    // first.
    std::vector<std::pair<const VxPackage*, VxPackage*>> pending;
    for (int i = 0; i < other.length(); ++i) {
        VxPackage* node = new VxPackage();
        if (copies.pushOwned(node)) pending.emplace_back(other.get(i), node);
    }
    while (!pending.empty()) {
        const VxPackage* from = pending.back().first;
        VxPackage* to = pending.back().second;
        pending.pop_back();
        to->_name = from->_name;
        to->_value = from->_value;
        for (int i = 0; i < from->length(); ++i) {
            VxPackage* node = new VxPackage();
            if (to->_children.pushOwned(node)) pending.emplace_back(from->get(i), node);
        }
    }
    // Taken before destroyChildren, because other may be a descendant of this node and be deleted
    // there.
    VxString name(other._name);
    VxString value(other._value);
    destroyChildren(_children);
    _name = name;
    _value = value;
    _children.steal(copies);
    return 1;
}

VxString& VxPackage::name(const VxString& name) {
    _name = name;
    return _name;
}

VxString& VxPackage::value(const VxString& value) {
    _value = value;
    return _value;
}

// Only the first child decides: with children named "" and "a" the node is an ARRAY, in the other
// order a HASH.
int VxPackage::objtype() const {
    if (length() == 0) return SCALAR;
    return get(0)->_name.length() > 0 ? HASH : ARRAY;
}

int VxPackage::push(VxPackage* child) { return child ? _children.push(child) : 0; }

int VxPackage::push(const VxString& value) {
    VxPackage* child = new VxPackage(value);
    if (!push(child)) {
        // A failed push takes no ownership, so the new node is still ours to delete.
        delete child;
        return 0;
    }
    return 1;
}

int VxPackage::set(int i, VxPackage* child) { return child ? _children.set(child, i) : 0; }

// Puts child in place of the first child of the same name, which nothing refers to any
// more and is deleted; appends child when there is none.
int VxPackage::_replace(VxPackage* child) {
    for (int i = 0; i < length(); ++i) {
        VxPackage* old = get(i);
        if (old->_name == child->_name) {
            // The child already sits in this slot; going on would delete the very node being
            // stored.
            if (old == child) return 1;
            int done = _children.set(child, i);
            delete old;
            return done;
        }
    }
    return push(child);
}

int VxPackage::set(VxPackage* child) {
    if (!child) return 0;
    return _replace(child);
}

int VxPackage::set(const VxString& name, VxPackage* child) {
    if (!child) return 0;
    // Renamed before the search, so _replace looks for the new name.
    child->_name = name;
    return _replace(child);
}

// A child already under this name is deleted with its whole subtree, and the new one starts
// without children.
void VxPackage::set(const VxString& name, const VxString& value) {
    VxPackage* child = new VxPackage(name, value);
    if (!_replace(child)) delete child;
}

void VxPackage::clear() { destroyChildren(_children); }

// Unlike clear(), this forgets the children without deleting them, so the caller must hold
// pointers to them or they leak.
void VxPackage::release() { _children.release(); }

VxString VxPackage::_filter(const VxString& text) const {
    VxString out;
    appendFiltered(out, text);
    return out;
}

// Each node writes its opening part on entry and its bracket on leaving, so children land in
// between: a node a=1 with a child b=2 gives "(a=1(b=2))". The walk stops early once the buffer is
// full.
VxString VxPackage::compact() const {
    bool fits = false;
    return vxpackage::writeBounded(
        [this](vxpackage::BoundedText& out) {
            vxpackage::walk(
                this, [](const VxPackage* node) { return node->length(); },
                [](const VxPackage* node, int i) { return node->get(i); },
                [&out](const VxPackage* node) {
                    out.append("(", 1);
                    appendFiltered(out, node->_name);
                    out.append("=", 1);
                    appendFiltered(out, node->_value);
                },
                [&out](const VxPackage*) { out.append(")", 1); }, [&out] { return out.full(); });
        },
        fits);
}

// The position is local and dropped, so the caller does not learn where reading ended; _expand
// reports it through pos.
bool VxPackage::expand(const VxString& text) {
    int pos = 0;
    return _expand(text, pos);
}

bool VxPackage::_expand(const VxString& text, int& pos) {
    ClassTree tree;
    return vxpackage::readCompact(tree, this, text.value(), text.length(), pos);
}

// A negative pos leaves both the name and pos untouched. The flag given to scanField is false for
// a name and true for a value.
void VxPackage::_expand_name(const VxString& text, int& pos) {
    if (pos < 0) return;
    vxpackage::scanField(text.value(), text.length(), pos, false, &_name);
}

void VxPackage::_expand_value(const VxString& text, int& pos) {
    if (pos < 0) return;
    vxpackage::scanField(text.value(), text.length(), pos, true, &_value);
}

void VxPackage::_collect(VxStringList& out) {
    std::vector<const VxPackage*> pending;
    pending.push_back(this);
    while (!pending.empty()) {
        const VxPackage* node = pending.back();
        pending.pop_back();
        if (node->_name.length() > 0) out.pushOwned(new VxString(node->_name));
        if (node->_value.length() > 0) out.pushOwned(new VxString(node->_value));
        // Pushed last to first so that they are popped first to last: with children A and B, all
        // of A's subtree is collected before B.
        for (int i = node->length() - 1; i >= 0; --i)
            pending.push_back(node->get(i));
    }
}

void VxPackage::_display(int indent) {
    // The outline is built first and printed whole, so that one past the budget prints
    // nothing rather than a part that looks like the whole tree.
    auto write = [this, indent](vxpackage::BoundedText& out) {
        auto line = [&out](long long spaces, const VxString& text, const char* end) {
            out.repeat(" ", 1, spaces);
            out.append(text);
            out.append(end);
        };
        long long d = indent;  // indentation of the node entered or left
        // With indent 0, a node x holding y=1 prints " x =>" and "{", then "  y =>" and "  1" one
        // level deeper, then "}" back at column 0.
        vxpackage::walk(
            this, [](VxPackage* node) { return node->length(); },
            [](VxPackage* node, int i) { return node->get(i); },
            [&](VxPackage* node) {
                if (node->_name.length() > 0) line(d + 1, node->_name, " => \n");
                if (node->_value.length() > 0) line(d + 1, node->_value, "\n");
                int kind = node->objtype();
                if (kind != SCALAR) line(d, VxString(), kind == HASH ? "{\n" : "(\n");
                // Raised for scalars too, because the leave step lowers it for every node.
                ++d;
            },
            [&](VxPackage* node) {
                // Lowered before the bracket is written, so it lines up with the opening one.
                --d;
                int kind = node->objtype();
                if (kind != SCALAR) line(d, VxString(), kind == HASH ? "}\n" : ")\n");
            },
            [&out] { return out.full(); });
    };
    bool fits = false;
    VxString text = vxpackage::writeBounded(write, fits);
    std::cout.write(text.value(), text.length());
    std::cout.flush();
}

// A negative n writes nothing and is returned unchanged.
int _vx_space(int n) {
    for (int i = 0; i < n; ++i)
        std::cout << ' ';
    return n;
}
