#ifndef VX_API_VXTHREADSTATE_H
#define VX_API_VXTHREADSTATE_H

#include "core/VxError.h"
#include "core/VxString.h"

// One thread's copies of the reason of the last failure and of the supervisor override
// (VxApiState), the objects vxerror() and vxgetsupervisor() hand out. Only their thread
// writes them, so it reads them through those references while the calls of other threads
// fail or set another supervisor, which write the process-wide ones.
//
// They are brought up to date under VxApiLock at the end of each call of the thread and
// by the two functions themselves, and only when the process-wide value changed since the
// last copy: a reason read stays as it was until a failing call (of any thread) replaces
// it, and what the thread wrote through a reference stays, for its own calls too, until
// then.
//
// Made at the thread's first vxerror() or vxgetsupervisor() and deleted when the thread
// ends, after its thread_local objects; one made again by a later destructor is deleted in
// turn. A forked child keeps the forking thread's.
class VxThreadState {
public:
    // This thread's, made when it has none and brought up to date: the caller holds
    // VxApiLock.
    static VxThreadState& here();
    // Brings this thread's up to date when it has one: the caller holds VxApiLock.
    static void refreshHere();

    // The error this thread's next failing call starts its record from, and the supervisor
    // its calls go to: its own copies, brought up to date, when it has them, else the
    // process-wide ones. The caller holds VxApiLock.
    static const VxError& lastError();
    static const VxString& supervisor();

    VxError& error() { return _error; }
    VxString& supervisorCopy() { return _supervisor; }

private:
    VxThreadState() = default;
    VxThreadState(const VxThreadState&) = delete;
    VxThreadState& operator=(const VxThreadState&) = delete;

    static VxThreadState* made();
    static void forget(void* state);
    // Copies what changed of VxApiState since the last copy.
    void refresh();

    VxError _error;
    VxString _supervisor;
    // The changes of VxApiState's values the copies hold: 0 before the first copy.
    unsigned long long _errorSeen = 0;
    unsigned long long _supervisorSeen = 0;
};

#endif
