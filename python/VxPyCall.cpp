#include "python/VxPyCall.h"

#include <exception>
#include <new>

#include "core/VxInterrupt.h"
#include "core/VxLimits.h"
#include "python/VxPyCallBudget.h"

namespace {

// An exception a signal handler raised, as the interpreter holds one. Plain pointers:
// nothing may be let go without the interpreter lock when a thread ends, and every call
// takes what it kept.
struct KeptException {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    KeptException* next = nullptr;  // in a queue: the one raised after it
};

// Kept exceptions in the order their handlers raised them. It owns the nodes (made with
// new) and the references they hold.
struct KeptQueue {
    KeptException* first = nullptr;
    KeptException* last = nullptr;

    bool empty() const { return first == nullptr; }
    void push(KeptException* e) {
        (last != nullptr ? last->next : first) = e;
        last = e;
    }
    void append(KeptQueue& more) {
        if (more.empty()) return;
        (last != nullptr ? last->next : first) = more.first;
        last = more.last;
        more = KeptQueue();
    }
    // Sets the first as the current exception and lets its node go; false when empty.
    bool raiseFirst() {
        KeptException* e = first;
        if (e == nullptr) return false;
        first = e->next;
        if (first == nullptr) last = nullptr;
        PyErr_Restore(e->type, e->value, e->traceback);
        delete e;
        return true;
    }
};

// The exception a signal handler raised while a wait of this thread's innermost call was
// interrupted, kept until that call raises it, and those of handlers that raised after
// it in the same call, which come out after the call's. A call made inside a handler
// puts the outer call's aside while it runs.
thread_local KeptException t_kept;
thread_local KeptQueue t_later;

// Later exceptions of calls that have ended: each comes out at the interpreter's next
// instruction, where a signal's handler that came during the call would run, through a
// call the interpreter makes then (Py_AddPendingCall); one at a time, in their order.
thread_local KeptQueue t_waiting;
thread_local bool t_asked = false;  // whether the interpreter has that call to make

int raiseWaiting(void*);

void askForNextInstruction() {
    if (!t_asked && !t_waiting.empty()) t_asked = Py_AddPendingCall(raiseWaiting, nullptr) == 0;
}

// Made by the interpreter between two instructions of the thread that handles signals,
// the one whose calls keep handlers' exceptions: -1 with the next exception raised.
int raiseWaiting(void*) {
    t_asked = false;
    if (!t_waiting.raiseFirst()) return 0;
    askForNextInstruction();  // the next one at a later instruction
    return -1;
}

// Runs the handlers of the signals that came, with the current exception put aside; true
// with the exception a handler raised moved into kept.
bool runHandlers(KeptException& kept) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    const bool raised = VxPySignalPipe::checkSignals() != 0;
    if (raised) PyErr_Fetch(&kept.type, &kept.value, &kept.traceback);
    PyErr_Restore(type, value, traceback);
    return raised;
}

// Runs the handlers where the current exception is a handler's: one a handler raises
// now is pushed on later, to come out after it. Room is made before a handler runs;
// where there is none the signals stay pending in the interpreter, which runs their
// handlers at its next instruction. True when a handler raised, or the handlers were
// left pending.
bool runHandlersAfter(KeptQueue& later) {
    KeptException* room = new (std::nothrow) KeptException;
    if (room == nullptr) return true;
    const bool raised = runHandlers(*room);
    if (raised) {
        later.push(room);
    } else {
        delete room;
    }
    return raised;
}

// How many of the module's calls this thread is inside: more than one only where a
// signal handler that runs inside a call's wait (or the caller's code that runs while a
// call reads its arguments) calls the module again.
thread_local int t_depth = 0;

// Whether this thread converts a call's result (VxPyCall::Converting).
thread_local bool t_converting = false;

// One call's place on its thread: the depth counted, the outer call's kept exceptions and
// stopped wait put aside for as long as the call runs, and given back after.
class Nesting {
public:
    Nesting() : _outer(t_kept), _outerLater(t_later) {
        ++t_depth;
        t_kept = KeptException();
        t_later = KeptQueue();
    }
    ~Nesting() {
        --t_depth;
        t_kept = _outer;
        t_later = _outerLater;
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    const KeptException _outer;
    const KeptQueue _outerLater;
    const VxInterrupt::Resumed _resumed;  // the call waits afresh; the outer stays stopped
};

// Sets the exception the innermost call kept as the current one and moves those raised
// after it to later; false when the call kept none.
bool takeKept(KeptQueue& later) {
    if (t_kept.type == nullptr) return false;
    const KeptException kept = t_kept;
    t_kept = KeptException();
    PyErr_Restore(kept.type, kept.value, kept.traceback);
    later.append(t_later);
    return true;
}

// A signal that arrives while the interpreter lock is let go (Ctrl-C during a long wait
// on the farm) is only noted by the interpreter's C handler; its Python handler would run
// at some later bytecode, outside the script's "except KeyboardInterrupt" around the call.
// So it runs here, once the binding lock is free again (a handler may call the module)
// and the handler's records are gone; its exception is what the call raises. Where the
// call raises a handler's exception (later is given), a further one comes out after it.
PyObject* afterSignals(PyObject* result, KeptQueue* later) {
    if (later != nullptr) {
        runHandlersAfter(*later);
        return result;
    }
    KeptException raised;
    if (!runHandlers(raised)) return result;
    Py_XDECREF(result);
    PyErr_Restore(raised.type, raised.value, raised.traceback);  // in place of the method's own
    return nullptr;
}

}  // namespace

bool VxPyCall::textAt(Py_ssize_t position, VxString& out) {
    PyObject* item = position < PyTuple_GET_SIZE(_args) ? PyTuple_GET_ITEM(_args, position) : nullptr;
    // The text kind wipes a unicode's encoded copy (the text may be a password).
    if (item && (PyString_Check(item) || PyUnicode_Check(item))) return vxpy::text(item, out);
    PyErr_Format(PyExc_TypeError, "%s() argument at pos[%zd] must be a string, not %s", _method.name,
                 position, item ? Py_TYPE(item)->tp_name : "missing");
    return false;
}

// The handlers run with none of the module's locks held: the wait let them go before it
// blocked (VxPyLocks). A handler may then call the module (its calls run as any other,
// to a bounded depth) and wait for threads that do. Once the call keeps a handler's
// exception, a further handler still runs when its signal comes (one that does nothing
// leaves the wait to go on), and its exception comes out after the call's.
bool VxPyCall::signalRaised() {
    // Taken where the call let it go, counted once more where it kept it.
    const PyGILState_STATE interpreter = PyGILState_Ensure();
    VxPySignalPipe::drain();  // the handlers run next deal with what its bytes stand for
    const bool raised = t_kept.type == nullptr ? runHandlers(t_kept) : runHandlersAfter(t_later);
    PyGILState_Release(interpreter);
    return raised;
}

VxPyCall::Converting::Converting() : _outer(t_converting) { t_converting = true; }

VxPyCall::Converting::~Converting() { t_converting = _outer; }

bool VxPyCall::Converting::here() { return t_converting; }

bool VxPyCall::raiseKept() {
    if (t_kept.type == nullptr) return false;
    Py_INCREF(t_kept.type);
    Py_XINCREF(t_kept.value);
    Py_XINCREF(t_kept.traceback);
    PyErr_Restore(t_kept.type, t_kept.value, t_kept.traceback);  // the call's end takes it for good
    return true;
}

PyObject* VxPyCall::run(const VxPyMethod& method, PyObject* args) {
    assert(vxpy::holdsInterpreter());
    // A handler's exception still waiting for the interpreter's next instruction (the
    // interpreter had no room for the call that raises it, or the call comes from code
    // that runs no instruction between) comes out before this call does anything.
    if (t_waiting.raiseFirst()) return nullptr;
    // Called from the caller's code that a conversion on this thread runs (a weakref
    // callback or finaliser of the cycle collector, or a signal handler run inside that
    // code): refused, so that no result is built around another call of the module. No
    // Python code runs while this thread holds the binding lock; were it to, waiting for
    // the lock would never end, so such a call is refused as well.
    if (Converting::here() || VxPyBindingLock::heldHere()) {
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
    bool handlers = false;  // whether the call raises a handler's exception
    KeptQueue later;        // handlers' exceptions to come out after it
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
        handlers = takeKept(later);
        if (handlers) {
            Py_XDECREF(result);
            result = nullptr;
        }
        released = call._released;
    }
    // A handler returns a result or raises, never both and never neither.
    assert((result == nullptr) == (PyErr_Occurred() != nullptr));
    // The handlers of signals that came meanwhile run once the call is over, at the depth
    // of its caller, as any Python code after the call would; also after a call that kept
    // the interpreter lock and raises a handler's exception, so that what they raise comes
    // out after the exceptions it already keeps for later, in their order.
    if (released || handlers) result = afterSignals(result, handlers ? &later : nullptr);
    // The exceptions of handlers that raised after the call's own come out after it.
    t_waiting.append(later);
    askForNextInstruction();
    return result;
}
