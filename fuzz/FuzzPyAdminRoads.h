#ifndef VX_FUZZ_FUZZPYADMINROADS_H
#define VX_FUZZ_FUZZPYADMINROADS_H

// The administration roads of fuzz_python_args, without a network:
//
// - adminArgsRoad: the value builder's values, as they are and shaped into order and
//   administration order dicts, through the order converters (every order made packs,
//   unpacks and packs to the same bytes); slices of them as argument tuples through the
//   item readers of updatepassword, setpreference, deletepreference, getpreferences and
//   workerlock; the input's bytes as range and configuration texts through rangesplit,
//   rangechunk, configStrToDict and configDictToStr;
// - dbRowsRoad: preference rows decoded from the bytes (binary or XML) through the row
//   dicts, whose integers must equal the interpreter's int(text, 0) where it takes the
//   text (of at most vxlimit::PyRowIntegerChars characters), else None.
//
// Readers may raise only TypeError, OverflowError or UnicodeError (a unicode item that
// does not encode); no reference count of the input may change.
#include <Python.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/VxLimits.h"
#include "expr/VxRange.h"
#include "farm/VxAdminOrder.h"
#include "fuzz/FuzzPyValues.h"
#include "fuzz/FuzzRecordInput.h"
#include "python/VxPyAdminArgs.h"
#include "python/VxPyAdminDicts.h"
#include "python/VxPyCall.h"
#include "python/VxPyMethodTable.h"
#include "python/VxPyRef.h"

namespace fuzzadmin {

// Python source: admin_shaped(data, stack) makes order and administration order dicts of
// the stack's values under every key the converters know (the bytes are not used).
const char* const Setup = R"(
ADMIN_KEYS = ('lock action filters username userdomain password group method userlist '
              'workers config').split()

def admin_shaped(data, stack):
    out = []
    for j, v in enumerate(stack):
        d = {}
        for k, key in enumerate(ADMIN_KEYS):
            d[key] = stack[(j + k) % len(stack)]
        d['config'] = {'w%d' % j: v, 'x': {'k': v} if isinstance(v, (str, int, long)) else v}
        d['filters'] = [v, {'name': v}]
        out.append(d)
    return out
)";

// After a reader: no exception, or one the readers raise, cleared.
inline void settled() {
    if (!PyErr_Occurred()) return;
    fuzzPyCheck(PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_OverflowError) ||
                PyErr_ExceptionMatches(PyExc_UnicodeError));
    PyErr_Clear();
}

template <class Order>
void repacks(Order* made) {
    std::unique_ptr<Order> order(made);
    settled();
    if (!order) return;
    Order again;
    std::string first, second;
    fuzzRepack(*order, again, first, second);
    fuzzPyCheck(fuzzPySamePacking(first, second));
}

// The item readers of the administration methods on one argument tuple.
inline void itemReaders(PyObject* args) {
    static const VxPyMethod* const password = vxpytable::find("updatepassword");
    static const VxPyMethod* const setPreference = vxpytable::find("setpreference");
    static const VxPyMethod* const deletePreference = vxpytable::find("deletepreference");
    static const VxPyMethod* const getPreferences = vxpytable::find("getpreferences");
    static const VxPyMethod* const lock = vxpytable::find("workerlock");
    {
        VxPyCall call(*password, args);
        VxString user, secret, domain;
        if (vxpy::passwordItems(call, user, secret, domain) == vxpy::ItemsRead::Read)
            fuzzPyCheck(secret.secure());
        settled();
    }
    struct Reader {
        const VxPyMethod* method;
        vxpy::ItemsRead (*read)(VxPyCall&, VxPreference&);
    };
    for (const Reader& r : {Reader{setPreference, vxpy::setPreferenceItems},
                            Reader{deletePreference, vxpy::deletePreferenceItems},
                            Reader{getPreferences, vxpy::getPreferenceItems}}) {
        VxPyCall call(*r.method, args);
        VxPreference p;
        const vxpy::ItemsRead read = r.read(call, p);
        fuzzPyCheck((read == vxpy::ItemsRead::Failed) == (PyErr_Occurred() != nullptr));
        settled();
        if (read == vxpy::ItemsRead::Read) {
            VxPreference again;
            std::string first, second;
            fuzzRepack(p, again, first, second);
            fuzzPyCheck(fuzzPySamePacking(first, second));
        }
    }
    VxPyCall call(*lock, args);
    VxOrder order;
    if (vxpy::workerLockOrder(call, order)) {
        VxOrder again;
        std::string first, second;
        fuzzRepack(order, again, first, second);
        fuzzPyCheck(fuzzPySamePacking(first, second));
    }
    settled();
}

// A method of the module called with args; its result is dropped.
inline void callMethod(const char* name, PyObject* args) {
    VxPyRef module(PyImport_ImportModule("_vx"));
    VxPyRef method(PyObject_GetAttrString(module.get(), name));
    fuzzPyCheck(static_cast<bool>(method));
    VxPyRef result(PyObject_CallObject(method.get(), args));
    settled();
}

// The bytes as range and configuration texts. Ranges that would expand to more than a
// hundred thousand names are left out: their bounds are the library's own, fuzzed
// elsewhere, and each would slow every run here.
inline void textMethods(const uint8_t* data, size_t size, PyObject* someValue) {
    VxPyRef text(
        PyString_FromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size)));
    VxPyRef splitArgs(PyTuple_Pack(2, text.get(), someValue));
    VxString joined;
    VxStringList names;
    if (vxpy::joinedTexts(splitArgs.get(), 0, joined) && VxRange::_patternsplit(0, joined, names, 100000)) {
        callMethod("rangesplit", splitArgs.get());
        VxPyRef n(PyInt_FromLong(size > 0 ? data[0] % 50 : 1));
        VxPyRef chunkArgs(PyTuple_Pack(3, n.get(), text.get(), someValue));
        callMethod("rangechunk", chunkArgs.get());
    }
    settled();
    VxPyRef one(PyTuple_Pack(1, text.get()));
    callMethod("configStrToDict", one.get());
    VxPyRef fill(PyTuple_Pack(2, someValue, text.get()));
    callMethod("configDictToStr", fill.get());
}

inline void adminArgsRoad(const uint8_t* data, size_t size) {
    const FuzzPyStack made = fuzzPyStack(data, size, "admin_shaped");
    for (PyObject* list : {made.values.get(), made.shaped.get()}) {
        const Py_ssize_t n = PyList_GET_SIZE(list);
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* value = PyList_GET_ITEM(list, i);
            const Py_ssize_t references = Py_REFCNT(value);
            repacks(_vx_py_dict_order(value));
            repacks(_vx_py_dict_admin_order(value));
            fuzzPyCheck(Py_REFCNT(value) == references);
            // Slices of one to seven values from here as argument tuples.
            VxPyRef args(PyList_GetSlice(list, i, i + 1 + static_cast<Py_ssize_t>(data[i % size] % 7)));
            VxPyRef tuple(PySequence_Tuple(args.get()));
            fuzzPyCheck(static_cast<bool>(tuple));
            const Py_ssize_t held = Py_REFCNT(value);
            itemReaders(tuple.get());
            fuzzPyCheck(Py_REFCNT(value) == held);
        }
    }
    PyObject* some = PyList_GET_SIZE(made.values.get()) > 0 ? PyList_GET_ITEM(made.values.get(), 0) : Py_None;
    textMethods(data, size, some);
}

// The value the row dicts must hold for a field of the given type: the interpreter's
// int(text, 0), None where it refuses the text; the text; or nothing (null).
inline VxPyRef expectedField(const VxDbField& field) {
    const std::string text(field.data().value());
    const int code = field.datatype();
    if (code == 1 || code == 2 || code == 3 || code == 8 || code == 9) {
        if (text.size() > static_cast<size_t>(vxlimit::PyRowIntegerChars)) return VxPyRef::borrow(Py_None);
        VxPyRef number(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyInt_Type),
                                             const_cast<char*>("si"), text.c_str(), 0));
        if (number) return number;
        PyErr_Clear();
        return VxPyRef::borrow(Py_None);
    }
    if ((code >= 10 && code <= 13) || code == 247 || code == 248 || (code >= 252 && code <= 254))
        return VxPyRef(PyString_FromString(text.c_str()));
    return VxPyRef();
}

inline void dbRowsRoad(const uint8_t* data, size_t size) {
    FuzzRecordInput input(data, size, 1);
    VxDbRows rows;
    input.decode(rows);
    VxPyRef made(vxpy::dbrowDicts(rows));
    fuzzPyCheck(made && Py_REFCNT(made.get()) == 1);
    Py_ssize_t at = 0;
    for (int r = 0; r < rows.length(); ++r)
        at += rows.get(r) != nullptr ? 1 : 0;
    fuzzPyCheck(PyList_GET_SIZE(made.get()) == at);
    at = 0;
    for (int r = 0; r < rows.length(); ++r) {
        const VxDbRow* row = rows.get(r);
        if (row == nullptr) continue;
        std::map<std::string, VxPyRef> expected;
        for (int f = 0; f < row->length(); ++f) {
            const VxDbField* field = row->get(f);
            if (field == nullptr) continue;
            VxPyRef value = expectedField(*field);
            if (value) expected[field->name().value()] = std::move(value);
        }
        PyObject* dict = PyList_GET_ITEM(made.get(), at++);
        fuzzPyCheck(PyDict_Size(dict) == static_cast<Py_ssize_t>(expected.size()));
        for (const auto& entry : expected) {
            PyObject* got = PyDict_GetItemString(dict, entry.first.c_str());
            fuzzPyCheck(got != nullptr && PyObject_RichCompareBool(got, entry.second.get(), Py_EQ) == 1);
        }
    }
}

}  // namespace fuzzadmin

#endif
