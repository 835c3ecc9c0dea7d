#include "python/VxPyPackage.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "core/VxLimits.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyChecks.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyRef.h"

namespace {

void nestingTooDeep() {
    PyErr_Format(PyExc_RuntimeError, "package nesting deeper than %d levels", vxlimit::PackageDepth);
}

constexpr const char* NodeRefusal = "package of more than %lld nodes";
constexpr const char* TextRefusal = "package text longer than %lld bytes";

void tooManyNodes() {
    PyErr_Format(PyExc_RuntimeError, NodeRefusal, static_cast<long long>(vxlimit::PackageNodes));
}

// --- Python to tree -----------------------------------------------------------------------

// 1 for a mapping with keys() (packed by its keys), 0 for anything else, -1 with the
// exception its attribute lookups raised (an old-style instance's own __getattr__ runs
// in them).
int keyedMapping(PyObject* value) {
    const int mapping = vxpy::isMapping(value);
    return mapping > 0 ? vxpy::hasAttribute(value, "keys") : mapping;
}

// One container whose items are being packed, each into a new child of node.
struct OpenContainer {
    enum Kind { Sequence, Dict, Mapping };
    Kind kind;
    VxPyRef container;
    VxPyRef keys;  // Dict, Mapping: the list of keys taken before the first item
    Py_ssize_t next = 0;
    _vx_package_pack* node;
};

// Packs within the job conversion of the call running on the thread (a conversion of its
// own outside any call): each node takes what it makes and adds to the compact text from
// the bounds of the packages being built on the thread and from the conversion as it is
// made. The package bounds are handed back when the packer is done.
class Packer {
public:
    Packer()
        : _conversion(_scope.budget().jobs()),
          _nodesLeft(_conversion.packageNodes()),
          _textLeft(_conversion.packageText()) {}
    ~Packer() {
        _conversion.packageNodes() = _nodesLeft;
        _conversion.packageText() = _textLeft;
    }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // The conversion the packer counts in, and the text bytes the nodes made so far took.
    vxpy::JobConversion& conversion() const { return _conversion; }
    long long textTaken() const { return _textTaken; }

    bool run(PyObject* value, _vx_package_pack* node) {
        if (!takeText(vxpy::PackageNodeMarks) || !place(value, node)) return false;
        while (!_open.empty()) {
            VxPyRef item;
            VxString name;
            bool named = false;
            const int got = nextItem(_open.back(), item, name, named);
            if (got < 0) return false;
            if (got == 0) {
                _open.pop_back();
                continue;
            }
            if (vxpy::packageItemTooDeep(_open.size())) {
                nestingTooDeep();
                return false;
            }
            if (!vxpy::takePackageNodes(_conversion.packageNodes(), 1) || !_conversion.items(1) ||
                !takeText(vxpy::PackageNodeMarks + (named ? name.length() : 0)))
                return false;
            _vx_package_pack* child = vx_package_new();
            if (!child) {
                PyErr_NoMemory();
                return false;
            }
            if (!vx_package_list_push(_open.back().node, child)) {
                vx_package_destroy(child);
                PyErr_NoMemory();
                return false;
            }
            if (named && !vx_package_set_name(child, name.value())) {
                PyErr_NoMemory();
                return false;
            }
            if (!place(item.get(), child)) return false;
        }
        return true;
    }

private:
    // Sets a scalar as the node's value, or opens a container for its items.
    bool place(PyObject* value, _vx_package_pack* node) {
        // A mapping's own code (its attributes, keys()) may drop the last other
        // reference to it.
        const VxPyRef held = VxPyRef::borrow(value);
        if (PyTuple_Check(value) || PyList_Check(value))
            return open(OpenContainer::Sequence, value, VxPyRef(), node);
        if (PyDict_Check(value)) {
            VxPyRef keys(PyDict_Keys(value));
            return keys && open(OpenContainer::Dict, value, std::move(keys), node);
        }
        if (PyString_Check(value)) {
            // Counted before it is copied: one str may be the value of every node.
            if (!takeText(vxpy::strTextBytes(value))) return false;
            VxString text;
            return vxpy::text(value, text) && setValue(node, text.value());
        }
        if (PyUnicode_Check(value)) {
            // The text it encodes to, counted once it is known.
            VxString text;
            return vxpy::text(value, text) && takeText(text.length()) && setValue(node, text.value());
        }
        if (PyInt_Check(value) || PyLong_Check(value)) {
            const VxString digits = vxpy::decimal(value);
            return takeText(digits.length()) && setValue(node, digits.value());
        }
        const int mapping = keyedMapping(value);
        if (mapping < 0) return false;
        if (mapping > 0) {
            VxPyRef keys(PyObject_CallMethod(value, const_cast<char*>("keys"), nullptr));
            if (!keys) return false;
            // Keys that are not a list give no items.
            if (!PyList_Check(keys.get())) return true;
            return open(OpenContainer::Mapping, value, std::move(keys), node);
        }
        if (value == Py_None) return setValue(node, "");
        PySys_WriteStdout("unrecognized object encountered during conversion.\n");
        return true;
    }

    // Bytes of the compact text, taken from the package bound and the conversion.
    bool takeText(long long bytes) {
        if (!vxpy::takePackageText(_conversion.packageText(), bytes) || !_conversion.bytes(bytes))
            return false;
        _textTaken += bytes;
        return true;
    }

    // The depth is bounded where the container's items become nodes: an empty container
    // adds no level below its own node.
    bool open(OpenContainer::Kind kind, PyObject* value, VxPyRef keys, _vx_package_pack* node) {
        _open.push_back(OpenContainer{kind, VxPyRef::borrow(value), std::move(keys), 0, node});
        return true;
    }

    static bool setValue(_vx_package_pack* node, const char* text) {
        if (vx_package_set_value(node, text)) return true;
        PyErr_NoMemory();
        return false;
    }

    // The next item of a container: 1 with the item (and its name), 0 at the end, -1 with
    // an exception set. Sizes are read anew for each item: code run by a mapping may
    // change the lists being walked.
    static int nextItem(OpenContainer& open, VxPyRef& item, VxString& name, bool& named) {
        PyObject* container = open.container.get();
        switch (open.kind) {
        case OpenContainer::Sequence: item = vxpy::listItem(container, open.next++); return item ? 1 : 0;
        case OpenContainer::Dict:
            for (;;) {
                const VxPyRef key = vxpy::listItem(open.keys.get(), open.next++);
                if (!key) return 0;
                if (!vxpy::dictItem(container, key.get(), item)) return -1;
                // A key gone since the keys were taken has no value to pack.
                if (!item) continue;
                // A key of another kind than a text leaves the child without a name.
                named = PyString_Check(key.get()) || PyUnicode_Check(key.get());
                return !named || vxpy::text(key.get(), name) ? 1 : -1;
            }
        case OpenContainer::Mapping:
            for (;;) {
                const VxPyRef key = vxpy::listItem(open.keys.get(), open.next++);
                if (!key) return 0;
                // Only a text key names an item.
                if (!PyString_Check(key.get()) && !PyUnicode_Check(key.get())) continue;
                if (!vxpy::text(key.get(), name)) return -1;
                // Looked up by the key itself: its name ends at a NUL, the key does not.
                item = VxPyRef(PyObject_GetItem(container, key.get()));
                if (!item) return -1;
                named = true;
                return 1;
            }
        }
        return 0;
    }

    const VxPyCallBudget::Scope _scope;
    vxpy::JobConversion& _conversion;
    // The package bounds as the packer found them.
    const VxPyAllowance _nodesLeft;
    const VxPyAllowance _textLeft;
    long long _textTaken = 0;
    std::vector<OpenContainer> _open;
};

// --- Tree to Python -----------------------------------------------------------------------

// A node with children whose value is being built: a dict when its first child has a
// name, else a list.
struct OpenNode {
    const _vx_package_pack* node;
    VxPyRef value;
    int next = 0;
};

PyObject* leafValue(const _vx_package_pack* node) {
    const int n = vx_package_value_len(node);
    if (n > 0) return PyString_FromStringAndSize(vx_package_get_value(node), n);
    Py_RETURN_NONE;
}

class Unpacker {
public:
    PyObject* run(const _vx_package_pack* root) {
        if (!root) Py_RETURN_NONE;
        if (vx_package_list_len(root) == 0) return leafValue(root);
        if (!open(root)) return nullptr;
        for (;;) {
            OpenNode& top = _open.back();
            if (top.next < vx_package_list_len(top.node)) {
                const _vx_package_pack* child = vx_package_list_get(top.node, top.next++);
                if (++_nodes > vxlimit::PackageNodes) {
                    tooManyNodes();
                    return nullptr;
                }
                if (vx_package_list_len(child) > 0) {
                    if (!open(child)) return nullptr;
                    continue;
                }
                VxPyRef value(leafValue(child));
                if (!value || !enter(top, child, std::move(value))) return nullptr;
                continue;
            }
            OpenNode done = std::move(top);
            _open.pop_back();
            if (_open.empty()) return done.value.release();
            if (!enter(_open.back(), done.node, std::move(done.value))) return nullptr;
        }
    }

private:
    bool open(const _vx_package_pack* node) {
        if (static_cast<int>(_open.size()) >= vxlimit::PackageDepth) {
            nestingTooDeep();
            return false;
        }
        const bool named = vx_package_get_name(vx_package_list_get(node, 0)) != nullptr;
        VxPyRef value(named ? PyDict_New() : PyList_New(vx_package_list_len(node)));
        if (!value) return false;
        _open.push_back(OpenNode{node, std::move(value), 0});
        return true;
    }

    // Enters the value of the parent's child that was read last.
    static bool enter(OpenNode& parent, const _vx_package_pack* child, VxPyRef value) {
        if (PyList_Check(parent.value.get())) {
            PyList_SET_ITEM(parent.value.get(), parent.next - 1, value.release());
            return true;
        }
        // A later child without a name goes under the empty name, as an empty name
        // reads back.
        const char* name = vx_package_get_name(child);
        VxPyRef key(PyString_FromStringAndSize(name ? name : "", name ? vx_package_name_len(child) : 0));
        return key && PyDict_SetItem(parent.value.get(), key.get(), value.get()) == 0;
    }

    std::vector<OpenNode> _open;
    long long _nodes = 0;
};

}  // namespace

void _pack(PyObject* value, _vx_package_pack* node) { vxpy::pack(value, node); }

PyObject* _unpack(const _vx_package_pack* node) {
    assert(vxpy::holdsInterpreter());
    return Unpacker().run(node);
}

namespace vxpy {

bool takePackageNodes(VxPyAllowance& left, long long nodes) { return left.take(nodes, NodeRefusal); }

bool takePackageText(VxPyAllowance& left, long long bytes) { return left.take(bytes, TextRefusal); }

bool pack(PyObject* value, _vx_package_pack* node) {
    assert(holdsInterpreter());
    if (!node) {
        PyErr_SetString(PyExc_SystemError, "no package node to pack into");
        return false;
    }
    return Packer().run(value, node);
}

bool packageText(PyObject* value, VxString& out) {
    assert(holdsInterpreter());
    out.clear();
    _vx_package_pack* root = vx_package_new();
    if (!root) {
        PyErr_NoMemory();
        return false;
    }
    Packer packer;
    bool ok = packer.run(value, root);
    if (ok) {
        const char* text = vx_package_compact(root);
        if (text) {
            out = text;
            // The text's escapes, which the nodes did not count.
            ok = packer.conversion().bytes(std::max(0LL, out.length() - packer.textTaken()));
        } else {
            PyErr_Format(PyExc_RuntimeError, TextRefusal, static_cast<long long>(vxlimit::PackageTextBytes));
            ok = false;
        }
    }
    vx_package_destroy(root);
    return ok;
}

PyObject* packageValue(const char* text) {
    _vx_package_pack* root = vx_package_expand(text);
    PyObject* value = _unpack(root);
    vx_package_destroy(root);
    return value;
}

}  // namespace vxpy
