#ifndef VX_API_VXCALLROWS_H
#define VX_API_VXCALLROWS_H

#include <array>
#include <cstddef>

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

// The rows marked "kept" below keep the client's error in vxerror() when their
// conversation fails (silently, unless the row prints a line): their callers, and the
// script methods built on them, learn of a failure only from an empty or neutral answer
// and vxerror(), which then tells "the farm was never reached" from "nothing matched".

// ---- pings: success is reply tag 1; the text is built from whatever it carries; kept ----
inline constexpr Row ping = Row("vxping", vxtag::Ping).unreachable(nullptr, true).accepts(vxtag::Ok);
inline constexpr Row workerping =
    Row("vxworkerping", vxtag::Ping).to(Target::Worker).unreachable(nullptr, true).accepts(vxtag::Ok);
inline constexpr Row hostping =
    Row("vxhostping", vxtag::Ping).to(Target::HostPort).unreachable(nullptr, true).accepts(vxtag::Ok);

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

// ---- configuration queries: kept ----
inline constexpr Row supervisorconfig = Row("vxsupervisorconfig", vxtag::SupervisorConfig)
                                            .unreachable(VxCall::ContactSupervisor, true)
                                            .checksError()
                                            .expects(vxtype::VxConfig, "config")
                                            .reportsBad(true, false)
                                            .hands(HandOver::Assign);
inline constexpr Row workerconfig = Row("vxworkerconfig", vxtag::WorkerConfig)
                                        .to(Target::Worker)
                                        .unreachable(VxCall::ContactWorker, true)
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

// ---- job, work and callback commands: kept ----
// The reply's tag is looked at first: an error or a refusal is never read as a result.
// From version 530 the content must be a result, whose lists replace the caller's; what
// older supervisors send (a bare id list, or anything else) is judged in VxCommands.cpp.
// The generic command's tag is its action (tagged() per call); the top and bottom
// commands and vxmodify send their own records.
constexpr Row commandRow(const char* name, int tag) {
    return Row(name, tag)
        .unreachable(nullptr, true)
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

// ---- submission ----
// A failed conversation records the client's error silently; tags 4 and 3 record the
// peer's error; missing or foreign content only records 2052 or 2053.
inline constexpr Row submit = Row("vxsubmit", vxtag::Submit)
                                  .unreachable(nullptr, true)
                                  .checksError()
                                  .refuses(VxCall::Refusal::AsError)
                                  .expects(vxtype::VxJobList, "list")
                                  .reportsBad(false, true)
                                  .hands(HandOver::Move);
inline constexpr Row submitflagged = Row(submit).retag(vxtag::SubmitFlagged);
inline constexpr Row submitgraph = Row("vxsubmitgraph", vxtag::SubmitGraph)
                                       .checksError()
                                       .expects(vxtype::VxJobGraph, "list")
                                       .reportsBad(true, false)
                                       .hands(HandOver::Assign);
inline constexpr Row submitpost = Row("vxsubmitpost", vxtag::SubmitPost);
inline constexpr Row submitcallback = Row("vxsubmitcallback", vxtag::SubmitCallback)
                                          .checksError()
                                          .expects(vxtype::VxCallbackList, "list")
                                          .reportsBad(true, false)
                                          .hands(HandOver::Move);

// The pings', queries', commands' and submission's rows.
inline constexpr const Row* frame[] = {
    &ping,         &workerping,    &hostping,       &jobinfo,    &joborder,       &supervisorconfig,
    &workerconfig, &hostinfo,      &hostorder,      &workerinfo, &supervisorinfo, &resource,
    &users,        &workerassign,  &assignmentinfo, &dutyinfo,   &farminfo,       &preferences,
    &getfiles,     &listfiles,     &stdoutlog,      &stderrlog,  &stats,          &hist,
    &queuesummary, &queuetally,    &command,        &top,        &bottom,         &modify,
    &submit,       &submitflagged, &submitgraph,    &submitpost, &submitcallback};
// ---- administration: kept where the script method reports failures through error() ----
// Judged by their tags alone: a refusal, an error or a redirect gives 0 and is recorded.
inline constexpr Row updatepassword =
    Row("vxupdatepassword", vxtag::UpdatePassword).unreachable(nullptr, true);
inline constexpr Row checkpassword = Row("vxcheckpassword", vxtag::CheckPassword).unreachable(nullptr, true);
inline constexpr Row sendworkerconfig = Row("vxsendworkerconfig", vxtag::SendWorkerConfig);
// Only reply tag 1 grants permissions.
inline constexpr Row userperm = Row("vxadminuserperm", vxtag::SetPermissions).accepts(vxtag::Ok);
inline constexpr Row groupperm = Row("vxadmingroupperm", vxtag::SetPermissions).accepts(vxtag::Ok);
inline constexpr Row adminorder = Row("vxadmincommand", vxtag::AdminOrder)
                                      .unreachable(VxCall::ContactSupervisor, true)
                                      .checksError()
                                      .refuses(VxCall::Refusal::Refused)
                                      .expects(vxtype::VxAdminResult, "result")
                                      .reportsBad(true, false)
                                      .hands(HandOver::Steal);
inline constexpr Row admincommand = Row("vxadmincommand", vxtag::AdminCommand)
                                        .unreachable(VxCall::ContactSupervisor, true)
                                        .checksError()
                                        .refuses(VxCall::Refusal::Refused);
inline constexpr Row isadmin = Row("vxisadmin", vxtag::IsAdmin)
                                   .unreachable(VxCall::ContactSupervisor, true)
                                   .expects(vxtype::VxValue, "list")
                                   .reportsBad(true, false);
// Supervisor rows that only a refusal (code 2054) turns down.
constexpr Row refusable(const char* name, int tag, bool kept = false) {
    return Row(name, tag).unreachable(VxCall::ContactSupervisor, kept).refuses(VxCall::Refusal::Refused);
}
inline constexpr Row supervisormode = refusable("vxsupervisorsetmode", vxtag::SupervisorMode);
inline constexpr Row workerdelete = refusable("vxworkerdelete", vxtag::DeleteWorker);
inline constexpr Row workerundelete = refusable("vxworkerundelete", vxtag::UndeleteWorker);
inline constexpr Row updateresource = refusable("vxupdateresource", vxtag::UpdateResource, true);
// Worker orders: the host names the order reached, from a result (from a host list before
// 530, except for the queue order); missing content fails without a line.
constexpr Row workerOrder(const char* name, int tag, bool hostListBefore530) {
    Row r = Row(name, tag)
                .clientWait()
                .checksError()
                .expects(vxtype::VxResult, "result")
                .reportsBad(true, false)
                .quietBlank()
                .hands(HandOver::Move);
    return hostListBefore530 ? r.before530(vxtype::VxHostnameList, "list") : r;
}
inline constexpr Row workerqueue = workerOrder("vxworkerqueue", vxtag::QueueWorkers, false);
inline constexpr Row workerlock =
    workerOrder("vxworkerlock", vxtag::LockWorkers, true).unreachable(nullptr, true);
inline constexpr Row workerreboot = workerOrder("vxworkerreboot", vxtag::RebootWorkers, true);
inline constexpr Row workershutdown = workerOrder("vxworkershutdown", vxtag::ShutdownWorkers, true);
// Worker-side updates: an error reply (tag 4) gives 0.
constexpr Row workerUpdate(const char* name, int tag) {
    return Row(name, tag).to(Target::Worker).clientWait().checksError();
}
inline constexpr Row updateworkerresources =
    workerUpdate("vxworkerupdateresources", vxtag::UpdateWorkerResources).unreachable(nullptr, true);
inline constexpr Row updateworkerproperties =
    workerUpdate("vxworkerupdateproperties", vxtag::UpdateWorkerProperties).unreachable(nullptr, true);
inline constexpr Row deleteworkerresources =
    workerUpdate("vxdeleteworkerresources", vxtag::DeleteWorkerResources);
inline constexpr Row deleteworkerproperties =
    workerUpdate("vxdeleteworkerproperties", vxtag::DeleteWorkerProperties);
inline constexpr Row workerupdatevars =
    Row("vxworkerupdatevars", vxtag::UpdateWorkerVariables).to(Target::Worker).clientWait();
// Preferences: an error reply records the peer's error; a refusal is no success either.
inline constexpr Row setpreference =
    Row("vx_set_preference", vxtag::SetPreference).unreachable(VxCall::ContactSupervisor, true).checksError();
inline constexpr Row deletepreference = Row("vx_delete_preference", vxtag::DeletePreference)
                                            .unreachable(VxCall::ContactSupervisor, true)
                                            .checksError();

// The administration rows, in the order of their table.
inline constexpr const Row* admin[] = {&updatepassword,
                                       &checkpassword,
                                       &userperm,
                                       &groupperm,
                                       &adminorder,
                                       &admincommand,
                                       &supervisormode,
                                       &isadmin,
                                       &sendworkerconfig,
                                       &workerdelete,
                                       &workerundelete,
                                       &updateresource,
                                       &workerqueue,
                                       &workerlock,
                                       &workerreboot,
                                       &workershutdown,
                                       &updateworkerresources,
                                       &updateworkerproperties,
                                       &deleteworkerresources,
                                       &deleteworkerproperties,
                                       &workerupdatevars,
                                       &setpreference,
                                       &deletepreference};

// ---- the job instance's runtime ----
// The assignment from the local worker, tried again while the worker answers with an
// error; only an assignment is taken, anything else leaves none without a line.
inline constexpr Row initassign =
    Row("_vx_init_assign", vxtag::InstanceAssignment)
        .to(Target::LocalWorker)
        .unreachable("ERROR: unable to contact worker... recommending immediate shutdown.", false)
        .checksError()
        .expects(vxtype::VxAssignment, nullptr);
// The next work item, from the sub-supervisor through the client's retrying loop; the
// caller names what is missing or foreign.
inline constexpr Row requestwork = Row("vxrequestwork", vxtag::RequestWork)
                                       .to(Target::SubSupervisor)
                                       .clientWait()
                                       .retrying(1440)
                                       .expects(vxtype::VxWork, nullptr);
// The item's confirmation to the sub-supervisor, and the same notice to the local
// worker: what they answer is not looked at.
inline constexpr Row confirmwork = Row("vxrequestwork", vxtag::ReportWork)
                                       .to(Target::SubSupervisor)
                                       .clientWait()
                                       .retrying(1440)
                                       .unexamined();
inline constexpr Row noticework =
    Row("vxrequestwork", vxtag::ReportWork).to(Target::LocalWorker).clientWait().unexamined();
// A work item's report, tried again while the sub-supervisor answers with an error.
inline constexpr Row reportwork =
    Row("vxreportwork", vxtag::ReportWork).to(Target::SubSupervisor).clientWait().checksError();
// The instance's own report: its loop judges the tags itself (203 ends the process).
inline constexpr Row reportjob = Row("vxreportjob", vxtag::ReportJob).to(Target::LocalWorker).unexamined();
// Variables: job and global ones live with the supervisor, host and scoped ones with the
// local worker; deletions always go to the supervisor. Only a variable is read back.
inline constexpr Row getvariable =
    Row("vxgetvariable", vxtag::GetVariable).expects(vxtype::VxVariable, nullptr).hands(HandOver::Assign);
inline constexpr Row getworkervariable = Row(getvariable).to(Target::LocalWorker);
inline constexpr Row setvariable = Row("vxsetvariable", vxtag::SetVariable);
inline constexpr Row setworkervariable = Row(setvariable).to(Target::LocalWorker);
inline constexpr Row deletevariable = Row("vxdeletevariable", vxtag::DeleteVariable);

// The runtime's rows.
inline constexpr const Row* runtime[] = {&initassign,  &requestwork,       &confirmwork,   &noticework,
                                         &reportwork,  &reportjob,         &getvariable,   &getworkervariable,
                                         &setvariable, &setworkervariable, &deletevariable};

// ---- events: kept ----
// Only reply tag 1 says the supervisor executed the event.
inline constexpr Row trigger =
    Row("vxtrigger", vxtag::Trigger).clientWait().unreachable(nullptr, true).accepts(vxtag::Ok);
// A wait's registration and the post handed back at its end, judged by their tags alone:
// a supervisor that refused the registration will never push the post back.
inline constexpr Row waitfor = Row("vxwaitfor", vxtag::SubmitPost).unreachable(nullptr, true);
inline constexpr Row waitforend = Row("vxwaitfor", vxtag::WaitFor).unreachable(nullptr, true);

// The events' rows.
inline constexpr const Row* events[] = {&trigger, &waitfor, &waitforend};

// Every row above in one array, for the tests and fuzz targets that walk them all (a row keeps its index as
// rows are added behind).
template <size_t... N>
constexpr std::array<const Row*, (N + ...)> join(const Row* const (&... parts)[N]) {
    std::array<const Row*, (N + ...)> out{};
    const size_t sizes[] = {N...};
    const Row* const* starts[] = {parts...};
    size_t at = 0;
    for (size_t p = 0; p < sizeof...(N); ++p)
        for (size_t i = 0; i < sizes[p]; ++i)
            out[at++] = starts[p][i];
    return out;
}
inline constexpr auto all = join(frame, admin, runtime, events);

}  // namespace vxrow

#endif
