// A work request's reply through a job instance's pure steps: the class check, the frame
// variables (with a padding width from the input), the sequence number's step and the
// retry delay's bound. Input: four bytes of padding width (big-endian), then the reply as
// received bytes. Only a work item passes the check; its frames are the numbers the
// pattern reader gives, every text within the padding bound, and nothing overflows.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "api/VxWorkItem.h"
#include "core/VxLimits.h"
#include "expr/VxRange.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzReply.h"
#include "job/VxWork.h"
#include "net/VxMessage.h"

namespace {

// The widest text a number can print as at the padding bound: the bound itself, or a
// sign and ten digits.
constexpr int kWidestNumber = vxlimit::FramePadding > 11 ? vxlimit::FramePadding : 11;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzreply::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    const int padding = static_cast<int>((uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) |
                                         (uint32_t(data[2]) << 8) | uint32_t(data[3]));
    VxMessage reply;
    if (!fuzzreply::read(data + 4, size - 4, reply)) return 0;

    const char* fault = nullptr;
    VxWork* work = vx_work_of_reply(reply, fault);
    if (work == nullptr) {
        fuzzcheck::check(fault != nullptr);
        return 0;
    }
    fuzzcheck::check(fault == nullptr && reply.content() == work && work->type() == reply.contenttype());

    int start = 0, end = 0, step = 0;
    VxRange::patternsplit(work->name(), start, end, step);
    const auto vars = vx_frame_variables(work->name(), padding);
    const int width = vx_frame_padding(padding);
    fuzzcheck::check(width >= -vxlimit::FramePadding && width <= vxlimit::FramePadding);
    fuzzcheck::check(vars[0].value == VxString(start) && vars[1].value == VxString(start) &&
                     vars[2].value == VxString(end) && vars[3].value == VxString(step));
    fuzzcheck::check(vars[4].value == work->name() && vars[5].value == VxString(width));
    fuzzcheck::check(vars[6].value.integervalue() == start && vars[7].value.integervalue() == start &&
                     vars[8].value.integervalue() == end && vars[9].value.integervalue() == step);
    for (size_t i = 0; i < vars.size(); ++i)
        if (i != 4) fuzzcheck::check(vars[i].value.length() <= kWidestNumber);

    const int seq = work->seq();
    const int next = vx_work_seq_next(seq);
    fuzzcheck::check(seq > INT_MAX - 3 ? next == static_cast<int>(static_cast<int64_t>(seq) + 3 - (1LL << 32))
                                       : next == seq + 3);

    const int delay = vx_retry_delay(work->retrydelay());
    fuzzcheck::check(delay >= 0 && delay <= vxlimit::RetryDelaySeconds);
    if (work->retrydelay() > 0 && work->retrydelay() <= vxlimit::RetryDelaySeconds)
        fuzzcheck::check(delay == work->retrydelay());
    return 0;
}
