#include "python/VxPyCall.h"

#include <exception>
#include <new>
#include <optional>

#include "api/VxApiLock.h"
#include "core/VxInterrupt.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyRef.h"

namespace {

// The exception a signal handler raised while a wait of this thread's library call was
// interrupted, kept until the call raises it. Plain pointers: nothing may be let go
// without the interpreter lock when a thread ends, and every call takes what it kept.
struct KeptException {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};
thread_local KeptException t_kept;

}  // namespace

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

// The handlers run with none of the call's locks held: a wait touches no state of the
// library's or the module's (see VxApiLock), so the locks are lent for as long as the
// handlers run, as a condition variable's wait lends its mutex. A handler may then call
// the module (its calls run as any other) and wait for threads that do. The locks come
// back in their order, binding lock first, and never while this thread holds the
// interpreter lock, which a call whose row keeps it does across the wait.
bool VxPyCall::signalRaised() {
    const bool library = VxApiLock::lend();
    const bool binding = VxPyBindingLock::lend();
    const bool kept = vxpy::holdsInterpreter();
    // Taken where the call let it go, counted once more where it kept it.
    const PyGILState_STATE interpreter = PyGILState_Ensure();
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    const bool raised = PyErr_CheckSignals() != 0;
    if (raised) {
        if (t_kept.type == nullptr) {
            PyErr_Fetch(&t_kept.type, &t_kept.value, &t_kept.traceback);
        } else {
            PyErr_Clear();  // the first handler's exception is the one the call raises
        }
    }
    PyErr_Restore(type, value, traceback);
    PyGILState_Release(interpreter);
    if (library || binding) {
        std::optional<VxPyInterpreterRelease> let;
        if (kept) let.emplace();
        if (binding) VxPyBindingLock::takeBack();
        if (library) VxApiLock::takeBack();
    }
    return raised;
}

bool VxPyCall::raiseKept() {
    if (t_kept.type == nullptr) return false;
    const KeptException kept = t_kept;
    t_kept = KeptException();
    PyErr_Restore(kept.type, kept.value, kept.traceback);
    return true;
}

PyObject* VxPyCall::run(const VxPyMethod& method, PyObject* args) {
    assert(vxpy::holdsInterpreter());
    // Called from Python code that runs inside one of the module's calls on this thread,
    // while that call holds the binding lock: waiting for it would never end.
    if (VxPyBindingLock::heldHere()) {
        PyErr_Format(PyExc_RuntimeError, "%s: the module was called from inside one of its own calls",
                     method.name);
        return nullptr;
    }
    PyObject* result = nullptr;
    VxPyCall call(method, args);
    const VxPyCallBudget::Scope budget(true);
    try {
        result = method.handler(call);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_Format(PyExc_RuntimeError, "%s: %s", method.name, e.what());
    } catch (...) {
        PyErr_Format(PyExc_RuntimeError, "%s: unexpected failure", method.name);
    }
    // A wait that gave up to a signal: the library may wait again. Where the call did not
    // reach its conversion (a C++ exception), the handler's exception still wins.
    VxInterrupt::clear();
    if (raiseKept()) {
        Py_XDECREF(result);
        result = nullptr;
    }
    // A handler returns a result or raises, never both and never neither.
    assert((result == nullptr) == (PyErr_Occurred() != nullptr));
    return call._released ? afterSignals(result) : result;
}
