#ifndef VX_PYTHON_VXPYMETHOD_H
#define VX_PYTHON_VXPYMETHOD_H

class VxPyCall;
struct _object;
typedef _object PyObject;

// Whether a method lets the interpreter lock go around its library call. Released: other
// interpreter threads run while the call waits on the network or on child processes.
// Kept: the call is short or must not let other threads in (the job-instance runtime,
// triggers, the text utilities).
enum class VxPyLockRule { Released, Kept };

// A method's handler: reads the arguments, makes its one library call through the call's
// frame and returns a new reference, or null with an exception set.
using VxPyHandler = PyObject* (*)(VxPyCall& call);

// One row of the module's method table.
struct VxPyMethod {
    const char* name;
    VxPyHandler handler;
    const char* format;  // the PyArg_ParseTuple format, or null: read by position or none
    VxPyLockRule lock;
    const char* doc;  // or null
};

#endif
