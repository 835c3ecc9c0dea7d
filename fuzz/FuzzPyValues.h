#ifndef VX_FUZZ_FUZZPYVALUES_H
#define VX_FUZZ_FUZZPYVALUES_H

#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "python/VxPyRef.h"
#include "tests/python/EmbeddedPython.h"

// Python source of the fuzz targets that feed the module's converters: build(data), a
// small stack machine over the bytes that makes Python values of every kind's edges,
// subclasses, a mapping class, deep, shared and self-holding containers, and returns the
// stack of what it made. Shared pairs count what they unfold to unless a target sets
// SHARE.
const char* const FuzzPyValueBuilder = R"(
import gc, os, sys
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
# Whether op 11 with the argument's high bit replaces the top value by a pair that holds
# it twice, counting it once (what the pair costs to hold) rather than twice (what it
# unfolds to): set by targets whose converters bound what they unfold, so that a few
# dozen levels of such pairs (job dicts whose children are one dict twice) reach those
# bounds.
SHARE = False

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
        elif op == 11 and stack and SHARE and a & 0x80:
            (v,), w = pop(1)
            push([v, v], 1 + w)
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
    # Values dropped on the way (past the size cap, or popped) may hold cycles that still
    # refer to what the stack holds: collected now, so that no collection during the
    # conversions changes the reference counts the oracles compare.
    gc.collect()
    return stack
)";

// A value of __main__, borrowed.
inline PyObject* fuzzPyGlobal(const char* name) {
    return PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
}

// Aborts, printing the pending exception if one is, unless ok.
inline void fuzzPyCheck(bool ok) {
    if (!ok) {
        if (PyErr_Occurred()) PyErr_Print();
        std::abort();
    }
}

// What a road reads: the value builder's stack made from the bytes, and the list that
// shaper (a function of __main__ taking the bytes and the stack) makes of it.
struct FuzzPyStack {
    VxPyRef values;
    VxPyRef shaped;
};

inline FuzzPyStack fuzzPyStack(const uint8_t* data, size_t size, const char* shaper) {
    VxPyRef input(
        PyString_FromStringAndSize(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size)));
    FuzzPyStack out;
    out.values = VxPyRef(PyObject_CallFunctionObjArgs(fuzzPyGlobal("build"), input.get(), nullptr));
    fuzzPyCheck(out.values && PyList_Check(out.values.get()));
    out.shaped =
        VxPyRef(PyObject_CallFunctionObjArgs(fuzzPyGlobal(shaper), input.get(), out.values.get(), nullptr));
    fuzzPyCheck(out.shaped && PyList_Check(out.shaped.get()));
    return out;
}

// Whether two packings of a record, the second from its decoded copy, say the same. A
// hash writes its entries in slot order, which follows the order they went in, so the
// copy may list them in another order: its bytes are then the same bytes rearranged.
inline bool fuzzPySamePacking(const std::string& first, const std::string& second) {
    if (first == second) return true;
    std::string a = first, b = second;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// Starts the interpreter with the value builder and the target's own source.
inline void fuzzPyStart(const char* setup) {
    startPython();
    fuzzPyCheck(runPython(FuzzPyValueBuilder).empty());
    fuzzPyCheck(runPython(setup).empty());
}

#endif
