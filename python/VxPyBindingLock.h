#ifndef VX_PYTHON_VXPYBINDINGLOCK_H
#define VX_PYTHON_VXPYBINDINGLOCK_H

#include <mutex>

// The module's one lock around every library call and the conversion of what it
// returned. The library keeps its process-wide state (settings, error, current
// assignment) under a lock of its own, taken inside each call; this one sits outside it
// (binding lock first, then the library's) and spans the conversion as well, so what a
// call hands back that points into library state stays as it was until it is converted.
//
// Neither lock is held across a wait: the library's waits let both go before they block
// and take them back after (VxPyLocks), so a call holds them only for its stretches
// between waits, and other calls, signal handlers and forks never wait for the farm.
//
// Lock order: the binding lock, then the interpreter lock. Nobody waits for the binding
// lock while holding the interpreter lock: a method that lets the interpreter lock go does
// so before taking the binding lock, and one that keeps it first only tries the binding
// lock and lets the interpreter lock go for as long as it waits. So a call that keeps the
// interpreter lock never freezes the interpreter behind a long call of another thread.
//
// Python code runs while the lock is held (a conversion's new objects start the cycle
// collector, which runs weakref callbacks and finalisers), and may call the module again
// on the same thread. Such a call must neither wait for the lock nor try it again: the
// thread that holds the lock is marked, and heldHere() tells a new call to refuse. Signal
// handlers run inside a library wait, where the lock is let go, so their calls run as any
// other.
class VxPyBindingLock {
public:
    static std::mutex& mutex();

    // Whether this thread holds the lock.
    static bool heldHere();

    // For a library wait: lets the lock go when this thread holds it, clearing the mark;
    // true when it did. takeBack() then waits for it again and marks the thread, never
    // while holding the interpreter lock; tryTakeBack() takes it only when it is free.
    static bool lend();
    static void takeBack();
    static bool tryTakeBack();

    // For the child of a fork: the lock made anew, held only when the forking thread held
    // it. Another thread may have held it, which the child does not have.
    static void renew();

    // The lock as one call holds it: taken by take() or tryTake(), let go with the object.
    // The thread is marked as holding it for as long as it does.
    class Held {
    public:
        Held() = default;
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        // Waits for the lock; never while holding the interpreter lock.
        void take();
        // Takes the lock if it is free: true when it did.
        bool tryTake();

    private:
        bool _held = false;
    };
};

#endif
