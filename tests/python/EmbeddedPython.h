#ifndef VX_TESTS_PYTHON_EMBEDDEDPYTHON_H
#define VX_TESTS_PYTHON_EMBEDDEDPYTHON_H

// A Python 2.7 interpreter inside a test, fuzz or benchmark program, with the module
// importable as "_vx" from the program itself. Programs that include this link the
// binding's code and libpython (the build's vx_python_embed). Every file of a program may
// include it: the sanitizers' leak suppressions it defines are weak, one copy is kept.

#include <Python.h>

#include <string>

#include "python/VxPyModule.h"
#include "python/VxPyRef.h"

// The interpreter's own allocations, and those of the standard library's extension
// modules it loads (struct, ctypes), are still held at exit (it is never finalised);
// leaks of the program's code are reported as ever.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libpython2.7.so\nleak:lib-dynload/\n";
}

// Starts the interpreter on the first call: without site (no user or system
// customisation is read), with its standard library from the build's Python and with
// threads, the calling thread holding the interpreter lock afterwards as before.
inline void startPython() {
    static bool started = false;
    if (started) return;
    started = true;
    static char home[] = VX_PYTHON_HOME;
    Py_SetPythonHome(home);
    Py_NoSiteFlag = 1;
    PyImport_AppendInittab(const_cast<char*>("_vx"), init_vx);
    Py_InitializeEx(0);
    PyEval_InitThreads();
}

// The pending exception as "module.Class: message", cleared; "nothing" when none is.
inline std::string takeException() {
    if (!PyErr_Occurred()) return "nothing";
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyErr_NormalizeException(&type, &value, &trace);
    VxPyRef text(value ? PyObject_Str(value) : nullptr);
    std::string out = std::string(PyExceptionClass_Name(type)) + ": " +
                      (text && PyString_Check(text.get()) ? PyString_AS_STRING(text.get()) : "");
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    PyErr_Clear();
    return out;
}

// Runs Python source in __main__; the exception it raised (takeException), or empty.
inline std::string runPython(const char* source) {
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    VxPyRef result(PyRun_String(source, Py_file_input, globals, globals));
    return result ? std::string() : takeException();
}

// The value of a Python expression evaluated in __main__ (a new reference), or null with
// the exception pending.
inline VxPyRef evalPython(const char* expression) {
    PyObject* globals = PyModule_GetDict(PyImport_AddModule("__main__"));
    return VxPyRef(PyRun_String(expression, Py_eval_input, globals, globals));
}

// A value of __main__, borrowed.
inline PyObject* pythonGlobal(const char* name) {
    return PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
}

#endif
