#ifndef VX_API_VXCALLROWS_H
#define VX_API_VXCALLROWS_H

#include "api/VxCall.h"
#include "core/VxTypeCodes.h"
#include "net/VxTags.h"

// The rows of the client functions that talk to the farm: what each does differently
// within the one conversation of VxCall. Internal.
namespace vxrow {

using Row = VxCall::Row;
using HandOver = VxCall::HandOver;
using Target = VxCall::Target;

// ---- pings: success is reply tag 1; the text is built from whatever it carries ----
inline constexpr Row ping = Row("vxping", vxtag::Ping).accepts(vxtag::Ok);
inline constexpr Row workerping = Row("vxworkerping", vxtag::Ping).to(Target::Worker).accepts(vxtag::Ok);
inline constexpr Row hostping = Row("vxhostping", vxtag::Ping).to(Target::HostPort).accepts(vxtag::Ok);

// ---- job queries ----
inline constexpr Row jobinfo = Row("vxjobinfo", vxtag::JobInfo)
                                   .unreachable(VxCall::ContactSupervisor, true)
                                   .checksError()
                                   .expects(vxtype::VxJobList, "list")
                                   .reportsBad(true, true)
                                   .hands(HandOver::Move);
inline constexpr Row joborder = Row("vxjoborder", vxtag::JobOrder)
                                    .checksError()
                                    .expects(vxtype::VxJobList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);

// ---- configuration queries ----
inline constexpr Row supervisorconfig = Row("vxsupervisorconfig", vxtag::SupervisorConfig)
                                            .unreachable(VxCall::ContactSupervisor, false)
                                            .checksError()
                                            .expects(vxtype::VxConfig, "config")
                                            .reportsBad(true, false)
                                            .hands(HandOver::Assign);
inline constexpr Row workerconfig = Row("vxworkerconfig", vxtag::WorkerConfig)
                                        .to(Target::Worker)
                                        .unreachable(VxCall::ContactWorker, false)
                                        .checksError()
                                        .expects(vxtype::VxConfig, "config")
                                        .reportsBad(true, false)
                                        .hands(HandOver::Assign);

// ---- job, work and callback commands ----
// The reply's tag is looked at first: an error or a refusal is never read as a result.
// From version 530 the content must be a result, whose lists replace the caller's; what
// older supervisors send (a bare id list, or anything else) is judged in VxCommands.cpp.
// The generic command's tag is its action (tagged() per call); the top and bottom
// commands and vxmodify send their own records.
constexpr Row commandRow(const char* name, int tag) {
    return Row(name, tag)
        .checksError()
        .refuses(VxCall::Refusal::Refused)
        .expects(vxtype::VxResult, "report")
        .reportsBad(true, false)
        .hands(HandOver::Steal);
}
inline constexpr Row command = commandRow("vxcommand", 0);
inline constexpr Row top = commandRow("vxtop", vxtag::BumpJob);
inline constexpr Row bottom = commandRow("vxbottom", vxtag::BumpJob);
inline constexpr Row modify = commandRow("vxmodify", vxtag::ModifyJob);

// Every row above, for the tests and fuzz targets that walk them all.
inline constexpr const Row* all[] = {&ping,     &workerping,       &hostping,     &jobinfo,
                                     &joborder, &supervisorconfig, &workerconfig, &command,
                                     &top,      &bottom,           &modify};

}  // namespace vxrow

#endif
