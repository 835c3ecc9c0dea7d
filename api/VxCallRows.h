#ifndef VX_API_VXCALLROWS_H
#define VX_API_VXCALLROWS_H

#include "api/VxCall.h"
#include "core/VxTypeCodes.h"

// The rows of the client functions that talk to the farm: what each does differently
// within the one conversation of VxCall. Internal.
namespace vxrow {

using Row = VxCall::Row;
using HandOver = VxCall::HandOver;
using Target = VxCall::Target;

// ---- pings: success is reply tag 1; the text is built from whatever it carries ----
inline constexpr Row ping = Row("vxping", 400).accepts(1);
inline constexpr Row workerping = Row("vxworkerping", 400).to(Target::Worker).accepts(1);
inline constexpr Row hostping = Row("vxhostping", 400).to(Target::HostPort).accepts(1);

// ---- job queries ----
inline constexpr Row jobinfo = Row("vxjobinfo", 100)
                                   .unreachable(VxCall::ContactSupervisor, true)
                                   .checksError()
                                   .expects(vxtype::VxJobList, "list")
                                   .reportsBad(true, true)
                                   .hands(HandOver::Move);
inline constexpr Row joborder = Row("vxjoborder", 1002)
                                    .checksError()
                                    .expects(vxtype::VxJobList, "list")
                                    .reportsBad(true, false)
                                    .hands(HandOver::Move);

// ---- configuration queries ----
inline constexpr Row supervisorconfig = Row("vxsupervisorconfig", 111)
                                            .unreachable(VxCall::ContactSupervisor, false)
                                            .checksError()
                                            .expects(vxtype::VxConfig, "config")
                                            .reportsBad(true, false)
                                            .hands(HandOver::Assign);
inline constexpr Row workerconfig = Row("vxworkerconfig", 111)
                                        .to(Target::Worker)
                                        .unreachable(VxCall::ContactWorker, false)
                                        .checksError()
                                        .expects(vxtype::VxConfig, "config")
                                        .reportsBad(true, false)
                                        .hands(HandOver::Assign);

// Every row above, for the tests and fuzz targets that walk them all.
inline constexpr const Row* all[] = {&ping,     &workerping,       &hostping,    &jobinfo,
                                     &joborder, &supervisorconfig, &workerconfig};

}  // namespace vxrow

#endif
