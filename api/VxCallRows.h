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

// Every row above, for the tests and fuzz targets that walk them all.
inline constexpr const Row* all[] = {&ping,          &workerping,       &hostping,     &jobinfo,
                                     &joborder,      &supervisorconfig, &workerconfig, &submit,
                                     &submitflagged, &submitgraph,      &submitpost,   &submitcallback};

}  // namespace vxrow

#endif
