#ifndef VX_PYTHON_VXPYBINDINGLOCK_H
#define VX_PYTHON_VXPYBINDINGLOCK_H

#include <mutex>

// The module's one lock around every library call. The library keeps its process-wide
// state (settings, error, current assignment) under a lock of its own, taken inside each
// call; this one sits outside it (binding lock first, then the library's) and spans a
// method's whole library step: the call, the copies the method takes right after it of
// what the call left in library state (the error's text, the current assignment's job
// and subjob), and the module's own state the step changes (the assignment it installed).
// So what a method hands to its conversion is its own, and the lock is let go before the
// conversion starts.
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
// No Python code runs while the lock is held: a method reads its arguments before it
// takes the lock and converts its result after it let it go, and the caller's code that
// those steps run (a key's __eq__, a weakref callback or finaliser of the cycle
// collector) may wait for a lock of its own that another thread holds while it calls the
// module. Signal handlers run inside a library wait, where the lock is let go. The thread
// that holds the lock is marked all the same, and heldHere() tells a new call made on it
// to refuse rather than wait for ever.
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
