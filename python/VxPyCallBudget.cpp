/*
 * Keeps a per-thread pointer to the open call budget and counts, before anything is built, the
 * records a caller's containers will need. Scopes nest like a stack, each restoring the pointer it
 * found. The counters read only sizes and items that exact containers give up without running
 * Python code, so a result can be lower than what the readers later take.
 */
#include "python/VxPyCallBudget.h"

#include "python/VxPyItems.h"
#include "python/VxPyRef.h"

namespace {

thread_local VxPyCallBudget* t_budget = nullptr;

bool plainSequence(PyObject* value) {
    return value != nullptr && (PyList_CheckExact(value) || PyTuple_CheckExact(value));
}

// The value under key of a dict whose lookups run no Python code; null for any other.
PyObject* plainItem(PyObject* dict, const char* key) {
    return dict != nullptr && vxpy::plainKeys(dict) ? PyDict_GetItemString(dict, key) : nullptr;
}

}  // namespace

VxPyCallBudget::Scope::Scope(bool call) : _outer(t_budget), _budget(t_budget) {
    // A reader inside a call shares that call's budget, so _own stays unused and the destructor's
    // restore changes nothing.
    if (_budget != nullptr && !call) return;
    // The copy starts from what the outer call has left; later takes reduce only the copy.
    if (_outer != nullptr) _own = *_outer;
    _budget = t_budget = &_own;
}

VxPyCallBudget::Scope::~Scope() { t_budget = _outer; }

namespace vxpy {

long long plainItems(PyObject* value) {
    if (value == nullptr) return 0;
    // A text is itself a sequence, so it must be caught here to count as one record and not by its
    // characters.
    if (PyString_Check(value) || PyUnicode_Check(value)) return 1;
    return plainSequence(value) ? PySequence_Fast_GET_SIZE(value) : 0;
}

long long plainFilters(PyObject* value) {
    if (!plainSequence(value)) return 0;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(value);
    long long counted = n;
    // Stopping past the bound is enough for a refusal; two filters with 3 and 4 fields give 2 + 3
    // + 4 = 9.
    for (Py_ssize_t i = 0; i < n && counted <= vxlimit::CallRecords; ++i) {
        PyObject* fields = plainItem(PySequence_Fast_ITEMS(value)[i], "fields");
        if (plainSequence(fields)) counted += PySequence_Fast_GET_SIZE(fields);
    }
    return counted;
}

// For example, {"a": ["x", "y"], "b": 5} counts (1 + 2) + (1 + 1) = 5, while a list subclass as
// value adds only its key's 1.
long long plainFilterDict(PyObject* value) {
    if (value == nullptr || !PyDict_CheckExact(value)) return 0;
    long long counted = 0;
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *item = nullptr;
    // Walking an exact dict's pairs compares nothing and runs no code.
    while (counted <= vxlimit::CallRecords && PyDict_Next(value, &position, &key, &item))
        counted += 1 + (plainSequence(item)                         ? PySequence_Fast_GET_SIZE(item)
                        : PyList_Check(item) || PyTuple_Check(item) ? 0
                                                                    : 1);
    return counted;
}

long long plainQuery(PyObject* dict) {
    return plainItems(plainItem(dict, "fields")) + plainFilters(plainItem(dict, "filters"));
}

long long plainCommand(PyObject* dict) {
    return plainItems(plainItem(dict, "groups")) + plainFilters(plainItem(dict, "filters"));
}

long long plainAdminOrder(PyObject* dict) {
    long long counted = plainItems(plainItem(dict, "userlist")) + plainItems(plainItem(dict, "workers")) +
                        plainFilters(plainItem(dict, "filters"));
    PyObject* configs = plainItem(dict, "config");
    // A dict subclass is left out, and the count so far stands.
    if (configs == nullptr || !PyDict_CheckExact(configs)) return counted;
    Py_ssize_t position = 0;
    PyObject *name = nullptr, *section = nullptr;
    // Each section counts one plus its options, so a section with two options adds 3.
    while (counted <= vxlimit::CallRecords && PyDict_Next(configs, &position, &name, &section))
        counted += 1 + (PyDict_CheckExact(section) ? PyDict_Size(section) : 0);
    return counted;
}

}  // namespace vxpy
