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
class VxApiState {
public:
    static VxApiState& get();

    // Everything back to how the process starts (tests only, through VxApiTesting.h).
    void reset();
    // Makes a the current assignment, owned when the client made it. The client deletes
    // only an assignment it made itself, when another replaces it; one a caller installed
    // stays the caller's.
    void installAssignment(VxAssignment* a, bool owned);

    VxString supervisor;     // every supervisor conversation goes to this host alone
    int timeout = 0;         // milliseconds; 0 or less: the configuration's client_timeout
    VxString clientlogpath;  // "USE_SUPERVISOR" makes the log readers ask the supervisor
    VxError error;           // the reason of the last failure that recorded one
    VxString debugString;    // not empty: submissions are not sent
    int debugId = 0;
    VxIntHash workSeq;                   // work id text to its last sequence number
    VxAssignment* assignment = nullptr;  // owned only when ownsAssignment
    bool ownsAssignment = false;         // the client made it (development mode, the runtime)
    int develop = 0;
    int developIndex = 0;

private:
    VxApiState() = default;
    VxApiState(const VxApiState&) = delete;
    VxApiState& operator=(const VxApiState&) = delete;
};

#endif
