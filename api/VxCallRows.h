#ifndef VX_API_VXCALLROWS_H
#define VX_API_VXCALLROWS_H

#include "api/VxCall.h"
#include "api/VxLogRows.h"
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

// ---- farm queries: nothing here changes the farm; no row keeps the client's error ----
inline constexpr Row hostinfo = Row("vxhostinfo", vxtag::HostInfo)
                                    .expects(vxtype::VxHostList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);
// The same question answered in dispatch order, where an error reply is one.
inline constexpr Row hostorder = Row("vxhostorder", vxtag::HostOrder)
                                     .checksError()
                                     .expects(vxtype::VxHostList, "list")
                                     .reportsBad(true, false)
                                     .hands(HandOver::Move);
// A worker about itself: only a host record is taken; anything else is a quiet failure.
inline constexpr Row workerinfo = Row("vxworkerinfo", vxtag::WorkerInfo)
                                      .to(Target::Worker)
                                      .clientWait()
                                      .expects(vxtype::VxHost, nullptr)
                                      .hands(HandOver::Assign);
inline constexpr Row supervisorinfo = Row("vxsupervisorinfo", vxtag::SupervisorInfo)
                                          .expects(vxtype::VxSupeList, "list")
                                          .reportsBad(true, false)
                                          .hands(HandOver::Move);
inline constexpr Row resource = Row("vxresource", vxtag::Resources)
                                    .unreachable(VxCall::ContactSupervisor, false)
                                    .checksError()
                                    .expects(vxtype::VxResourceList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);
inline constexpr Row users = Row("vxusers", vxtag::Users)
                                 .unreachable(VxCall::ContactSupervisor, false)
                                 .expects(vxtype::VxAccessList, "list")
                                 .reportsBad(true, false)
                                 .hands(HandOver::Move);
// A worker with nothing running may answer without a list: success, nothing added.
inline constexpr Row workerassign = Row("vxworkerassign", vxtag::WorkerAssignments)
                                        .to(Target::Worker)
                                        .clientWait()
                                        .expects(vxtype::VxAssignmentList, nullptr)
                                        .blankIsEmpty()
                                        .hands(HandOver::Move);
inline constexpr Row assignmentinfo = Row("vxassignmentinfo", vxtag::WorkerAssignments)
                                          .to(Target::Worker)
                                          .unreachable("Could not talk to worker", false)
                                          .onStdout()
                                          .expects(vxtype::VxAssignmentList, "list")
                                          .reportsBad(true, false)
                                          .hands(HandOver::Move);
inline constexpr Row dutyinfo = Row("vxdutyinfo", vxtag::DutyInfo)
                                    .unreachable(VxCall::ContactSupervisor, false)
                                    .checksError()
                                    .expects(vxtype::VxDutyList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);
inline constexpr Row farminfo = Row("vxfarminfo", vxtag::FarmInfo)
                                    .expects(vxtype::VxStringList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);
inline constexpr Row preferences = Row("vx_get_preferences", vxtag::GetPreferences)
                                       .unreachable(VxCall::ContactSupervisor, false)
                                       .checksError()
                                       .expects(vxtype::VxDbRows, "list")
                                       .reportsBad(true, false)
                                       .hands(HandOver::Move);
inline constexpr Row getfiles = Row("vxgetfiles", vxtag::GetFiles)
                                    .unreachable(VxCall::ContactSupervisor, false)
                                    .checksError()
                                    .expects(vxtype::VxFileList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Push);
inline constexpr Row listfiles = Row("vxlistfiles", vxtag::ListFiles)
                                     .unreachable(VxCall::ContactSupervisor, false)
                                     .checksError()
                                     .expects(vxtype::VxStringList, "list")
                                     .reportsBad(true, false)
                                     .hands(HandOver::Push);

// The farm queries, in the order of their table.
inline constexpr const Row* farmQueries[] = {
    &hostinfo,       &hostorder, &workerinfo, &supervisorinfo, &resource, &users,    &workerassign,
    &assignmentinfo, &dutyinfo,  &farminfo,   &preferences,    &getfiles, &listfiles};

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
inline constexpr const Row* all[] = {
    &ping,         &workerping,   &hostping,       &jobinfo,    &joborder,       &supervisorconfig,
    &workerconfig, &hostinfo,     &hostorder,      &workerinfo, &supervisorinfo, &resource,
    &users,        &workerassign, &assignmentinfo, &dutyinfo,   &farminfo,       &preferences,
    &getfiles,     &listfiles,    &stdoutlog,      &stderrlog,  &stats,          &hist,
    &queuesummary, &queuetally,   &command,        &top,        &bottom,         &modify};

}  // namespace vxrow

#endif
