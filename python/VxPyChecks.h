#ifndef VX_PYTHON_VXPYCHECKS_H
#define VX_PYTHON_VXPYCHECKS_H

#include <Python.h>

#include "python/VxPyRef.h"

// Questions about what the caller's object is, and the one way an expected exception is
// told from the caller's own.
//
// The interpreter's checks answer an old-style instance by looking its attributes up,
// which runs the instance's __getattr__, and take whatever that raises for "no". Ctrl-C's
// KeyboardInterrupt or the caller's own error raised there belongs to the caller: these
// checks answer 1 (yes), 0 (no) or -1 with that exception set, and a method that gets -1
// ends with it, having sent and written nothing.
namespace vxpy {

// True, the exception cleared, when the pending exception is of kind (an exception type,
// or a tuple of them): the one failure the caller of a read expects and answers itself.
// False, the exception left set, for any other, which is the method's to raise.
[[nodiscard]] inline bool dropped(PyObject* kind) {
    if (!PyErr_ExceptionMatches(kind)) return false;
    PyErr_Clear();
    return true;
}

// 1 when value has the attribute, 0 when its lookup raised AttributeError, -1 with
// whatever else the lookup raised.
[[nodiscard]] inline int hasAttribute(PyObject* value, const char* name) {
    // The lookup may run the value's own code, which may drop the last other reference.
    const VxPyRef held = VxPyRef::borrow(value);
    const VxPyRef attribute(PyObject_GetAttrString(value, name));
    if (attribute) return 1;
    return dropped(PyExc_AttributeError) ? 0 : -1;
}

// Whether value is a sequence, as PySequence_Check answers (an old-style instance by its
// __getitem__): 1, 0, or -1 with what the lookup raised. Only an old-style instance runs
// code here; any other value is answered by its type.
[[nodiscard]] inline int isSequence(PyObject* value) {
    return PyInstance_Check(value) ? hasAttribute(value, "__getitem__") : PySequence_Check(value);
}

// Whether value is a mapping, as PyMapping_Check answers, with the answers of isSequence.
[[nodiscard]] inline int isMapping(PyObject* value) {
    return PyInstance_Check(value) ? hasAttribute(value, "__getitem__") : PyMapping_Check(value);
}

}  // namespace vxpy

#endif
