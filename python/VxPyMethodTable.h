#ifndef VX_PYTHON_VXPYMETHODTABLE_H
#define VX_PYTHON_VXPYMETHODTABLE_H

#include <Python.h>

#include <cstddef>

#include "python/VxPyMethod.h"

// The module's methods as data: one row per method (name, handler, argument format, lock
// rule, doc string). The interpreter's table is made from it, each entry running its
// row's handler in the one handler frame (VxPyCall).
namespace vxpytable {

inline constexpr size_t MethodCount = 90;

// The rows, in the interpreter table's order.
const VxPyMethod* methods();
// The row of a method name, or null.
const VxPyMethod* find(const char* name);
// The interpreter's method table: MethodCount entries and the empty row that ends it.
PyMethodDef* interpreterTable();

}  // namespace vxpytable

#endif
