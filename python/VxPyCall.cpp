#include "python/VxPyCall.h"

#include <exception>
#include <new>

PyObject* VxPyCall::run(const VxPyMethod& method, PyObject* args) {
    assert(vxpy::holdsInterpreter());
    PyObject* result = nullptr;
    try {
        VxPyCall call(method, args);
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
    return result;
}
