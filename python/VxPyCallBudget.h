#ifndef VX_PYTHON_VXPYCALLBUDGET_H
#define VX_PYTHON_VXPYCALLBUDGET_H

#include <Python.h>

#include "core/VxLimits.h"
#include "python/VxPyAllowance.h"
#include "python/VxPyConvert.h"
#include "python/VxPyJobConversion.h"

// What one call of the module may still build from the caller's dicts and lists: the
// records (ids, groups, filters, fields, names, configuration sections and options, path
// translations) within vxlimit::CallRecords and the bytes of their texts within
// vxlimit::CallTextBytes. Each item of a list counts as it is walked, whether it makes a
// record or is skipped, so a list that many filters share counts once for every filter
// that holds it, and walking costs no more than building; where the containers tell
// their size without running Python code (exact lists, tuples and dicts, dicts of plain
// str keys) the readers also count it first, before anything is built, and a call past
// the bound is refused having built nothing. The job dicts a call reads are counted apart,
// by the call's one job conversion (jobs()), against bounds of their own.
//
// Each module call opens a budget of its own (VxPyCall::run). A call made from Python code
// that runs inside another one on the same thread (a key's __eq__ while the arguments are
// read) starts with what the outer call has left, so that what the calls hold together
// stays within one call's bounds (its texts and records, and its job conversion alike);
// the outer call keeps its own count, since the inner one frees what it built before it
// returns. The readers join the budget of the call they run in, and open one for
// themselves when they run outside any call.
class VxPyCallBudget {
public:
    // Ids share the records' count; they are refused with the id bound's own words.
    bool ids(long long n) { return _records.take(n, IdRefusal); }
    bool fitsIds(long long n) const { return _records.fits(n, IdRefusal); }
    bool records(long long n) { return _records.take(n, RecordRefusal); }
    bool fitsRecords(long long n) const { return _records.fits(n, RecordRefusal); }
    bool text(long long bytes) {
        return _bytes.take(bytes, "arguments carry more than %lld bytes of texts in one call");
    }
    // One record and its text.
    bool record(long long bytes) { return records(1) && text(bytes); }
    // The records and text bytes the call may still build.
    long long recordsLeft() const { return _records.left(); }
    long long textLeft() const { return _bytes.left(); }
    // The call's job conversion: every job dict the call reads, and its nested calls' ones.
    vxpy::JobConversion& jobs() { return _jobs; }

    class Scope;

private:
    static constexpr const char* IdRefusal = "id texts name more than %lld ids in one call";
    static constexpr const char* RecordRefusal =
        "arguments build more than %lld records (ids, filters, fields, groups and names) in one call";

    VxPyAllowance _records{vxlimit::CallRecords};
    VxPyAllowance _bytes{vxlimit::CallTextBytes};
    vxpy::JobConversion _jobs;
};

// The budget of the call running on this thread for the scope's life: for a module call a
// new one, holding what the budget open on the thread has left (a full one when none is
// open); else the one open on the thread (a full one when none is).
class VxPyCallBudget::Scope {
public:
    explicit Scope(bool call = false);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    VxPyCallBudget& budget() const { return *_budget; }

private:
    VxPyCallBudget* _outer;
    VxPyCallBudget* _budget;
    VxPyCallBudget _own;
};

namespace vxpy {

// Calls each(text) with the loose text (vxpy::looseText) of every item of the tuple args
// from position from on, in order, counting its bytes in the call's text budget: the
// bytes of all str items before any is copied (a tuple's items and their sizes are read
// without running Python code), a unicode's encoded text and a number's decimal text as
// they are made. False with the budget's RuntimeError past it, with what reading an item
// raised (a unicode that does not encode), or when each answers false (with an exception
// set).
template <class Each>
bool eachLooseText(PyObject* args, Py_ssize_t from, Each each) {
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    const Py_ssize_t n = PyTuple_GET_SIZE(args);
    long long strBytes = 0;
    for (Py_ssize_t at = from; at < n; ++at)
        if (PyString_Check(PyTuple_GET_ITEM(args, at)))
            strBytes += PyString_GET_SIZE(PyTuple_GET_ITEM(args, at));
    if (!budget.text(strBytes)) return false;
    VxString text;
    for (Py_ssize_t at = from; at < n; ++at) {
        PyObject* item = PyTuple_GET_ITEM(args, at);
        if (!looseText(item, text) || (!PyString_Check(item) && !budget.text(text.length())) || !each(text))
            return false;
    }
    return true;
}

// The records the readers will surely count for a value, told without running Python
// code (0 where only the value's own code could tell; counting may stop once past the
// call bound):
// names or records: a str or unicode is one, an exact list or tuple its items;
long long plainItems(PyObject* value);
// filters: each item of an exact list or tuple, and the items of the plain "fields" list
// of each filter dict with plain keys;
long long plainFilters(PyObject* value);
// a filter dict of the argument forms: one filter for each key, and one field for each
// item of a list or tuple value, else one.
long long plainFilterDict(PyObject* value);
// a query dict: its plain "fields" and its plain "filters" as above;
long long plainQuery(PyObject* dict);
// a command dict: its plain "groups" and "filters" (its ids are told apart: plainIdCount);
long long plainCommand(PyObject* dict);
// an administration order dict: its plain "filters", "userlist" and "workers", and the
// options of its plain "config".
long long plainAdminOrder(PyObject* dict);

}  // namespace vxpy

#endif
