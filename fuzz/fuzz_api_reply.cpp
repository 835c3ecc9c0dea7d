// A reply, as received bytes, judged by one client function's row and handed into fresh
// outputs. The first byte picks the row; the rest is the reply, read as the client reads
// a received frame's message. The judgement must not depend on anything but the row and
// the reply, the outputs must change only on success, and a success must have read
// content of exactly the row's class.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/VxAdminTesting.h"
#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "api/VxCommandReply.h"
#include "config/VxConfig.h"
#include "core/VxTypeCodes.h"
#include "farm/VxAdminResult.h"
#include "farm/VxDataTable.h"
#include "farm/VxResult.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReply.h"
#include "job/VxCallbackList.h"
#include "job/VxHistory.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "job/VxLogList.h"
#include "job/VxVariable.h"
#include "net/VxMessage.h"

namespace {

// The hand-over into a fresh output of the row's class: 1 on success. Rows of classes
// not listed here are judged only.
template <class List>
int handOverList(const VxCall::Row& row, VxMessage& reply, bool accepted) {
    List out;
    const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
    fuzzcheck::check(r == 1 || out.length() == 0);
    return r;
}

int handOverFresh(const VxCall::Row& row, VxMessage& reply, bool accepted) {
    switch (row.expected) {
    case vxtype::VxJobList: return handOverList<VxJobList>(row, reply, accepted);
    case vxtype::VxHostList: return handOverList<VxHostList>(row, reply, accepted);
    case vxtype::VxSupeList: return handOverList<VxSupeList>(row, reply, accepted);
    case vxtype::VxResourceList: return handOverList<VxResourceList>(row, reply, accepted);
    case vxtype::VxAccessList: return handOverList<VxAccessList>(row, reply, accepted);
    case vxtype::VxAssignmentList: return handOverList<VxAssignmentList>(row, reply, accepted);
    case vxtype::VxDutyList: return handOverList<VxDutyList>(row, reply, accepted);
    case vxtype::VxStringList: return handOverList<VxStringList>(row, reply, accepted);
    case vxtype::VxDbRows: return handOverList<VxDbRows>(row, reply, accepted);
    case vxtype::VxFileList: return handOverList<VxFileList>(row, reply, accepted);
    case vxtype::VxLogList: return handOverList<VxLogList>(row, reply, accepted);
    case vxtype::VxHistoryList: return handOverList<VxHistoryList>(row, reply, accepted);
    case vxtype::VxDataTableList: return handOverList<VxDataTableList>(row, reply, accepted);
    case vxtype::VxHost: {
        VxHost out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.name().length() == 0);
        return r;
    }
    case vxtype::VxConfig: {
        VxConfig out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        VxStringList keys;
        out.labels(keys);
        fuzzcheck::check(r == 1 || (keys.length() == 0 && out.name().length() == 0));
        return r;
    }
    case vxtype::VxResult:
    case vxtype::VxJobIdList:
    case vxtype::VxWorkIdList: {
        if (row.handOver != VxCall::HandOver::Steal) {
            // Worker orders: the host names reached, from a result or an older host list.
            VxHostnameList out;
            const int r = accepted ? _vx_worker_order_hand_over(reply, out) : 0;
            fuzzcheck::check(r == 1 || out.length() == 0);
            return r;
        }
        // Command replies: a result stolen whole, or an older supervisor's id list moved.
        VxResult out;
        const int r = accepted ? vx_command_hand_over(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || (out.jobids().length() == 0 && out.workids().length() == 0 &&
                                    out.callbackids().length() == 0 && out.hostnames().length() == 0 &&
                                    out.faults().length() == 0));
        if (r == 1 && row.expected == vxtype::VxResult) {
            const VxResult* in = VxCall::contentAs<VxResult>(reply, vxtype::VxResult);
            fuzzcheck::check(in != nullptr && in->jobids().length() == 0 && in->workids().length() == 0);
        }
        return r;
    }
    case vxtype::VxAdminResult: {
        VxAdminResult out;
        const int r = accepted ? _vx_admin_result_hand_over(reply, out) : 0;
        fuzzcheck::check(r == 1 || (out.hostnames().length() == 0 && out.userlist().length() == 0));
        if (r == 1) {
            // steal leaves the reply's lists empty.
            auto* in = static_cast<VxAdminResult*>(reply.content());
            fuzzcheck::check(in->hostnames().length() == 0 && in->userlist().length() == 0 &&
                             in->jobids().length() == 0);
        }
        return r;
    }
    case vxtype::VxJobGraph: {
        VxJobGraph out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.jobs().length() == 0);
        return r;
    }
    case vxtype::VxVariable: {
        VxVariable out(VxString("before"));
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.value() == VxString("before"));
        return r;
    }
    case vxtype::VxAssignment:
    case vxtype::VxWork: {
        // What the runtime takes as its assignment or work item: a record of exactly the
        // row's class, read as that class.
        VxPack* taken = accepted ? reply.content() : nullptr;
        fuzzcheck::check(!accepted || (taken != nullptr && taken->type() == row.expected));
        return accepted ? 1 : 0;
    }
    case vxtype::VxCallbackList: {
        VxCallbackList out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.length() == 0);
        return r;
    }
    default: return accepted ? 1 : 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzreply::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t rows = sizeof vxrow::all / sizeof vxrow::all[0];
    const VxCall::Row& picked = *vxrow::all[data[0] % rows];
    VxMessage reply;
    if (!fuzzreply::read(data + 1, size - 1, reply)) return 0;
    // A command's reply is judged by the form its supervisor's version sends.
    const VxCall::Row row = picked.expected == vxtype::VxResult
                                ? vx_command_reply_row(picked, reply, &picked == &vxrow::command)
                                : picked;

    const VxCall::Verdict verdict = VxCall::judge(row, reply);
    const VxCall::Verdict again = VxCall::judge(row, reply);
    fuzzcheck::check(verdict.ok == again.ok && verdict.line == again.line && verdict.record == again.record &&
                     verdict.code == again.code);
    const int tag = reply.tag();
    if (verdict.ok && row.examined) {
        fuzzcheck::check(tag != 3 && tag != 4 && tag != 7);
        // A row that names its one accepted tag (an executed event) takes no other.
        if (row.accept != 0) fuzzcheck::check(tag == row.accept);
        if (row.expected != 0 && !row.blankOk) fuzzcheck::check(reply.content() != nullptr);
    }
    // What the verdict records, without its line on standard error.
    _vx_api_reset();
    VxCall::Verdict quiet = verdict;
    quiet.line = VxCall::Verdict::NoLine;
    VxCall::report(row, quiet, reply);
    const int handed = handOverFresh(row, reply, verdict.ok);
    if (handed == 1 && row.expected != 0)
        fuzzcheck::check(reply.content() != nullptr ? reply.content()->type() == reply.contenttype()
                                                    : row.blankOk);
    return 0;
}
