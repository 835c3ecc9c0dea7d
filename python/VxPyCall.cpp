#include "python/VxPyCall.h"

#include <exception>
#include <new>

#include "python/VxPyRef.h"

bool VxPyCall::textAt(Py_ssize_t position, VxString& out) {
    PyObject* item = position < PyTuple_GET_SIZE(_args) ? PyTuple_GET_ITEM(_args, position) : nullptr;
    if (item && PyUnicode_Check(item)) {
        VxPyRef encoded(PyUnicode_AsEncodedString(item, nullptr, nullptr));
        const bool read = encoded && vxpy::text(encoded.get(), out);
        vxpy::wipeTemporary(encoded.get());  // the text may be a password
        return read;
    }
    if (item && PyString_Check(item)) return vxpy::text(item, out);
    PyErr_Format(PyExc_TypeError, "%s() argument at pos[%zd] must be a string, not %s", _method.name,
                 position, item ? Py_TYPE(item)->tp_name : "missing");
    return false;
}

// A signal that arrives while the interpreter lock is let go (Ctrl-C during a long wait
// on the farm) is only noted by the interpreter's C handler; its Python handler would run
// at some later bytecode, outside the script's "except KeyboardInterrupt" around the call.
// So it runs here, once the binding lock is free again (a handler may call the module)
// and the handler's records are gone; its exception is what the call raises.
PyObject* VxPyCall::afterSignals(PyObject* result) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyErr_CheckSignals() != 0) {
        Py_XDECREF(result);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        return nullptr;
    }
    PyErr_Restore(type, value, traceback);
    return result;
}

PyObject* VxPyCall::run(const VxPyMethod& method, PyObject* args) {
    assert(vxpy::holdsInterpreter());
    PyObject* result = nullptr;
    VxPyCall call(method, args);
    try {
        result = method.handler(call);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_Format(PyExc_RuntimeError, "%s: %s", method.name, e.what());
    } catch (...) {
        PyErr_Format(PyExc_RuntimeError, "%s: unexpected failure", method.name);
    }
    // A handler returns a result or raises, never both and never neither.
    assert((result == nullptr) == (PyErr_Occurred() != nullptr));
    return call._released ? afterSignals(result) : result;
}
