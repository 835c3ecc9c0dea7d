#ifndef VX_PYTHON_VXPYPACKAGE_H
#define VX_PYTHON_VXPYPACKAGE_H

#include <Python.h>

#include <cstddef>

#include "core/VxLimits.h"
#include "core/VxPackageFunctions.h"
#include "core/VxString.h"
#include "python/VxPyAllowance.h"

// Python values to package trees and back: the package data and results of jobs, subjobs
// and work items. Containers become children (a dict's keys their names), scalars the
// node's value; integers come back as decimal texts, tuples as lists, empty containers
// and None as None.
//
// Both directions walk with a stack of their own, never recursing: a value may hold
// itself, and a tree built node by node may be deeper than the stack. A conversion stops
// with RuntimeError at a tree deeper than vxlimit::PackageDepth levels, the root's
// included (the depth the package readers build), or past vxlimit::PackageNodes nodes
// (shared containers unfold), and with the compact writer's RuntimeError once the value's
// compact text would surely pass vxlimit::PackageTextBytes: each node takes what it adds
// to that text at least (its marks, its name and its value, escapes aside) from the bound
// before its texts are copied, so a text shared by a million nodes is copied little past
// the bound before the refusal.
//
// Python to tree counts in the job conversion of the call it runs in (VxPyJobConversion):
// its bounds of nodes and text are those of the packages being built at once on the
// thread, which a call nested in a package (made by a mapping's keys()) shares with it,
// and each node's count and text are taken from the conversion's items and bytes as it
// is made.
//
// They run only with the interpreter lock held. The package functions' output buffer is
// the calling thread's own, so no other thread releases a text before it is copied.

// Adds value to node: as children for a tuple, list, dict or other mapping (its text keys
// naming them), as the node's value for a str, unicode (by the default encoding), int,
// long or None; any other object prints a line and leaves the node as it is. On failure
// an exception is set and node holds what was added so far.
void _pack(PyObject* value, _vx_package_pack* node);
// A new reference to the value of the tree under node (None for a null node), or null
// with an exception set.
PyObject* _unpack(const _vx_package_pack* node);

namespace vxpy {

// The bytes of a node's compact form besides its name and value: "(", "=" and ")".
inline constexpr long long PackageNodeMarks = 3;
// Takes nodes from what the bound of a package's nodes (an allowance of
// vxlimit::PackageNodes) has left; false with the refusal of a package past it,
// "package of more than ... nodes".
bool takePackageNodes(VxPyAllowance& left, long long nodes);
// Takes bytes of one package's compact text from what its bound (an allowance of
// vxlimit::PackageTextBytes) has left; false with the refusal of a text past the bound,
// "package text longer than ... bytes", the same the compact writer's failure gives.
bool takePackageText(VxPyAllowance& left, long long bytes);

// Whether the items of the innermost of `open` containers being packed (the root value's
// the first) would be nodes deeper than the package readers build: they build
// vxlimit::PackageDepth levels, the root node's included, and leave out what lies deeper,
// so such a value is refused rather than read back short.
inline bool packageItemTooDeep(size_t open) { return open >= static_cast<size_t>(vxlimit::PackageDepth); }

// _pack, telling success: false with an exception set.
bool pack(PyObject* value, _vx_package_pack* node);
// The package kind, Python to record: the compact text of the value's tree. False, with
// RuntimeError, when the text would pass vxlimit::PackageTextBytes (or what the packages
// being built on the thread leave of it), or with the job conversion's own when the
// nodes and the text pass it.
bool packageText(PyObject* value, VxString& out);
// Whether a dict's "package" or "resultpackage" value gives a package. None, which the
// module hands out where a text holds none, gives none: the text its partner key
// ("data", "result") set stays as the caller set it.
inline bool givenPackage(PyObject* value) { return value != Py_None; }
// The package kind, record to Python: the value of a compact text (None for the empty
// text); null with an exception set.
PyObject* packageValue(const char* text);

}  // namespace vxpy

#endif
