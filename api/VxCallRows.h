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

// Every row above, for the tests and fuzz targets that walk them all.
inline constexpr const Row* all[] = {
    &ping,      &workerping, &hostping, &jobinfo, &joborder,     &supervisorconfig, &workerconfig,
    &stdoutlog, &stderrlog,  &stats,    &hist,    &queuesummary, &queuetally};

}  // namespace vxrow

#endif
