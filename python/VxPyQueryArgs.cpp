/*
 * Turns the positional arguments of a query call, or a lone filter dict, into field and filter
 * lists. Query building first offers the first argument to the query dict parser and reads the
 * arguments by position only if that declines. Both entry points convert through the same two
 * helpers, which charge the call's budget as they go, and each failure travels up as false or null
 * with the exception set.
 */
#include "python/VxPyQueryArgs.h"

#include <memory>

#include "farm/VxQuery.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyJobDict.h"

namespace {

// Appends a field of the value's text (sign from its first character) to fields, counted
// in the call's budget.
bool addField(PyObject* value, VxFieldList& fields, VxPyCallBudget& budget) {
    VxString text;
    if (!vxpy::looseText(value, text) || !budget.text(text.length())) return false;
    if (!fields.pushOwned(new VxField(text))) return PyErr_NoMemory(), false;
    return true;
}

bool isFieldList(PyObject* value) { return PyTuple_Check(value) || PyList_Check(value); }

// Each item walked counts as a record, None included.
bool addFilter(PyObject* key, PyObject* value, VxFilterList& filters, VxPyCallBudget& budget) {
    VxString name;
    if (!vxpy::looseText(key, name) || !budget.record(name.length())) return false;
    std::unique_ptr<VxFilter> filter(new VxFilter(name));
    if (isFieldList(value)) {
        // The list's own items, by index.
        for (Py_ssize_t i = 0;; ++i) {
            // The end is found by asking for the next index, so no length taken beforehand can go
            // stale while items are converted.
            const VxPyRef item = vxpy::listItem(value, i);
            if (!item) break;
            if (!budget.records(1)) return false;
            if (item.get() != Py_None && !addField(item.get(), filter->fields(), budget)) return false;
        }
    } else if (!budget.records(1) || !addField(value, filter->fields(), budget)) {
        return false;
    }
    // Pushed only once its fields are complete: a failure above frees the partial filter, and the
    // list never holds it.
    if (!filters.pushOwned(filter.release())) return PyErr_NoMemory(), false;
    return true;
}

}  // namespace

namespace vxpy {

VxQuery* queryFromArgs(PyObject* args) {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    PyObject* first = count > 0 ? PyTuple_GET_ITEM(args, 0) : nullptr;
    if (VxQuery* whole = _vx_py_parse_query(first)) return whole;
    // Null alone means the argument is no query dict; only a pending exception ends the call here.
    if (PyErr_Occurred()) return nullptr;
    std::unique_ptr<VxQuery> query(new VxQuery());
    Py_ssize_t position = 0;
    if (first != nullptr && isFieldList(first)) {
        const VxPyCallBudget::Scope scope;
        VxPyCallBudget& budget = scope.budget();
        if (!budget.fitsRecords(plainItems(first))) return nullptr;
        for (Py_ssize_t i = 0;; ++i) {
            const VxPyRef item = vxpy::listItem(first, i);
            if (!item) break;
            if (!budget.records(1) || !addField(item.get(), query->fields(), budget)) return nullptr;
        }
        // For (["id"], {"user": ["a", None]}) the filters are read from index 1, giving one field
        // and a filter "user" with one field; for ({"user": "a"},) the index stays 0.
        position = 1;
    }
    PyObject* filters = position < count ? PyTuple_GET_ITEM(args, position) : nullptr;
    if (filters != nullptr && PyDict_Check(filters) && !appendFilters(filters, query->filters()))
        return nullptr;
    return query.release();
}

bool appendFilters(PyObject* dict, VxFilterList& filters) {
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    // Checked before the walk, so a dict refused here appends nothing, while a later failure
    // leaves the filters already appended.
    return budget.fitsRecords(plainFilterDict(dict)) &&
           vxpy::eachItem(
               dict, [&](PyObject* key, PyObject* value) { return addFilter(key, value, filters, budget); });
}

}  // namespace vxpy
