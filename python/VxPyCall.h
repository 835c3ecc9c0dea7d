#ifndef VX_PYTHON_VXPYCALL_H
#define VX_PYTHON_VXPYCALL_H

#include <Python.h>

#include <cassert>
#include <utility>

#include "python/VxPyBindingLock.h"
#include "python/VxPyConvert.h"
#include "python/VxPyInterpreterRelease.h"
#include "python/VxPyMethod.h"
#include "python/VxPySignalPipe.h"

// The one frame every method runs in. A handler reads its arguments (copying every text
// into a VxString while the interpreter lock is held), then makes its library call with
// library(call, convert): the call under the binding lock, the interpreter lock let go
// or kept as the method's row says, then the conversion of the result with the
// interpreter lock held and none of the module's locks. A conversion's new objects start
// the cycle collector, which runs the caller's weakref callbacks and finalisers; these
// may wait for a lock of the caller's own that another thread holds while it calls the
// module, so that call must not wait for the converting one. A call therefore copies,
// under the binding lock, whatever of the library's shared state its result shows (the
// error's text, the current assignment's records), and its conversion reads only the
// call's own objects.
//
// run() keeps C++ exceptions from the interpreter: std::bad_alloc becomes MemoryError,
// any other RuntimeError. After a method that let the interpreter lock go, or that raises
// a signal handler's exception, it runs the handlers of the signals that came meanwhile.
//
// Python code that runs during a conversion and calls the module again on the same
// thread gets RuntimeError from that call; the converting call goes on. A call made
// while a method reads its arguments runs as any other.
//
// Ctrl-C: signals that came while the arguments were read are handled before the library
// call, and one whose handler raises ends the method with that, nothing sent. A signal
// that interrupts one of the library's waits, or that came on the main thread before the
// wait began (VxPySignalPipe), has its handlers run at once (signalRaised,
// the library's VxInterrupt question), with none of the module's locks held (the wait let
// them go), so that a handler may call the module and wait for other threads that do; its
// calls nest to a fixed depth, and each keeps its own handler's exception. When one raises, the
// wait gives up, the library call ends with its failure, and the method raises the
// handler's exception instead of converting the result; when none does, the wait goes
// on and the call ends as it would have without the signal. A handler that raises after
// that, in a wait of the call's clean-up (waitfor's hand-back) or once its waits are
// over, has its exception come out after the method's, at the interpreter's next
// instruction, as Python raises that of a signal that came during any call: no handler's
// exception is lost, and a handler that does not raise lets the clean-up go on.
class VxPyCall {
public:
    VxPyCall(const VxPyMethod& method, PyObject* args) : _method(method), _args(args) {}

    const VxPyMethod& method() const { return _method; }
    PyObject* args() const { return _args; }

    // Reads the arguments with the method's format; false with the parser's exception.
    template <class... Out>
    bool parse(Out... out) {
        assert(_method.format != nullptr);
        return PyArg_ParseTuple(_args, const_cast<char*>(_method.format), out...) != 0;
    }

    // The text at a position of the arguments, read as the interpreter's character data
    // of a str (a unicode of ASCII characters passes too). False with TypeError naming the
    // position when the item is missing or of another type, or with the error of a unicode
    // that does not encode.
    bool textAt(Py_ssize_t position, VxString& out);

    // Runs call() (the library call, which must not touch Python objects) and then
    // convert() (which builds the result: a new reference, or null with an exception).
    // Null with a signal handler's exception instead when a handler raises for a signal
    // that came while the arguments were read (call() is not made) or that made one of
    // its waits give up (convert() is not made).
    template <class Library, class Convert>
    PyObject* library(Library&& call, Convert&& convert) {
        assert(vxpy::holdsInterpreter());
        const VxPySignalPipe::Watch watch;  // the waits also end for a signal that came before
        if (VxPySignalPipe::checkSignals() != 0) return nullptr;
        if (_method.lock == VxPyLockRule::Released) {
            _released = true;
            const VxPyInterpreterRelease interpreter;
            VxPyBindingLock::Held binding;  // let go before the interpreter lock is taken back
            binding.take();
            std::forward<Library>(call)();
        } else {
            VxPyBindingLock::Held binding;
            if (!binding.tryTake()) {
                _released = true;
                const VxPyInterpreterRelease interpreter;
                binding.take();
            }
            std::forward<Library>(call)();
        }
        if (raiseKept()) return nullptr;
        const Converting converting;
        return std::forward<Convert>(convert)();
    }

    // The library's question when a signal interrupts one of its waits: runs the signal
    // handlers (the wait holds none of the module's locks), taking the interpreter lock
    // where the call let it go. True, with the exception kept for the call to raise,
    // when a handler raised.
    static bool signalRaised();

    // Runs the method's handler for one call from the interpreter.
    static PyObject* run(const VxPyMethod& method, PyObject* args);

private:
    // Marks this thread as converting a result for the object's life, so that run()
    // refuses the calls the caller's code makes meanwhile on this thread.
    class Converting {
    public:
        Converting();
        ~Converting();
        Converting(const Converting&) = delete;
        Converting& operator=(const Converting&) = delete;

        // Whether this thread is converting a result.
        static bool here();

    private:
        const bool _outer;
    };

    // Sets the exception a signal handler raised during a wait of this thread's call as
    // the current one (the call keeps it for its end); false when there is none.
    static bool raiseKept();

    const VxPyMethod& _method;
    PyObject* _args;
    bool _released = false;  // whether library() let the interpreter lock go
};

#endif
