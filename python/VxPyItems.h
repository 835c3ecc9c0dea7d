#ifndef VX_PYTHON_VXPYITEMS_H
#define VX_PYTHON_VXPYITEMS_H

#include <Python.h>

#include <utility>

#include "python/VxPyRef.h"

// Items of the caller's containers, each read into a reference of the module's own.
//
// Python code runs inside many calls that look like plain reads: a dict lookup calls
// __eq__ of a stored key whose hash matches, a codec may encode a unicode, a subclass's
// __len__ or __getitem__ runs on a sequence read, and any new object may start the cycle
// collector and its finalisers. That code may drop what a container held. So an item is
// held from the moment it is read until its last use, and a dict walk visits a snapshot
// of the pairs, which the code it runs can neither free nor make endless. (The items of a
// method's argument tuple need no hold: the tuple holds them for the call and cannot
// change.)
namespace vxpy {

// The value under key in dict (a new reference), or null when it holds none; never
// leaves an exception (a key comparison that raised reads as absent).
inline VxPyRef dictItem(PyObject* dict, PyObject* key) { return VxPyRef::borrow(PyDict_GetItem(dict, key)); }
inline VxPyRef dictItem(PyObject* dict, const char* key) {
    return VxPyRef::borrow(PyDict_GetItemString(dict, key));
}

// The value under key in dict when it passes the sequence check, else null.
inline VxPyRef sequenceAt(PyObject* dict, const char* key) {
    VxPyRef value = dictItem(dict, key);
    return value && PySequence_Check(value.get()) ? std::move(value) : VxPyRef();
}

// Item i of a list or tuple (a subclass included, its own storage read, no code run), or
// null past its end. The size is read anew for each item: code run between two reads
// may shrink a list.
inline VxPyRef listItem(PyObject* sequence, Py_ssize_t i) {
    if (PyList_Check(sequence))
        return i >= 0 && i < PyList_GET_SIZE(sequence) ? VxPyRef::borrow(PyList_GET_ITEM(sequence, i))
                                                       : VxPyRef();
    if (PyTuple_Check(sequence))
        return i >= 0 && i < PyTuple_GET_SIZE(sequence) ? VxPyRef::borrow(PyTuple_GET_ITEM(sequence, i))
                                                        : VxPyRef();
    return VxPyRef();
}

// Calls visit(key, value) for each pair dict holds when the walk begins, in the dict's
// order, until visit returns false. The pairs are taken first and held by the walk, so
// what visit's Python code does to the dict is not seen and frees nothing visit gets.
// False when visit returned false, or with an exception when the pairs could not be taken.
template <class Visit>
bool eachItem(PyObject* dict, Visit visit) {
    VxPyRef items(PyDict_Items(dict));
    if (!items) return false;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
        const VxPyRef pair = VxPyRef::borrow(PyList_GET_ITEM(items.get(), i));
        if (!visit(PyTuple_GET_ITEM(pair.get(), 0), PyTuple_GET_ITEM(pair.get(), 1))) return false;
    }
    return true;
}

}  // namespace vxpy

#endif
