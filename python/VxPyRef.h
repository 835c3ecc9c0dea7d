#ifndef VX_PYTHON_VXPYREF_H
#define VX_PYTHON_VXPYREF_H

#include <Python.h>

// One owned reference to a Python object, released when the holder goes: every object a
// handler or converter makes is held by one of these until it is handed to the
// interpreter with release(), so no exception or early return leaks it.
class VxPyRef {
public:
    VxPyRef() = default;
    // Takes over a new reference (null allowed).
    explicit VxPyRef(PyObject* owned) : _object(owned) {}
    ~VxPyRef() { Py_XDECREF(_object); }
    VxPyRef(const VxPyRef&) = delete;
    VxPyRef& operator=(const VxPyRef&) = delete;
    VxPyRef(VxPyRef&& other) noexcept : _object(other._object) { other._object = nullptr; }
    VxPyRef& operator=(VxPyRef&& other) noexcept {
        if (this != &other) {
            Py_XDECREF(_object);
            _object = other._object;
            other._object = nullptr;
        }
        return *this;
    }

    // A new reference to a borrowed object.
    static VxPyRef borrow(PyObject* borrowed) {
        Py_XINCREF(borrowed);
        return VxPyRef(borrowed);
    }

    PyObject* get() const { return _object; }
    explicit operator bool() const { return _object != nullptr; }
    // Hands the reference to the caller.
    PyObject* release() {
        PyObject* object = _object;
        _object = nullptr;
        return object;
    }

private:
    PyObject* _object = nullptr;
};

#endif
