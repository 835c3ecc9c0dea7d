/*
 * Ties each named command function to the action code it sends and the kind of id it hands back.
 * VxCommands.cpp expands a macro for each row, which passes the row's code to the shared command
 * path and checks its kind at compile time. The rows are constexpr because that check needs
 * constants.
 */
#ifndef VX_API_VXCOMMANDWRAPPER_H
#define VX_API_VXCOMMANDWRAPPER_H

#include "net/VxTags.h"

// One named command function: the action it sends and the kind of id it hands back.
// Internal: the functions of VxApi.h are defined from these rows.
struct VxCommandWrapper {
    // Only asserted by the macro; the form named beside it picks jobids, workids or callbackids
    // from the result, so the two must agree.
    enum Kind { Job, Work, Callback };
    const char* name;
    // Must fall within a kAccepted range, or the command returns 0 before anything is sent.
    int code;
    Kind kind;
};

namespace vxwrapper {

using W = VxCommandWrapper;

inline constexpr W vxremove{"vxremove", vxtag::RemoveJob, W::Job};
inline constexpr W vxkill{"vxkill", vxtag::KillJob, W::Job};
inline constexpr W vxinterrupt{"vxinterrupt", vxtag::InterruptJob, W::Job};
inline constexpr W vxpreempt{"vxpreempt", vxtag::PreemptJob, W::Job};
inline constexpr W vxblock{"vxblock", vxtag::BlockJob, W::Job};
inline constexpr W vxunblock{"vxunblock", vxtag::UnblockJob, W::Job};
inline constexpr W vxsuspend{"vxsuspend", vxtag::SuspendJob, W::Job};
inline constexpr W vxresume{"vxresume", vxtag::ResumeJob, W::Job};
inline constexpr W vxrequeue{"vxrequeue", vxtag::RequeueJob, W::Job};
inline constexpr W vxretry{"vxretry", vxtag::RetryJob, W::Job};
inline constexpr W vxmigrate{"vxmigrate", vxtag::MigrateJob, W::Job};
inline constexpr W vxshove{"vxshove", vxtag::ShoveJob, W::Job};
inline constexpr W vxretire{"vxretire", vxtag::RetireJob, W::Job};
inline constexpr W vxreset{"vxreset", vxtag::ResetJob, W::Job};
inline constexpr W vxretrywork{"vxretrywork", vxtag::RetryWork, W::Work};
inline constexpr W vxkillwork{"vxkillwork", vxtag::KillWork, W::Work};
inline constexpr W vxblockwork{"vxblockwork", vxtag::BlockWork, W::Work};
inline constexpr W vxunblockwork{"vxunblockwork", vxtag::UnblockWork, W::Work};
inline constexpr W vxrequeuework{"vxrequeuework", vxtag::RequeueWork, W::Work};
inline constexpr W vxcompletework{"vxcompletework", vxtag::CompleteWork, W::Work};
inline constexpr W vxretirework{"vxretirework", vxtag::RetireWork, W::Work};
// A reply below version 530 can fill only job or work ids, so the caller's callback list then
// gains nothing.
inline constexpr W vxremovecallback{"vxremovecallback", vxtag::RemoveCallback, W::Callback};

// A new row has to be added here by hand; vxtop, vxbottom and vxmodify have none, since they go
// through jobsInto.
inline constexpr const W* all[] = {
    &vxremove,      &vxkill,         &vxinterrupt,  &vxpreempt,       &vxblock,     &vxunblock,
    &vxsuspend,     &vxresume,       &vxrequeue,    &vxretry,         &vxmigrate,   &vxshove,
    &vxretire,      &vxreset,        &vxretrywork,  &vxkillwork,      &vxblockwork, &vxunblockwork,
    &vxrequeuework, &vxcompletework, &vxretirework, &vxremovecallback};

}  // namespace vxwrapper

#endif
