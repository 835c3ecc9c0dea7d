#ifndef VX_JOB_VXSTATUS_H
#define VX_JOB_VXSTATUS_H

#include "core/VxString.h"
#include "job/VxNamedCode.h"

// Where a job, one of its instances or one of its work items stands. The codes and
// their names cross the wire and are the words users and scripts name statuses by, so
// both are fixed. Bit 0x100 marks the active statuses; every other code is done. Only
// sixteen codes have a name; any other code is kept as it is and prints as "none".
class VxStatus : public VxNamedCode {
public:
    enum Code {
        None = 0x000,
        Saved = 0x005,
        Complete = 0x010,
        Warning = 0x015,
        Failed = 0x020,
        Killed = 0x030,
        Dying = 0x105,
        Exiting = 0x106,
        Registering = 0x109,
        Blocked = 0x110,
        Paused = 0x125,
        Suspended = 0x130,
        Pending = 0x140,
        Waiting = 0x143,
        Badlogin = 0x145,
        Running = 0x150,
    };
    static constexpr int ActiveBit = 0x100;

    VxStatus() : VxNamedCode(None) {}
    VxStatus(int code) : VxNamedCode(code) {}
    VxStatus(const VxString& name) : VxNamedCode(None) { value(name); }
    VxStatus(const VxStatus& other) : VxNamedCode(other) {}
    VxStatus& operator=(const VxStatus& other) {
        VxNamedCode::operator=(other);
        return *this;
    }
    VxStatus& copy(const VxStatus& other) { return *this = other; }
    VxStatus& copy(const VxString& name) {
        value(name);
        return *this;
    }
    VxStatus& operator=(const VxString& name) { return copy(name); }

    bool active() const { return (_code & ActiveBit) != 0; }
    bool done() const { return !active(); }
    // Holds a place on a worker.
    bool assigned() const {
        return _code == Running || _code == Waiting || _code == Suspended || _code == Dying ||
               _code == Exiting;
    }
    bool none() const { return _code == None; }
    bool saved() const { return _code == Saved; }
    bool complete() const { return _code == Complete; }
    bool warning() const { return _code == Warning; }
    bool failed() const { return _code == Failed; }
    bool killed() const { return _code == Killed; }
    bool dying() const { return _code == Dying; }
    bool exiting() const { return _code == Exiting; }
    bool registering() const { return _code == Registering; }
    bool blocked() const { return _code == Blocked; }
    bool paused() const { return _code == Paused; }
    bool suspended() const { return _code == Suspended; }
    bool pending() const { return _code == Pending; }
    bool waiting() const { return _code == Waiting; }
    bool badlogin() const { return _code == Badlogin; }
    bool running() const { return _code == Running; }

    // True when word is this status's name or one of the groups "done", "active" and
    // "assigned" that holds it.
    bool equals(const VxString& word) const;

    int type() override;
    VxString typeXML() override;

protected:
    const Name* names(int& count) const override;
};

#endif
