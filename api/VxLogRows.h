#ifndef VX_API_VXLOGROWS_H
#define VX_API_VXLOGROWS_H

#include "api/VxCall.h"
#include "core/VxTypeCodes.h"
#include "net/VxTags.h"

// The rows of the log, history and queue-count readers: supervisor conversations under
// the set time-out, silent when the conversation fails, tag 4 not treated apart (so only
// the rule that refusals, errors and redirects never succeed applies), a list moved
// behind what the caller's list holds. Internal.
namespace vxrow {

inline constexpr VxCall::Row logList(const char* name, int tag, int code) {
    return VxCall::Row(name, tag).expects(code, "list").reportsBad(true, false).hands(VxCall::HandOver::Move);
}

inline constexpr VxCall::Row stdoutlog = logList("vxstdout", vxtag::StdoutLog, vxtype::VxLogList);
inline constexpr VxCall::Row stderrlog = logList("vxstderr", vxtag::StderrLog, vxtype::VxLogList);
inline constexpr VxCall::Row stats = logList("vxstats", vxtag::Stats, vxtype::VxLogList);
inline constexpr VxCall::Row hist = logList("vxhist", vxtag::History, vxtype::VxHistoryList);
inline constexpr VxCall::Row queuesummary =
    logList("vxqueuesummary", vxtag::QueueSummary, vxtype::VxDataTableList);
inline constexpr VxCall::Row queuetally = logList("vxqueuetally", vxtag::QueueTally, vxtype::VxDataTableList);

}  // namespace vxrow

#endif
