// Builds a Python value from the bytes (every kind's edges, subclasses, a mapping class,
// deep, shared and self-holding containers) and runs it through the module's converters:
// the scalar ones, packing into a tree, its compact text, and reading that back. The bytes
// are also read as package text. No conversion may crash, leave a stray exception or
// change a reference count of its input, and a value without dicts reads back as the
// mapping says.
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/VxPackageFunctions.h"
#include "python/VxPyConvert.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRef.h"
#include "tests/python/EmbeddedPython.h"

namespace {

// The value builder, a small stack machine over the bytes, and the oracle of the
// mapping for values without dicts.
const char* const Setup = R"(
import os, sys
sys.stdout = open(os.devnull, 'w')
sys.setrecursionlimit(2000)

class IntSub(int): pass
class LongSub(long): pass
class StrSub(str): pass
class ListSub(list): pass
class TupleSub(tuple): pass
class DictSub(dict): pass
class Mapping(object):
    def __init__(self, d): self.d = d
    def __getitem__(self, k): return self.d[k]
    def keys(self): return [k for k in self.d.keys() if isinstance(k, str)]

EDGES = [0, 1, -1, 2**31 - 1, -2**31, 2**31, -2**31 - 1, 2**32 + 12, 2**63 - 1, -2**63,
         2**63, 2**100, -2**100, True, False, 12L, -7L, 0L]

def key_of(k, j):
    return k if isinstance(k, (str, unicode, int, long)) else 'k%d' % j

# The nodes a value unfolds to, summed over the stack, stay below this: shared containers
# unfold, and a value near the converters' node budget costs seconds to pack under the
# sanitizers. That budget's own error is the unit tests' business.
UNFOLDED = 20000
# A self-holding list unfolds until the converters' nesting bound.
LOOP = 2 * 4097

def build(data):
    stack, ws = [], []
    i, n = 0, len(data)
    def arg():
        return ord(data[i]) if i < n else 0
    def push(v, w):
        if sum(ws) + w <= UNFOLDED:
            stack.append(v); ws.append(w)
    def pop(m):
        items, weight = stack[len(stack) - m:], sum(ws[len(ws) - m:])
        del stack[len(stack) - m:]; del ws[len(ws) - m:]
        return items, weight
    while i < n and len(stack) < 64:
        op = ord(data[i]) % 16; i += 1
        a = arg(); i += 1
        if op == 0: push(EDGES[a % len(EDGES)], 1)
        elif op == 1: push(data[i:i + a % 16], 1); i += a % 16
        elif op == 2: push(data[i:i + a % 8].decode('latin-1'), 1); i += a % 8
        elif op == 3: push(None, 1)
        elif op == 4: push(a / 7.0, 1)
        elif op == 5:
            kind = [IntSub, LongSub, StrSub][a % 3]
            push(kind(EDGES[a % 10]) if kind is not StrSub else StrSub(chr(a)), 1)
        elif op in (6, 7, 13):
            items, w = pop(min(a % 5, len(stack)))
            push([list, tuple, ListSub, TupleSub][(op == 7) + 2 * (op == 13) + (a & 1) * (op == 13)](items), 1 + w)
        elif op in (8, 9):
            items, w = pop(2 * min(a % 4, len(stack) // 2))
            d = (DictSub if a & 0x80 else dict)((key_of(items[2 * j], j), items[2 * j + 1]) for j in range(len(items) // 2))
            push(d if op == 8 else Mapping(d), 1 + w)
        elif op == 10 and stack: push(stack[-1], ws[-1])
        elif op == 11 and stack: push([stack[-1], stack[-1]], 1 + 2 * ws[-1])
        elif op == 12 and stack:
            (v,), w = pop(1)
            levels = a if a < 240 else 4000 + (a - 240) * 10
            for _ in xrange(levels): v = [v]
            push(v, w + levels)
        elif op == 14 and stack:
            (v,), w = pop(1)
            v = [v]; v.append(v); push(v, LOOP * (1 + w))
        elif op == 15 and stack:
            (v,), w = pop(1)
            for _ in xrange(a % 4):
                if sum(ws) + 1 + 2 * w > UNFOLDED: break
                v = [v, v]; w = 1 + 2 * w
            push(v, w)
    return stack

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
    if isinstance(v, (int, long)):
        return str(int(v)) if -2**63 <= v < 2**63 else '-1'
    return None
)";

PyObject* global(const char* name) {
    return PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
}

void check(bool ok) {
    if (!ok) {
        PyErr_Print();
        std::abort();
    }
}

// Whether the pending exception is one of the converters' own budget errors; clears it.
bool budgetError() {
    if (!PyErr_ExceptionMatches(PyExc_RuntimeError)) return false;
    PyErr_Clear();
    return true;
}

void convert(PyObject* value) {
    const Py_ssize_t references = Py_REFCNT(value);
    _py_is_int(value);
    _py_int(value);
    _py_string(value);
    VxString text;
    check(vxpy::text(value, text));
    check(!PyErr_Occurred());

    _vx_package_pack* root = vx_package_new();
    const bool packed = vxpy::pack(value, root);
    check(packed || budgetError());
    check(!PyErr_Occurred());
    if (packed) {
        const char* compact = vx_package_compact(root);
        const std::string copy = compact ? compact : "";
        VxPyRef back(compact ? vxpy::packageValue(copy.c_str()) : nullptr);
        check(!compact || back || budgetError());
        check(!PyErr_Occurred());
        VxPyRef isPlain(PyObject_CallFunctionObjArgs(global("plain"), value, nullptr));
        check(static_cast<bool>(isPlain));
        if (back && isPlain.get() == Py_True) {
            VxPyRef want(PyObject_CallFunctionObjArgs(global("expected"), value, nullptr));
            check(want && PyObject_RichCompareBool(back.get(), want.get(), Py_EQ) == 1);
        }
    }
    vx_package_destroy(root);
    check(Py_REFCNT(value) == references);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startPython();
    check(runPython(Setup).empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    VxPyRef input(PyString_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    VxPyRef stack(PyObject_CallFunctionObjArgs(global("build"), input.get(), nullptr));
    check(stack && PyList_Check(stack.get()));
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(stack.get()); ++i)
        convert(PyList_GET_ITEM(stack.get(), i));
    convert(stack.get());

    // The bytes as package text (up to the first NUL, as the module reads a text).
    VxPyRef value(vxpy::packageValue(bytes.c_str()));
    check(value || budgetError());
    check(!PyErr_Occurred());
    return 0;
}
