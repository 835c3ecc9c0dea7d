// Builds a Python value from the bytes (every kind's edges, subclasses, a mapping class,
// deep, shared and self-holding containers) and runs it through the module's converters:
// the scalar ones, packing into a tree, its compact text, and reading that back. The bytes
// are also read as package text. No conversion may crash, raise what it should not (a
// unicode that does not encode raises its UnicodeEncodeError), leave a stray exception or
// change a reference count of its input, and a value without dicts reads back as the
// mapping says.
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/VxPackageFunctions.h"
#include "fuzz/FuzzPyValues.h"
#include "python/VxPyConvert.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRef.h"

namespace {

// The oracle of the mapping for values without dicts.
const char* const Setup = R"(
def plain(v):
    # Whether v holds no dict, mapping or loop and nests at most 400 deep.
    seen, todo = set(), [(v, 1)]
    while todo:
        x, d = todo.pop()
        if isinstance(x, (dict, Mapping)) or d > 400: return False
        if isinstance(x, (list, tuple)):
            if id(x) in seen: return False
            seen.add(id(x))
            todo.extend((y, d + 1) for y in x)
    return True

def expected(v):
    if isinstance(v, (list, tuple)):
        return [expected(x) for x in v] or None
    if isinstance(v, str): return v.split('\0')[0] or None
    if isinstance(v, unicode): return v.encode().split('\0')[0] or None
    if isinstance(v, (int, long)):
        return str(int(v)) if -2**63 <= v < 2**63 else '-1'
    return None
)";

// Whether the pending exception is one of the converters' own budget errors; clears it.
bool budgetError() {
    if (!PyErr_ExceptionMatches(PyExc_RuntimeError)) return false;
    PyErr_Clear();
    return true;
}

// Whether the pending exception is the UnicodeEncodeError of a unicode text that does not
// encode (a text, or a dict key of a package); clears it.
bool encodeError() {
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return false;
    PyErr_Clear();
    return true;
}

void convert(PyObject* value) {
    const Py_ssize_t references = Py_REFCNT(value);
    _py_is_int(value);
    _py_int(value);
    _py_string(value);
    fuzzPyCheck(!PyErr_Occurred());
    VxString text;
    fuzzPyCheck(vxpy::text(value, text) || (PyUnicode_Check(value) && encodeError()));
    int number = 0;
    fuzzPyCheck(vxpy::integer(value, number) || (PyUnicode_Check(value) && encodeError()));
    fuzzPyCheck(vxpy::looseText(value, text) || (PyUnicode_Check(value) && encodeError()));
    fuzzPyCheck(!PyErr_Occurred());

    _vx_package_pack* root = vx_package_new();
    const bool packed = vxpy::pack(value, root);
    fuzzPyCheck(packed || budgetError() || encodeError());
    fuzzPyCheck(!PyErr_Occurred());
    if (packed) {
        const char* compact = vx_package_compact(root);
        const std::string copy = compact ? compact : "";
        VxPyRef back(compact ? vxpy::packageValue(copy.c_str()) : nullptr);
        fuzzPyCheck(!compact || back || budgetError());
        fuzzPyCheck(!PyErr_Occurred());
        VxPyRef isPlain(PyObject_CallFunctionObjArgs(fuzzPyGlobal("plain"), value, nullptr));
        fuzzPyCheck(static_cast<bool>(isPlain));
        if (back && isPlain.get() == Py_True) {
            VxPyRef want(PyObject_CallFunctionObjArgs(fuzzPyGlobal("expected"), value, nullptr));
            fuzzPyCheck(want && PyObject_RichCompareBool(back.get(), want.get(), Py_EQ) == 1);
        }
    }
    vx_package_destroy(root);
    fuzzPyCheck(Py_REFCNT(value) == references);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzPyStart(Setup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    VxPyRef input(PyString_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    VxPyRef stack(PyObject_CallFunctionObjArgs(fuzzPyGlobal("build"), input.get(), nullptr));
    fuzzPyCheck(stack && PyList_Check(stack.get()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(stack.get()); ++i)
        convert(PyList_GET_ITEM(stack.get(), i));
    convert(stack.get());

    // The bytes as package text (up to the first NUL, as the module reads a text).
    VxPyRef value(vxpy::packageValue(bytes.c_str()));
    fuzzPyCheck(value || budgetError());
    fuzzPyCheck(!PyErr_Occurred());
    return 0;
}
