#include "python/VxPyInstanceArgs.h"

#include "core/VxAddress.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyKeyTable.h"
#include "python/VxPyPackage.h"

namespace {

// Readers of one key of a report dict, each a no-op when the key is absent and false with
// the exception when its lookup raised. A key read as text that holds another type is
// refused with TypeError naming it.
template <class Read>
bool withKey(PyObject* dict, const char* key, Read read) {
    VxPyRef v;
    return vxpy::dictItem(dict, key, v) && (!v || read(v.get()));
}

template <class Set>
bool textKey(const char* method, PyObject* dict, const char* key, Set set) {
    return withKey(dict, key, [&](PyObject* v) {
        if (!PyString_Check(v) && !PyUnicode_Check(v)) {
            PyErr_Format(PyExc_TypeError, "%s() key '%s' must be a string, not %s", method, key,
                         Py_TYPE(v)->tp_name);
            return false;
        }
        VxString text;
        if (!vxpy::text(v, text)) return false;
        set(text);
        return true;
    });
}

// An address as every address key reads it (a dotted text, or the 32 bits as an int).
template <class Set>
bool addressKey(PyObject* dict, const char* key, Set set) {
    return withKey(dict, key, [&](PyObject* v) {
        VxPyScalar address;
        if (!vxpy::scalarIn(VxPyKind::Address, v, address)) return false;
        set(VxAddress(static_cast<int>(address.number)));
        return true;
    });
}

// A package, counted in the call's job conversion as it is packed, as a job's is.
template <class Set>
bool packageKey(PyObject* dict, const char* key, Set set) {
    return withKey(dict, key, [&](PyObject* v) {
        if (!vxpy::givenPackage(v)) return true;
        VxString text;
        if (!vxpy::packageText(v, text)) return false;
        set(text);
        return true;
    });
}

}  // namespace

namespace vxpy {

bool reportedWork(PyObject* dict, VxWork& w) {
    const char* m = "reportwork";
    if (!numberAt(dict, "pid", [&](int v) { w.pid(v); }) || !numberAt(dict, "id", [&](int v) { w.id(v); }) ||
        !numberAt(dict, "subid", [&](int v) { w.subid(v); }) ||
        !textKey(m, dict, "host", [&](const VxString& v) { w.host(v); }) ||
        !textKey(m, dict, "name", [&](const VxString& v) { w.name(v); }) ||
        !textKey(m, dict, "status", [&](const VxString& v) { w.status(VxStatus(v)); }) ||
        !addressKey(dict, "address", [&](const VxAddress& v) { w.address(v); }))
        return false;
    return textKey(m, dict, "result", [&](const VxString& v) { w.result(v); }) &&
           packageKey(dict, "resultpackage", [&](const VxString& v) { w.result(v); });
}

bool reportedSubjob(PyObject* dict, VxSubjob& s) {
    const char* m = "reportjob";
    return numberAt(dict, "id", [&](int v) { s.id(v); }) &&
           textKey(m, dict, "status", [&](const VxString& v) { s.status(VxStatus(v)); }) &&
           textKey(m, dict, "data", [&](const VxString& v) { s.data(v); }) &&
           packageKey(dict, "package", [&](const VxString& v) { s.data(v); }) &&
           textKey(m, dict, "result", [&](const VxString& v) { s.result(v); }) &&
           packageKey(dict, "resultpackage", [&](const VxString& v) { s.result(v); });
}

VxPathMap* convertPathMap(PyObject* value) {
    VxPathMap* map = _vx_py_dict_pathmap(value);
    if (map == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_TypeError, "convertpath() argument 2 must be a path map dict");
    return map;
}

}  // namespace vxpy
