#ifndef VX_PYTHON_VXPYINTERPRETERRELEASE_H
#define VX_PYTHON_VXPYINTERPRETERRELEASE_H

#include <Python.h>

// Lets the interpreter lock go for the life of the object and takes it back after,
// also when an exception passes.
class VxPyInterpreterRelease {
public:
    VxPyInterpreterRelease() : _thread(PyEval_SaveThread()) {}
    ~VxPyInterpreterRelease() { PyEval_RestoreThread(_thread); }
    VxPyInterpreterRelease(const VxPyInterpreterRelease&) = delete;
    VxPyInterpreterRelease& operator=(const VxPyInterpreterRelease&) = delete;

private:
    PyThreadState* _thread;
};

#endif
