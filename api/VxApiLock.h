#ifndef VX_API_VXAPILOCK_H
#define VX_API_VXAPILOCK_H

#include <mutex>

#include "api/VxApiFork.h"
#include "api/VxCallSettings.h"
#include "core/VxWait.h"

// Held by every client function that reads or changes the client state or talks to the
// farm, so calls from several threads do their work between waits one after the other.
// Internal helpers never take it: a function that calls another calls its unlocked form,
// since the lock is not recursive.
//
// A wait for the farm (a socket wait, a retry pause) holds no lock (VxWait): the call
// lets it go before it blocks and takes it back after, as a condition variable's wait
// lends its mutex, so calls of other threads overlap with it in their own waits. Nothing
// of the client state is touched while the lock is let go: what a call needs of it was
// copied before (the supervisor, the time-out), what it finds is written after (the
// error). The thread is marked while it holds the lock, which tells lend() whether it has
// anything to let go.
class VxApiLock {
public:
    VxApiLock() : _hold((registerWaits(), mutex())) { heldMark() = true; }
    ~VxApiLock() { heldMark() = false; }
    VxApiLock(const VxApiLock&) = delete;
    VxApiLock& operator=(const VxApiLock&) = delete;

    // Whether this thread holds the lock.
    static bool heldHere() { return heldMark(); }

    // Lets the lock go when this thread holds it: true when it did, and the thread must
    // then take it back (takeBack, or tryTakeBack until it succeeds) before its call goes
    // on.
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
    // Takes a lent lock back if it is free: true when it did.
    static bool tryTakeBack() {
        if (!mutex().try_lock()) return false;
        heldMark() = true;
        return true;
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
    // The library's waits let this lock go, unless a host has said how to let go its
    // locks and this one together; its fork handlers take it.
    static void registerWaits() {
        static const VxWait::Hooks hooks = {[]() -> unsigned { return lend() ? 1u : 0u; },
                                            [](unsigned let) {
                                                if (let != 0) takeBack();
                                            }};
        static const bool registered = (VxWait::library(&hooks), VxApiFork::install(), true);
        (void)registered;
    }

    std::lock_guard<std::mutex> _hold;
    // What the call reads of the settings, taken with the lock, in force until it ends.
    VxCallSettings::Taken _settings;
};

#endif
