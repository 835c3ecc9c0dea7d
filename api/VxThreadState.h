#ifndef VX_API_VXTHREADSTATE_H
#define VX_API_VXTHREADSTATE_H

#include "core/VxError.h"
#include "core/VxString.h"

// One thread's copies of the reason of the last failure and of the supervisor override
// (VxApiState), the objects vxerror() and vxgetsupervisor() hand out. Only their thread
// writes them, so it reads them through those references while the calls of other threads
// fail or set another supervisor, which write the process-wide ones.
//
// They are brought up to date under VxApiLock by the two functions themselves, the
// error at the end of a call of the thread that records a failure, and the supervisor by
// the thread's own setter; each only when the process-wide value changed since the last
// copy. A call that records nothing copies nothing, so a long reason is copied only into
// the threads that read it or fail themselves, not into every thread that once asked for
// the error. A reason read stays as it was until then, and what the thread wrote through
// a reference stays, for its own calls too, until a failing call or a setter (of any
// thread) replaces it: a call whose thread's copy is behind starts from the process-wide
// value.
//
// Made at the thread's first vxerror() or vxgetsupervisor() and deleted when the thread
// ends, after its thread_local objects; one made again by a later destructor is deleted in
// turn. A forked child keeps the forking thread's.
class VxThreadState {
public:
    // This thread's copy of the error, or of the supervisor, made when it has none and
    // brought up to date (what vxerror() and vxgetsupervisor() hand out): the caller holds
    // VxApiLock.
    static VxError& errorHere();
    static VxString& supervisorHere();
    // Brings this thread's copy of the error, or of the supervisor, up to date when it has
    // one: the caller holds VxApiLock.
    static void refreshErrorHere();
    static void refreshSupervisorHere();

    // The error this thread's next failing call starts its record from, and the supervisor
    // its calls go to: its own copies when they are up to date, else the process-wide
    // ones, which are then the newer (nothing is copied). The caller holds VxApiLock.
    static const VxError& lastError();
    static const VxString& supervisor();

private:
    VxThreadState() = default;
    VxThreadState(const VxThreadState&) = delete;
    VxThreadState& operator=(const VxThreadState&) = delete;

    // This thread's, made when it has none.
    static VxThreadState& here();
    static void forget(void* state);
    // Copies the error, or the supervisor, when VxApiState's changed since the last copy.
    void refreshError();
    void refreshSupervisor();

    VxError _error;
    VxString _supervisor;
    // The changes of VxApiState's values the copies hold: 0 before the first copy.
    unsigned long long _errorSeen = 0;
    unsigned long long _supervisorSeen = 0;
};

#endif
