#include "python/VxPyCall.h"

#include <exception>
#include <new>

#include "core/VxInterrupt.h"
#include "core/VxLimits.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyRef.h"

namespace {

// The exception a signal handler raised while a wait of this thread's innermost call was
// interrupted, kept until that call raises it. A call made inside a handler puts the
// outer call's aside while it runs. Plain pointers: nothing may be let go without the
// interpreter lock when a thread ends, and every call takes what it kept.
struct KeptException {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};
thread_local KeptException t_kept;

// How many of the module's calls this thread is inside: more than one only where a
// signal handler that runs inside a call's wait (or the caller's code that runs while a
// call reads its arguments) calls the module again.
thread_local int t_depth = 0;

// One call's place on its thread: the depth counted, the outer call's kept exception and
// stopped wait put aside for as long as the call runs, and given back after.
class Nesting {
public:
    Nesting() : _outer(t_kept) {
        ++t_depth;
        t_kept = KeptException();
    }
    ~Nesting() {
        --t_depth;
        t_kept = _outer;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    const KeptException _outer;
    const VxInterrupt::Resumed _resumed;  // the call waits afresh; the outer stays stopped
};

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

// The handlers run with none of the module's locks held: the wait let them go before it
// blocked (VxPyLocks). A handler may then call the module (its calls run as any other,
// to a bounded depth) and wait for threads that do.
bool VxPyCall::signalRaised() {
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
    // A handler that calls the module from inside a call's wait may be interrupted in its
    // own call's wait by the next signal, whose handler calls again: each level holds a
    // connection and some kilobytes of stack, so the nesting stops at a fixed depth.
    if (t_depth >= vxlimit::PyCallNesting) {
        PyErr_Format(PyExc_RuntimeError,
                     "%s: calls of the module made inside its own calls (from signal handlers or the "
                     "caller's code) nest at most %d deep",
                     method.name, vxlimit::PyCallNesting);
        return nullptr;
    }
    PyObject* result = nullptr;
    bool released = false;
    {
        const Nesting nesting;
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
        // A wait that gave up to a signal: the library may wait again (the outer call's
        // state comes back with the nesting). Where the call did not reach its conversion
        // (a C++ exception), the handler's exception still wins.
        VxInterrupt::clear();
        if (raiseKept()) {
            Py_XDECREF(result);
            result = nullptr;
        }
        released = call._released;
    }
    // A handler returns a result or raises, never both and never neither.
    assert((result == nullptr) == (PyErr_Occurred() != nullptr));
    // The handlers of signals that came meanwhile run once the call is over, at the depth
    // of its caller, as any Python code after the call would.
    return released ? afterSignals(result) : result;
}
