#ifndef VX_API_VXAPILOCK_H
#define VX_API_VXAPILOCK_H

#include <mutex>

// Held by every client function that reads or changes the client state or talks to the
// farm, for the whole call, so calls from several threads run one after the other.
// Internal helpers never take it: a function that calls another calls its unlocked form,
// since the lock is not recursive.
//
// A wait for the farm (a socket wait, a retry pause) is a point where the call touches no
// client state: what it needs of it was copied before (the supervisor, the time-out) or
// is written after (the error). There a host that runs code of its own when a signal
// interrupts the wait (VxInterrupt's question) may lend the lock, as a condition
// variable's wait lends its mutex: lend() lets it go when this thread holds it, so that
// the host's code may call the library, and takeBack() takes it again before the wait
// goes on. The thread is marked while it holds the lock, which tells lend() whether it
// has anything to lend.
class VxApiLock {
public:
    VxApiLock() : _hold(mutex()) { heldMark() = true; }
    ~VxApiLock() { heldMark() = false; }
    VxApiLock(const VxApiLock&) = delete;
    VxApiLock& operator=(const VxApiLock&) = delete;

    // Whether this thread holds the lock.
    static bool heldHere() { return heldMark(); }

    // Lets the lock go when this thread holds it: true when it did, and the thread must
    // then take it back (takeBack) before its call goes on.
    static bool lend() {
        if (!heldMark()) return false;
        heldMark() = false;
        mutex().unlock();
        return true;
    }
    // Takes a lent lock back, waiting for it.
    static void takeBack() {
        mutex().lock();
        heldMark() = true;
    }

private:
    // Never destroyed, like the state it guards: no call during exit meets a dead mutex.
    static std::mutex& mutex() {
        static std::mutex* m = new std::mutex();
        return *m;
    }
    static bool& heldMark() {
        thread_local bool held = false;
        return held;
    }

    std::lock_guard<std::mutex> _hold;
};

#endif
