#ifndef VX_API_VXAPILOCK_H
#define VX_API_VXAPILOCK_H

#include <mutex>

// Held by every client function that reads or changes the client state or talks to the
// farm, for the whole call, so calls from several threads run one after the other.
// Internal helpers never take it: a function that calls another calls its unlocked form,
// since the lock is not recursive.
class VxApiLock {
public:
    VxApiLock() : _hold(mutex()) {}
    VxApiLock(const VxApiLock&) = delete;
    VxApiLock& operator=(const VxApiLock&) = delete;

private:
    // Never destroyed, like the state it guards: no call during exit meets a dead mutex.
    static std::mutex& mutex() {
        static std::mutex* m = new std::mutex();
        return *m;
    }

    std::lock_guard<std::mutex> _hold;
};

#endif
