#ifndef VX_PYTHON_VXPYBINDINGLOCK_H
#define VX_PYTHON_VXPYBINDINGLOCK_H

#include <mutex>

// The module's one lock around every library call and the conversion of what it
// returned. The library keeps its process-wide state (settings, error, current
// assignment) under a lock of its own, taken inside each call; this one sits outside it
// (binding lock first, then the library's) and spans the conversion as well, so what a
// call hands back that points into library state stays as it was until it is converted.
//
// Lock order: the binding lock, then the interpreter lock. Nobody waits for the binding
// lock while holding the interpreter lock: a method that lets the interpreter lock go does
// so before taking the binding lock, and one that keeps it first only tries the binding
// lock and lets the interpreter lock go for as long as it waits. So a call that keeps the
// interpreter lock never freezes the interpreter behind a long call of another thread.
class VxPyBindingLock {
public:
    static std::mutex& mutex();
};

#endif
