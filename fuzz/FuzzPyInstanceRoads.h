#ifndef VX_FUZZ_FUZZPYINSTANCEROADS_H
#define VX_FUZZ_FUZZPYINSTANCEROADS_H

// The job instance road of fuzz_python_args, without a network: the value builder's
// values, as they are and shaped into report dicts (keys chosen by the bytes) and path map
// dicts, through the dict readers of reportwork and reportjob and the map reader of
// convertpath. A work item or subjob read packs, unpacks and packs to the same bytes; a
// dict whose text key holds another type is refused; a map read translates the input's
// bytes as a path (an empty map leaves the path as it is) and, packed and unpacked,
// holds and translates the same.
//
// Readers may raise only TypeError, OverflowError, RuntimeError (a package past its
// bounds) or UnicodeError (a unicode text that does not encode); no reference count of
// the input may change.
#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "api/VxApi.h"
#include "core/VxPathMap.h"
#include "fuzz/FuzzPyValues.h"
#include "fuzz/FuzzRecordInput.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyInstanceArgs.h"
#include "python/VxPyItems.h"
#include "python/VxPyRef.h"

namespace fuzzinstance {

// Python source: instance_shaped(data, stack) makes, for each stack value, a report dict
// of three keys chosen by the bytes holding values from the stack from there on, and two
// path map dicts: the value as the direct map, and a direct map from the stack's values.
const char* const Setup = R"(
REPORT_KEYS = ('pid id subid host name status address result resultpackage data '
               'package').split()

def instance_shaped(data, stack):
    out, n = [], len(stack)
    for j, v in enumerate(stack):
        report = {}
        for k in range(3):
            b = ord(data[(j + k) % len(data)]) if data else k
            report[REPORT_KEYS[b % len(REPORT_KEYS)]] = stack[(j + k) % n]
        out.append(report)
        out.append({'directmap': v})
        pairs = {}
        for k in range(min(n, 8)):
            w = stack[(j + k) % n]
            try:
                pairs[w] = stack[(j + k + 1) % n]
            except TypeError:
                pass
        out.append({'directmap': pairs})
    return out
)";

// After a reader: no exception, or one the readers raise, cleared.
inline void settled() {
    if (!PyErr_Occurred()) return;
    fuzzPyCheck(PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_OverflowError) ||
                PyErr_ExceptionMatches(PyExc_RuntimeError) || PyErr_ExceptionMatches(PyExc_UnicodeError));
    PyErr_Clear();
}

inline void repacks(VxPack& record, VxPack& again) {
    std::string first, second;
    fuzzRepack(record, again, first, second);
    fuzzPyCheck(first == second);
}

// Whether one of the keys holds something other than a str or unicode, looked up as the
// readers look. A lookup that raises (a hostile key's comparison) tells nothing of its key.
inline bool holdsNonText(PyObject* dict, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        VxPyRef v;
        if (!vxpy::dictItem(dict, key, v)) PyErr_Clear();
        if (v && !PyString_Check(v.get()) && !PyUnicode_Check(v.get())) return true;
    }
    return false;
}

inline void reportReaders(PyObject* dict) {
    VxWork work;
    const bool workRead = vxpy::reportedWork(dict, work);
    fuzzPyCheck(workRead == !PyErr_Occurred());
    fuzzPyCheck(!workRead || !holdsNonText(dict, {"host", "name", "status", "result"}));
    settled();
    if (workRead) {
        VxWork again;
        repacks(work, again);
    }
    VxSubjob subjob;
    const bool subjobRead = vxpy::reportedSubjob(dict, subjob);
    fuzzPyCheck(subjobRead == !PyErr_Occurred());
    fuzzPyCheck(!subjobRead || !holdsNonText(dict, {"status", "data", "result"}));
    settled();
    if (subjobRead) {
        VxSubjob again;
        repacks(subjob, again);
    }
}

inline void mapReader(PyObject* value, const VxString& path) {
    std::unique_ptr<VxPathMap> map(vxpy::convertPathMap(value));
    fuzzPyCheck(!map == (PyErr_Occurred() != nullptr));
    settled();
    if (!map) return;
    const VxString local = vxconvertpath(path, *map);
    if (map->is_empty()) fuzzPyCheck(local == path);
    // The table's packed order follows its buckets, which depend on the order the pairs
    // went in, so a decoded map is compared by what it holds and does, not by its bytes.
    VxPathMap again;
    const std::string packed = fuzzPacked(*map);
    std::string bytes = packed;
    fuzzPyCheck(again.unpack(&bytes[0], static_cast<int>(bytes.size())) == 0);
    fuzzPyCheck(again.convert() == map->convert());
    fuzzPyCheck(again.directmap_keys().length() == map->directmap_keys().length());
    fuzzPyCheck(vxconvertpath(path, again) == local);
}

inline void instanceArgsRoad(const uint8_t* data, size_t size) {
    const FuzzPyStack made = fuzzPyStack(data, size, "instance_shaped");
    const VxString path(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (PyObject* list : {made.values.get(), made.shaped.get()}) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
            PyObject* value = PyList_GET_ITEM(list, i);
            const Py_ssize_t references = Py_REFCNT(value);
            // The handlers take dicts only (reportwork prints its line for anything else).
            if (PyDict_Check(value)) reportReaders(value);
            mapReader(value, path);
            fuzzPyCheck(Py_REFCNT(value) == references);
        }
    }
}

}  // namespace fuzzinstance

#endif
