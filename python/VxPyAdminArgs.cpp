/*
 * Turns the positional arguments of Python administration calls into strings, preferences and
 * orders. The counted forms check the number of items before reading one, then stop at the first
 * that fails, with the earlier ones already stored in the caller's objects. The preference forms
 * share one helper driven by a list of setters, so the order of that list is the order of the
 * arguments. The lock and range forms accept loose text instead and report failure as false with
 * an exception set.
 */
#include "python/VxPyAdminArgs.h"

#include <algorithm>
#include <initializer_list>

#include "python/VxPyCallBudget.h"
#include "python/VxPyConvert.h"
#include "python/VxPyQueryArgs.h"

namespace {

Py_ssize_t count(VxPyCall& call) { return PyTuple_GET_SIZE(call.args()); }

using PreferenceText = void (VxPreference::*)(const VxString&);

// Exactly `items` items, one str for each setter, given to it in order.
vxpy::ItemsRead preferenceItems(VxPyCall& call, Py_ssize_t items,
                                std::initializer_list<PreferenceText> setters, VxPreference& p) {
    if (count(call) != items) return vxpy::ItemsRead::Count;
    VxString text;
    Py_ssize_t at = 0;
    for (PreferenceText set : setters) {
        if (!call.textAt(at++, text)) return vxpy::ItemsRead::Failed;
        (p.*set)(text);
    }
    return vxpy::ItemsRead::Read;
}

}  // namespace

namespace vxpy {

ItemsRead passwordItems(VxPyCall& call, VxString& user, VxString& password, VxString& domain) {
    const Py_ssize_t n = count(call);
    if (n < 1 || n > 3) return ItemsRead::Count;
    // Secure before the password is read into it, so that its buffer is wiped however the
    // call ends: also when a later item is refused and the caller gives up.
    password.secure(1);
    VxString* order[3] = {&user, &password, &domain};
    // A single item starts at the second slot: ("pw") fills the password, while ("ann", "pw")
    // fills user and password. Slots without an item keep what the caller passed in.
    VxString** first = n == 1 ? order + 1 : order;
    for (Py_ssize_t at = 0; at < n; ++at)
        if (!call.textAt(at, *first[at])) return ItemsRead::Failed;
    return ItemsRead::Read;
}

ItemsRead setPreferenceItems(VxPyCall& call, VxPreference& p) {
    // Seven items are demanded but six setters given, so the helper leaves item 6 unread; its
    // count check is what makes reading that item below valid.
    const ItemsRead read =
        preferenceItems(call, 7,
                        {&VxPreference::type, &VxPreference::entity_path, &VxPreference::entity_value,
                         &VxPreference::tier, &VxPreference::preset, &VxPreference::user},
                        p);
    // Only True itself mandates: 1 or another true value does not.
    if (read == ItemsRead::Read) p.mandate(PyTuple_GET_ITEM(call.args(), 6) == Py_True ? 1 : 0);
    return read;
}

ItemsRead deletePreferenceItems(VxPyCall& call, VxPreference& p) {
    return preferenceItems(call, 5,
                           {&VxPreference::type, &VxPreference::entity_path, &VxPreference::tier,
                            &VxPreference::preset, &VxPreference::user},
                           p);
}

ItemsRead getPreferenceItems(VxPyCall& call, VxPreference& p) {
    return preferenceItems(call, 2, {&VxPreference::type, &VxPreference::entity_path}, p);
}

bool workerLockOrder(VxPyCall& call, VxOrder& order) {
    Py_ssize_t at = 0;
    PyObject* first = count(call) > 0 ? PyTuple_GET_ITEM(call.args(), 0) : nullptr;
    if (first != nullptr && PyDict_Check(first)) {
        // The filters enter the order before the lock text is read, so a false return can leave
        // the order partly filled.
        if (!appendFilters(first, order.filters())) return false;
        at = 1;
    }
    // An empty call reports pos[0], a call with just a filter dict pos[1].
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
    // The commas count with the texts against the call's text bound.
    const VxPyCallBudget::Scope scope;
    // Three texts from position 0 need 3 - 0 - 1 = 2 commas; with from at the end the result would
    // be -1, which max lifts to 0.
    if (!scope.budget().text(std::max<Py_ssize_t>(PyTuple_GET_SIZE(args) - from - 1, 0))) return false;
    // A flag rather than a test of out's length, so that an empty first text is still followed by
    // its comma.
    bool first = true;
    return eachLooseText(args, from, [&](const VxString& text) {
        const int before = out.length();
        if (!first) out.append(',');
        out += text;
        // A text that did not fit shows in the length alone: "1-5" followed by "8" must give 3 + 1
        // + 1 = 5. Any other length fails the call, so a shortened range is not passed on.
        if (out.length() != before + (first ? 0 : 1) + text.length()) {
            PyErr_SetString(PyExc_OverflowError, "range text longer than a string holds");
            return false;
        }
        first = false;
        return true;
    });
}

}  // namespace vxpy
