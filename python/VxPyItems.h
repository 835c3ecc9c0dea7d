#ifndef VX_PYTHON_VXPYITEMS_H
#define VX_PYTHON_VXPYITEMS_H

#include <Python.h>

#include <cstring>
#include <utility>

#include "python/VxPyChecks.h"
#include "python/VxPyConvert.h"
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

// Reads the value under key in dict as dict[key] does (without __missing__ or a
// subclass's __getitem__), held in value, null when dict holds no such key. False with the
// exception when hashing the key, or comparing it with a stored key of the same hash,
// raised: that comparison is the caller's code (a key's __eq__), and Ctrl-C's handler may
// run inside it, so an error there ends the read like any other. The dict's own lookup
// reports it, where the interpreter's public readers take it for an absent key. A dict of
// plain str keys runs no code here and costs what those readers cost. Anything but a dict
// holds no value.
[[nodiscard]] inline bool dictItem(PyObject* dict, PyObject* key, VxPyRef& value) {
    value = VxPyRef();
    if (!PyDict_Check(dict)) return true;
    long hash = PyString_CheckExact(key) ? reinterpret_cast<PyStringObject*>(key)->ob_shash : -1;
    if (hash == -1 && (hash = PyObject_Hash(key)) == -1) return false;
    PyDictObject* table = reinterpret_cast<PyDictObject*>(dict);
    const PyDictEntry* entry = table->ma_lookup(table, key, hash);
    if (entry == nullptr) return false;
    value = VxPyRef::borrow(entry->me_value);
    return true;
}
[[nodiscard]] inline bool dictItem(PyObject* dict, const char* key, VxPyRef& value) {
    value = VxPyRef();
    const VxPyRef name(PyString_FromString(key));
    return name && dictItem(dict, name.get(), value);
}

// set(number) with the number (vxpy::integer) under key in dict, when dict holds the key;
// false with the exception of the lookup, or of reading the number (a unicode that does
// not encode), set then not called.
template <class Set>
[[nodiscard]] bool numberAt(PyObject* dict, const char* key, Set set) {
    VxPyRef value;
    int number = 0;
    if (!dictItem(dict, key, value) || (value && !vxpy::integer(value.get(), number))) return false;
    if (value) set(number);
    return true;
}

// The value under key in dict when it passes the sequence check (isSequence), else null;
// false with the exception as dictItem, or with what the check raised.
[[nodiscard]] inline bool sequenceAt(PyObject* dict, const char* key, VxPyRef& value) {
    if (!dictItem(dict, key, value)) return false;
    if (!value) return true;
    const int sequence = isSequence(value.get());
    if (sequence < 0) return false;
    if (sequence == 0) value = VxPyRef();
    return true;
}

// A plain dict whose keys are all plain str: looking a key up in it runs no Python code.
// The interpreter keeps such a dict on the string-only lookup every new dict starts with,
// and leaves it for good at the first key of another kind, so comparing the two lookups
// tells at once what walking the keys would tell at the cost of their number, paid again
// for every job or record that shares the dict.
inline bool plainKeys(PyObject* dict) {
    if (!PyDict_CheckExact(dict)) return false;
    static const auto stringLookup = [] {
        const VxPyRef fresh(PyDict_New());
        return fresh ? reinterpret_cast<PyDictObject*>(fresh.get())->ma_lookup : nullptr;
    }();
    return stringLookup != nullptr && reinterpret_cast<PyDictObject*>(dict)->ma_lookup == stringLookup;
}

// The bytes of the text kind's text of a str (up to its first NUL byte), told without
// running Python code; 0 for any other value.
inline long long strTextBytes(PyObject* value) {
    if (value == nullptr || !PyString_Check(value)) return 0;
    return static_cast<long long>(
        strnlen(PyString_AS_STRING(value), static_cast<size_t>(PyString_GET_SIZE(value))));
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
