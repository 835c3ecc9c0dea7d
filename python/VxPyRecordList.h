#ifndef VX_PYTHON_VXPYRECORDLIST_H
#define VX_PYTHON_VXPYRECORDLIST_H

#include <Python.h>

#include "core/VxBaseList.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyChecks.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyRef.h"

// Lists of records between a record list and a Python sequence of dicts.
namespace vxpy {

// Appends the record convert(item) gives for each item of sequence, in order: each item
// is fetched, converted and released; an item that gives null without an exception (no
// dict) is skipped. False with an exception set when fetching or converting raised,
// the list then holding what came before.
template <class T, class Convert>
bool readRecords(PyObject* sequence, VxBaseList<T>& list, Convert convert) {
    // The sequence's own code (__len__, __getitem__) or a converter's may drop the last
    // other reference to it.
    const VxPyRef held = VxPyRef::borrow(sequence);
    const Py_ssize_t n = PySequence_Size(sequence);
    if (n < 0) return false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        VxPyRef item(PySequence_GetItem(sequence, i));
        if (!item) return false;
        T* record = convert(item.get());
        if (record == nullptr) {
            if (PyErr_Occurred()) return false;
            continue;
        }
        if (!list.pushOwned(record)) {
            PyErr_NoMemory();
            return false;
        }
    }
    return true;
}

// readRecords counting each item walked, whether it makes a record or is skipped, as one
// record of the call's budget (VxPyCallBudget): false with its RuntimeError past it.
template <class T, class Convert>
bool readCountedRecords(PyObject* sequence, VxBaseList<T>& list, Convert convert) {
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    return readRecords(sequence, list,
                       [&](PyObject* item) -> T* { return budget.records(1) ? convert(item) : nullptr; });
}

// A new list of toDict(record) for each record of list that is not null, in order; null
// with an exception set on failure.
template <class T, class ToDict>
PyObject* recordList(const VxBaseList<T>& list, ToDict toDict) {
    VxPyRef out(PyList_New(0));
    if (!out) return nullptr;
    for (int i = 0; i < list.length(); ++i) {
        T* record = list.get(i);
        if (record == nullptr) continue;
        VxPyRef dict(toDict(*record));
        if (!dict || PyList_Append(out.get(), dict.get()) != 0) return nullptr;
    }
    return out.release();
}

// Calls each(text) for every name a value holds: a str or unicode is one name, any other
// sequence (isSequence) gives the loose text of each of its items, anything else none.
// each answers false, with an exception set, to end the walk there (a sequence's length
// is only where the walk would stop, never a promise of how many names come). False with
// the exception when the value cannot be read, its sequence check raised, or each ended
// the walk.
template <class Each>
bool eachName(PyObject* value, Each each) {
    const VxPyRef held = VxPyRef::borrow(value);  // as readRecords
    VxString text;
    if (PyString_Check(value) || PyUnicode_Check(value)) return vxpy::text(value, text) && each(text);
    const int sequence = isSequence(value);
    if (sequence <= 0) return sequence == 0;
    const Py_ssize_t n = PySequence_Size(value);
    if (n < 0) return false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        VxPyRef element(PySequence_GetItem(value, i));
        if (!element || !vxpy::looseText(element.get(), text) || !each(text)) return false;
    }
    return true;
}

}  // namespace vxpy

#endif
