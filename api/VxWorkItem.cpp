/*
 * Turns work item data into values a job instance can use: bounded widths and delays, the next
 * sequence number, the frame environment variables, and the item held by a reply. Each function
 * works from its arguments alone.
 */
#include "api/VxWorkItem.h"

#include <cstdint>

#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "expr/VxRange.h"
#include "job/VxWork.h"
#include "net/VxMessage.h"

int vx_frame_padding(int width) {
    if (width > vxlimit::FramePadding) return vxlimit::FramePadding;
    if (width < -vxlimit::FramePadding) return -vxlimit::FramePadding;
    return width;
}

std::array<VxFrameVariable, 10> vx_frame_variables(const VxString& name, int padding) {
    int start = 1, end = 1, step = 1;
    VxRange::patternsplit(name, start, end, step);
    // Bounded before any number is padded, so the width reported and the width used for the padded
    // values are the same.
    const int width = vx_frame_padding(padding);
    return {{
        {"VX_FRAME_NUMBER", VxString(start)},
        {"VX_FRAME_START", VxString(start)},
        {"VX_FRAME_END", VxString(end)},
        {"VX_FRAME_STEP", VxString(step)},
        {"VX_FRAME_RANGE", name},
        {"VX_FRAME_PADDING", VxString(width)},
        {"VX_PADDED_FRAME_NUMBER", VxString::padded_int(start, width)},
        {"VX_PADDED_FRAME_START", VxString::padded_int(start, width)},
        {"VX_PADDED_FRAME_END", VxString::padded_int(end, width)},
        {"VX_PADDED_FRAME_STEP", VxString::padded_int(step, width)},
    }};
}

// Added as unsigned because signed overflow is undefined: 2147483647 becomes -2147483646.
int vx_work_seq_next(int seq) {
    // The bytes a 32-bit client sends: the sum modulo 2^32, read back as an int.
    return static_cast<int>(static_cast<uint32_t>(seq) + 3u);
}

int vx_retry_delay(int delay) {
    if (delay <= 0) return 0;
    return delay < vxlimit::RetryDelaySeconds ? delay : vxlimit::RetryDelaySeconds;
}

VxWork* vx_work_of_reply(const VxMessage& reply, const char*& fault) {
    fault = nullptr;
    VxWork* work = nullptr;
    if (VxCall::judge(vxrow::requestwork, reply).ok) work = VxCall::contentAs<VxWork>(reply, vxtype::VxWork);
    // Only the content picks the text: a refusal that carries a work item still yields null and
    // reports incorrect data.
    if (work == nullptr)
        fault = reply.content() == nullptr ? "ERROR: work request malformed"
                                           : "ERROR: supe returned incorrect data";
    return work;
}
