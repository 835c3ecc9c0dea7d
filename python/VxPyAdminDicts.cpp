/*
 * Converts between Python dicts and the library's administration records: orders are read from
 * dicts, while results, database rows, users and resources become new dicts or lists. An admin
 * order is filled in stages, first the keys it shares with a plain order, then its loose text
 * keys, then the name lists and configurations, which draw on the budget of the call's scope.
 * Objects under construction stay in a VxPyRef or unique_ptr until the final release(), so an
 * early return frees them.
 */
#include "python/VxPyAdminDicts.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/VxLimits.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyChecks.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyRecordList.h"
#include "python/VxPyRef.h"
#include "python/VxPyResultDicts.h"

namespace {

// The names of a value appended to list, each counted in the call's budget; false with
// the exception as eachName.
bool readNames(PyObject* value, VxStringList& list, VxPyCallBudget& budget) {
    return vxpy::eachName(value, [&](const VxString& name) {
        if (!budget.record(name.length())) return false;
        if (list.pushOwned(new VxString(name))) return true;
        // Gives the false return below its exception when the list refuses the string.
        PyErr_NoMemory();
        return false;
    });
}

// The configuration sections of a "config" dict stored by name; values that are no
// configuration dict are skipped. Each section is counted in the call's budget, and its
// options as they are read.
bool readConfigs(PyObject* dict, VxConfigHash& configs, VxPyCallBudget& budget) {
    VxString name;
    return vxpy::eachItem(dict, [&](PyObject* key, PyObject* value) {
        if (!vxpy::looseText(key, name) || !budget.record(name.length())) return false;
        std::unique_ptr<VxConfig> section(_vx_py_dict_config(value));
        // Null has two meanings: with an exception pending the walk ends, without one the value is
        // passed over and the next key follows.
        if (!section) return !PyErr_Occurred();
        if (!configs.set(section.get(), name)) {
            PyErr_NoMemory();
            return false;
        }
        // Ownership is let go only after set() has accepted the pointer. Released earlier, a
        // refused section would leak; kept longer, an accepted one would be freed twice.
        section.release();
        return true;
    });
}

// A loose text key into the order through set; false with the exception.
template <class Record>
bool looseKey(PyObject* dict, const char* key, Record& record, void (Record::*set)(const VxString&)) {
    VxPyRef value;
    if (!vxpy::dictItem(dict, key, value)) return false;
    // A missing key is no failure: the record's field stays as it was.
    if (!value) return true;
    VxString text;
    if (!vxpy::looseText(value.get(), text)) return false;
    (record.*set)(text);
    return true;
}

// value stored under the text of key; false with an exception set.
bool setText(PyObject* dict, const VxString& key, PyObject* value) {
    VxPyRef name(PyString_FromString(key.value()));
    // A null value is accepted as a failure, so callers can pass the result of a creation call
    // unchecked and its exception stands. PyDict_SetItem takes its own references, so the caller's
    // holder and name may drop theirs afterwards.
    return value != nullptr && name && PyDict_SetItem(dict, name.get(), value) == 0;
}

bool isIntegerType(int code) { return code == 1 || code == 2 || code == 3 || code == 8 || code == 9; }

// A code in neither this set nor the integer one, such as 5 or 250, has its field reported on
// stderr and left out of the row's dict.
bool isTextType(int code) {
    return (code >= 10 && code <= 13) || code == 247 || code == 248 || (code >= 252 && code <= 254);
}

}  // namespace

// Returns 0 both for an argument that is no dict, where no exception is set here, and for a key
// that cannot be read. The order keeps whatever was stored before the failure.
int __vx_py_dict_order(PyObject* object, VxOrder* order) {
    if (object == nullptr || order == nullptr || !PyDict_Check(object)) return 0;
    VxPyRef lock, filters;
    if (!vxpy::dictItem(object, "lock", lock)) return 0;
    if (lock) {
        VxString text;
        if (!vxpy::text(lock.get(), text)) return 0;
        order->lock(text);
    }
    if (!vxpy::numberAt(object, "action", [&](int action) { order->action(action); })) return 0;
    if (!vxpy::sequenceAt(object, "filters", filters)) return 0;
    if (filters && !vxpy::readCountedRecords(filters.get(), order->filters(), _vx_py_dict_filter)) return 0;
    return 1;
}

VxOrder* _vx_py_dict_order(PyObject* object) {
    std::unique_ptr<VxOrder> order(new VxOrder());
    // The caller owns the returned order; on failure the unique_ptr frees it, however far it was
    // filled.
    return __vx_py_dict_order(object, order.get()) ? order.release() : nullptr;
}

VxAdminOrder* _vx_py_dict_admin_order(PyObject* object) {
    // Refused before anything is built when the plain lists already pass the call's budget.
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    if (!budget.fitsRecords(vxpy::plainAdminOrder(object))) return nullptr;
    std::unique_ptr<VxAdminOrder> order(new VxAdminOrder());
    // An admin order is also a VxOrder, so lock, action and filters go through the plain order's
    // reader.
    if (!__vx_py_dict_order(object, order.get())) return nullptr;
    if (!looseKey(object, "username", *order, &VxAdminOrder::username) ||
        !looseKey(object, "userdomain", *order, &VxAdminOrder::userdomain) ||
        !looseKey(object, "password", *order, &VxAdminOrder::password) ||
        !looseKey(object, "group", *order, &VxAdminOrder::group) ||
        !looseKey(object, "method", *order, &VxAdminOrder::method))
        return nullptr;
    VxPyRef users, workers, configs;
    if (!vxpy::dictItem(object, "userlist", users)) return nullptr;
    if (users && !readNames(users.get(), order->userlist(), budget)) return nullptr;
    if (!vxpy::dictItem(object, "workers", workers)) return nullptr;
    if (workers && !readNames(workers.get(), order->workers(), budget)) return nullptr;
    if (!vxpy::dictItem(object, "config", configs)) return nullptr;
    // A config value that is no dict is passed over and the order is still returned.
    if (configs && PyDict_Check(configs.get()) && !readConfigs(configs.get(), order->config(), budget))
        return nullptr;
    return order.release();
}

PyObject* _vx_py_adminresult_dict(const VxAdminResult* result) {
    VxPyRef dict(_vx_py_result_dict(result));
    // Without users no "userlist" key is added here, rather than an empty list. A failed result
    // dict leaves here too, as null.
    if (!dict || result == nullptr || result->userlist().length() == 0) return dict.release();
    VxPyRef users(vxpy::textList(result->userlist()));
    if (!users || PyDict_SetItemString(dict.get(), "userlist", users.get()) != 0) return nullptr;
    return dict.release();
}

PyObject* _vx_py_dbrow_dict(const VxDbRow* row) {
    VxPyRef dict(PyDict_New());
    if (!dict || row == nullptr) return dict.release();
    for (int i = 0; i < row->length(); ++i) {
        const VxDbField* field = row->get(i);
        if (field == nullptr) continue;
        const int code = field->datatype();
        VxPyRef value;
        if (isIntegerType(code)) {
            value = VxPyRef(vxpy::rowInteger(field->data()));
        } else if (isTextType(code)) {
            value = VxPyRef(PyString_FromString(field->data().value()));
        } else {
            std::fprintf(stderr, "ERROR: unhandled mysql field type[%d]\n", code);
            continue;
        }
        // Two fields of the same name share one key, so the later value replaces the earlier.
        if (!value || PyDict_SetItemString(dict.get(), field->name().value(), value.get()) != 0)
            return nullptr;
    }
    return dict.release();
}

namespace vxpy {

PyObject* rowInteger(const VxString& text) {
    const char* digits = text.value();
    // strnlen looks at most one character past the bound, so an overlong text is recognised
    // without scanning it all; it becomes None.
    if (strnlen(digits, vxlimit::PyRowIntegerChars + 1) <= static_cast<size_t>(vxlimit::PyRowIntegerChars)) {
        // Base 0 lets the prefix choose the radix: "12" gives 12, "0x1f" gives 31. With no end
        // pointer the whole text must be a number, so "12abc" and an empty text raise ValueError.
        // A value too large for a C long comes back as a Python long.
        if (PyObject* number = PyInt_FromString(const_cast<char*>(digits), nullptr, 0)) return number;
        // Text that is no number ends as None; any other exception, such as lack of memory, is
        // passed on.
        if (!vxpy::dropped(PyExc_ValueError)) return nullptr;
    }
    Py_RETURN_NONE;
}

}  // namespace vxpy

namespace vxpy {

PyObject* textList(const VxStringList& texts) {
    // PyString_FromString copies up to the first zero byte; anything after it does not reach
    // Python.
    return vxpy::recordList(texts, [](const VxString& text) { return PyString_FromString(text.value()); });
}

PyObject* hostTexts(const VxHostnameList& hosts) {
    return vxpy::recordList(hosts,
                            [](const VxHostname& host) { return PyString_FromString(host.value().value()); });
}

// Maps each user's name to a dict of masks, the user's own under an empty key and each group's
// under the group's name. User "ann" with access 5 and mask 3 in group "fx" becomes {"ann": {"":
// 5, "fx": 3}}. A name that occurs twice keeps its last entry.
PyObject* usersDict(const VxAccessList& users) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    for (int i = 0; i < users.length(); ++i) {
        const VxAccess* user = users.get(i);
        if (user == nullptr) continue;
        VxPyRef masks(PyDict_New());
        // The temporary holder lives until setText returns, when the dict already has its own
        // reference to the number.
        if (!masks || !setText(masks.get(), VxString(), VxPyRef(PyInt_FromLong(user->access())).get()))
            return nullptr;
        const VxGroupAccessList& groups = user->groupaccess();
        for (int g = 0; g < groups.length(); ++g) {
            const VxGroupAccess* group = groups.get(g);
            if (group != nullptr &&
                !setText(masks.get(), group->name(), VxPyRef(PyInt_FromLong(group->access())).get()))
                return nullptr;
        }
        if (!setText(dict.get(), user->name(), masks.get())) return nullptr;
    }
    return dict.release();
}

PyObject* resourcesDict(const VxResourceList& resources) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    for (int i = 0; i < resources.length(); ++i) {
        const VxResource* resource = resources.get(i);
        if (resource == nullptr) continue;
        // A resource "gpu" with 2 used of 8 becomes {"gpu": (2, 8)}. A tuple that could not be
        // built is null and fails in setText.
        VxPyRef counts(Py_BuildValue("(ii)", resource->used(), resource->total()));
        if (!setText(dict.get(), resource->resname(), counts.get())) return nullptr;
    }
    return dict.release();
}

PyObject* dbrowDicts(const VxDbRows& rows) {
    return vxpy::recordList(rows, [](const VxDbRow& row) { return _vx_py_dbrow_dict(&row); });
}

}  // namespace vxpy
