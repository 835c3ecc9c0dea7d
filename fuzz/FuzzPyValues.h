#ifndef VX_FUZZ_FUZZPYVALUES_H
#define VX_FUZZ_FUZZPYVALUES_H

#include <Python.h>

#include <cstdlib>

#include "tests/python/EmbeddedPython.h"

// Python source of the fuzz targets that feed the module's converters: build(data), a
// small stack machine over the bytes that makes Python values of every kind's edges,
// subclasses, a mapping class, deep, shared and self-holding containers, and returns the
// stack of what it made.
const char* const FuzzPyValueBuilder = R"(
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

def build(data):
    stack = []
    i, n = 0, len(data)
    def arg():
        return ord(data[i]) if i < n else 0
    while i < n and len(stack) < 64:
        op = ord(data[i]) % 16; i += 1
        a = arg(); i += 1
        if op == 0: stack.append(EDGES[a % len(EDGES)])
        elif op == 1: stack.append(data[i:i + a % 16]); i += a % 16
        elif op == 2: stack.append(data[i:i + a % 8].decode('latin-1')); i += a % 8
        elif op == 3: stack.append(None)
        elif op == 4: stack.append(a / 7.0)
        elif op == 5:
            kind = [IntSub, LongSub, StrSub][a % 3]
            stack.append(kind(EDGES[a % 10]) if kind is not StrSub else StrSub(chr(a)))
        elif op in (6, 7, 13):
            m = min(a % 5, len(stack)); items = stack[len(stack) - m:]; del stack[len(stack) - m:]
            stack.append([list, tuple, ListSub, TupleSub][(op == 7) + 2 * (op == 13) + (a & 1) * (op == 13)](items))
        elif op in (8, 9):
            m = min(a % 4, len(stack) // 2); items = stack[len(stack) - 2 * m:]; del stack[len(stack) - 2 * m:]
            d = (DictSub if a & 0x80 else dict)((key_of(items[2 * j], j), items[2 * j + 1]) for j in range(m))
            stack.append(d if op == 8 else Mapping(d))
        elif op == 10 and stack: stack.append(stack[-1])
        elif op == 11 and stack: stack.append([stack[-1], stack[-1]])
        elif op == 12 and stack:
            v = stack.pop()
            for _ in xrange(a if a < 240 else 4000 + (a - 240) * 10): v = [v]
            stack.append(v)
        elif op == 14 and stack:
            v = [stack.pop()]; v.append(v); stack.append(v)
        elif op == 15 and stack:
            v = stack.pop()
            for _ in xrange(a % 4): v = [v, v]
            stack.append(v)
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

// Starts the interpreter with the value builder and the target's own source.
inline void fuzzPyStart(const char* setup) {
    startPython();
    fuzzPyCheck(runPython(FuzzPyValueBuilder).empty());
    fuzzPyCheck(runPython(setup).empty());
}

#endif
