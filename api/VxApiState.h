#ifndef VX_API_VXAPISTATE_H
#define VX_API_VXAPISTATE_H

#include "core/VxError.h"
#include "core/VxIntHash.h"
#include "core/VxString.h"

class VxAssignment;

// What the client functions keep between calls: the settings a program makes once
// (supervisor override, time-out, client log path), the reason of the last failure, the
// debug submission switch, and the job instance's assignment, work sequence numbers and
// development mode. Internal: callers reach it only through the client functions.
//
// One object for the process, made on first use and never destroyed, so no function
// running during exit meets a destroyed member. Callers hold VxApiLock while they read or
// change it. A call reads the settings once, at its start (VxCallSettings), and records
// its error there until it ends.
//
// The reason of the last failure and the supervisor override are written only through
// their setters, which count the changes: a thread's copies of them (VxThreadState), the
// objects vxerror() and vxgetsupervisor() hand out, are copied again only when they are
// behind.
class VxApiState {
public:
    static VxApiState& get();

    // Everything back to how the process starts (tests only, through VxApiTesting.h).
    void reset();
    // Makes a the current assignment, owned when the client made it. The client deletes
    // only an assignment it made itself, when another replaces it; one a caller installed
    // stays the caller's.
    void installAssignment(VxAssignment* a, bool owned);

    // The reason of the last failure that recorded one, and its changes so far.
    const VxError& error() const { return _error; }
    unsigned long long errorChanges() const { return _errorChanges; }
    void setError(const VxError& error);
    // The error itself, to be written by the caller now (counted as a change).
    VxError& errorToChange();
    // Every supervisor conversation goes to this host alone; empty: the normal selection.
    const VxString& supervisor() const { return _supervisor; }
    unsigned long long supervisorChanges() const { return _supervisorChanges; }
    void setSupervisor(const VxString& host);

    // Makes to a copy of from: its number and values, or its number alone when the values
    // cannot be copied, so that it still says what failed.
    static void copyError(VxError& to, const VxError& from);

    int timeout = 0;         // milliseconds; 0 or less: the configuration's client_timeout
    VxString clientlogpath;  // "USE_SUPERVISOR" makes the log readers ask the supervisor
    VxString debugString;    // not empty: submissions are not sent
    int debugId = 0;
    VxIntHash workSeq;                   // work id text to its last sequence number
    VxAssignment* assignment = nullptr;  // owned only when ownsAssignment
    bool ownsAssignment = false;         // the client made it (development mode, the runtime)
    int develop = 0;
    int developIndex = 0;

private:
    VxApiState() = default;

    VxError _error;
    VxString _supervisor;
    // Counted from 1, so that a copy that was never made (0) is behind.
    unsigned long long _errorChanges = 1;
    unsigned long long _supervisorChanges = 1;

    VxApiState(const VxApiState&) = delete;
    VxApiState& operator=(const VxApiState&) = delete;
};

#endif
