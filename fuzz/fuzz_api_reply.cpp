// A reply, as received bytes, judged by one client function's row and handed into fresh
// outputs. The first byte picks the row; the rest is the reply, read as the client reads
// a received frame's message. The judgement must not depend on anything but the row and
// the reply, the outputs must change only on success, and a success must have read
// content of exactly the row's class.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/VxApiTesting.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "config/VxConfig.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "fuzz/FuzzCheck.h"
#include "job/VxCallbackList.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "net/VxClient.h"
#include "net/VxClientTesting.h"
#include "net/VxMessage.h"

namespace {

VxClient* client = nullptr;

void noPause(int) {}

// The hand-over into a fresh output of the row's class: 1 on success. Rows of classes
// not listed here are judged only.
int handOverFresh(const VxCall::Row& row, VxMessage& reply, bool accepted) {
    switch (row.expected) {
    case vxtype::VxJobList: {
        VxJobList out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.length() == 0);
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
    case vxtype::VxJobGraph: {
        VxJobGraph out;
        const int r = accepted ? VxCall::handOver(row, reply, out) : 0;
        fuzzcheck::check(r == 1 || out.jobs().length() == 0);
        return r;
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
    vx_debug_filename(VxString("/dev/null"), 0);
    _vx_client_config_set_path(VxString("/nonexistent/vx.conf"));
    _vx_time_sleep_hook(&noPause);
    client = new VxClient();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t rows = sizeof vxrow::all / sizeof vxrow::all[0];
    const VxCall::Row& row = *vxrow::all[data[0] % rows];
    VxMessage reply;
    if (!_vx_client_reply(*client, reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), reply,
                          false))
        return 0;

    const VxCall::Verdict verdict = VxCall::judge(row, reply);
    const VxCall::Verdict again = VxCall::judge(row, reply);
    fuzzcheck::check(verdict.ok == again.ok && verdict.line == again.line && verdict.record == again.record &&
                     verdict.code == again.code);
    const int tag = reply.tag();
    if (verdict.ok && row.examined) {
        fuzzcheck::check(tag != 3 && tag != 4 && tag != 7);
        if (row.expected != 0) fuzzcheck::check(reply.content() != nullptr);
    }
    // What the verdict records, without its line on standard error.
    _vx_api_reset();
    VxCall::Verdict quiet = verdict;
    quiet.line = VxCall::Verdict::NoLine;
    VxCall::report(row, quiet, reply);
    const int handed = handOverFresh(row, reply, verdict.ok);
    if (handed == 1 && row.expected != 0) fuzzcheck::check(reply.content()->type() == reply.contenttype());
    return 0;
}
