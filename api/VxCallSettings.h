#ifndef VX_API_VXCALLSETTINGS_H
#define VX_API_VXCALLSETTINGS_H

#include <memory>

#include "core/VxError.h"
#include "core/VxString.h"

class VxClientConfig;

// What one client call uses of the settings, and the error it records.
//
// The settings: the supervisor override (as this thread sees it, VxThreadState), the
// time-out, the client log path and the debug submission switch as VxApiState held them
// when the call began, and the client configuration (ports, hosts, defaults) as read at the call's
// first need of it. Every conversation of the call (a submit's question about the
// p-agenda bound and its send, the chunks of a log read, a wait's registration and its
// hand-back) reads these, never the state itself, so a setting that another thread or a
// signal handler changes while the call waits takes effect at the next call and the call
// never splits across two supervisors.
//
// The error: what a call records for vxerror() it writes into its own record
// (errorToRecord) and VxApiState takes it once, when the call ends, after its last wait;
// so a call that fails in one conversation and then waits in another never shows a
// half-finished error to the calls that end meanwhile, and the error another thread's
// call records during its waits is not mixed into its own.
//
// VxApiLock takes one when it is taken and keeps it in force on its thread (InForce)
// until it is let go; a call nested on the same thread (a signal handler's, inside a
// wait) takes its own and puts the outer one back when it ends. Copies share the one
// reading of the configuration; a copy may be put in force again by a later stretch of
// the same call (vxwaitfor's hand-back).
class VxCallSettings {
public:
    // The settings as VxApiState holds them now: the caller holds VxApiLock.
    VxCallSettings();

    const VxString& supervisor() const { return _supervisor; }
    // The time-out set (vxsettimeout); 0 or less: none.
    int timeout() const { return _timeout; }
    // The time-out of a conversation: the one set when above 0, else the configuration's.
    int conversationTimeout() const;
    const VxString& clientlogpath() const { return _clientlogpath; }
    // Submissions are not sent (vx_debug).
    bool debugSubmission() const { return _debugSubmission; }
    // The client configuration, read once by the first of the copies that asks.
    const VxClientConfig& config() const;

    // The settings of the call this thread is in (the innermost in force); null outside
    // every call.
    static const VxCallSettings* current();
    // Those of this thread's call, or, outside every call, the state's as it is now.
    static VxCallSettings here();

    // Puts settings in force on this thread for its life, and those before it back after.
    class InForce {
    public:
        explicit InForce(const VxCallSettings& settings);
        ~InForce();
        InForce(const InForce&) = delete;
        InForce& operator=(const InForce&) = delete;

    private:
        const VxCallSettings* _before;
    };

    // The error record of this thread's call: a copy of the last failure as this thread
    // sees it (VxThreadState::lastError) made at the call's first record, which the state
    // takes when the call ends; outside every call the state's own.
    static VxError& errorToRecord();

    // Settings taken now and kept in force for the life of the holder (VxApiLock's),
    // with the error record of the call, handed to VxApiState at its end.
    class Taken;

private:
    struct Reading;

    VxString _supervisor;
    int _timeout;
    VxString _clientlogpath;
    bool _debugSubmission;
    std::shared_ptr<Reading> _reading;
};

class VxCallSettings::Taken {
public:
    Taken();
    ~Taken();
    Taken(const Taken&) = delete;
    Taken& operator=(const Taken&) = delete;

private:
    friend class VxCallSettings;

    VxCallSettings _settings;
    InForce _inForce;
    Taken* _outer;                    // the call this one is nested in on this thread
    std::unique_ptr<VxError> _error;  // null until the call records one
};

#endif
