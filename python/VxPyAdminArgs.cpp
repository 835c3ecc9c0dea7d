#include "python/VxPyAdminArgs.h"

#include "python/VxPyConvert.h"
#include "python/VxPyQueryArgs.h"

namespace {

Py_ssize_t count(VxPyCall& call) { return PyTuple_GET_SIZE(call.args()); }

// The first n items as a str's character data, into out[0..n-1].
bool textItems(VxPyCall& call, VxString* out, Py_ssize_t n) {
    for (Py_ssize_t at = 0; at < n; ++at)
        if (!call.textAt(at, out[at])) return false;
    return true;
}

// Exactly `items` items, the first `texts` of them str, into out.
vxpy::ItemsRead counted(VxPyCall& call, Py_ssize_t items, Py_ssize_t texts, VxString* out) {
    if (count(call) != items) return vxpy::ItemsRead::Count;
    return textItems(call, out, texts) ? vxpy::ItemsRead::Read : vxpy::ItemsRead::Failed;
}

}  // namespace

namespace vxpy {

ItemsRead passwordItems(VxPyCall& call, VxString& user, VxString& password, VxString& domain) {
    const Py_ssize_t n = count(call);
    if (n < 1 || n > 3) return ItemsRead::Count;
    VxString* order[3] = {&user, &password, &domain};
    VxString** first = n == 1 ? order + 1 : order;
    for (Py_ssize_t at = 0; at < n; ++at)
        if (!call.textAt(at, *first[at])) return ItemsRead::Failed;
    // The buffer read into is the one wiped when the string lets it go.
    password.secure(1);
    return ItemsRead::Read;
}

ItemsRead setPreferenceItems(VxPyCall& call, VxPreference& p) {
    VxString t[6];
    const ItemsRead read = counted(call, 7, 6, t);
    if (read != ItemsRead::Read) return read;
    p.type(t[0]);
    p.entity_path(t[1]);
    p.entity_value(t[2]);
    p.tier(t[3]);
    p.preset(t[4]);
    p.user(t[5]);
    // Only True itself mandates: 1 or another true value does not.
    p.mandate(PyTuple_GET_ITEM(call.args(), 6) == Py_True ? 1 : 0);
    return read;
}

ItemsRead deletePreferenceItems(VxPyCall& call, VxPreference& p) {
    VxString t[5];
    const ItemsRead read = counted(call, 5, 5, t);
    if (read != ItemsRead::Read) return read;
    p.type(t[0]);
    p.entity_path(t[1]);
    p.tier(t[2]);
    p.preset(t[3]);
    p.user(t[4]);
    return read;
}

ItemsRead getPreferenceItems(VxPyCall& call, VxPreference& p) {
    VxString t[2];
    const ItemsRead read = counted(call, 2, 2, t);
    if (read != ItemsRead::Read) return read;
    p.type(t[0]);
    p.entity_path(t[1]);
    return read;
}

bool workerLockOrder(VxPyCall& call, VxOrder& order) {
    Py_ssize_t at = 0;
    PyObject* first = count(call) > 0 ? PyTuple_GET_ITEM(call.args(), 0) : nullptr;
    if (first != nullptr && PyDict_Check(first)) {
        if (!appendFilters(first, order.filters())) return false;
        at = 1;
    }
    if (at >= count(call)) {
        PyErr_Format(PyExc_TypeError, "workerlock() needs a lock text at pos[%zd]", at);
        return false;
    }
    VxString lock;
    if (!looseText(PyTuple_GET_ITEM(call.args(), at), lock)) return false;
    order.lock(lock);
    return true;
}

bool joinedTexts(PyObject* args, Py_ssize_t from, VxString& out) {
    out.clear();
    VxString text;
    for (Py_ssize_t at = from; at < PyTuple_GET_SIZE(args); ++at) {
        if (!looseText(PyTuple_GET_ITEM(args, at), text)) return false;
        const int before = out.length();
        if (at > from) out.append(',');
        out += text;
        if (out.length() != before + (at > from ? 1 : 0) + text.length()) {
            PyErr_SetString(PyExc_OverflowError, "range text longer than a string holds");
            return false;
        }
    }
    return true;
}

}  // namespace vxpy
