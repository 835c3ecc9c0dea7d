#ifndef VX_API_VXWORKITEM_H
#define VX_API_VXWORKITEM_H

#include <array>

#include "core/VxString.h"

class VxMessage;
class VxWork;

// The pure steps a job instance takes with a work item, apart from the conversations so
// tests and fuzz targets reach them directly.

// One environment variable of a work item's frames.
struct VxFrameVariable {
    const char* name;
    VxString value;
};
// The frame variables of an item named name (its frame pattern, "a", "a-b" or "a-bxN"),
// in the order they are written: number, start, end, step, the name itself, the padding
// width, and the padded number, start, end and step. padding is that width as read from
// the environment; one beyond the library's bound (either sign) counts as the bound.
std::array<VxFrameVariable, 10> vx_frame_variables(const VxString& name, int padding);
// A padding width within the library's bound.
int vx_frame_padding(int width);

// The sequence number three past seq, wrapping as 32-bit arithmetic does: the number a
// sub-supervisor gave may be the largest an int holds.
int vx_work_seq_next(int seq);

// The seconds a job instance pauses for an item's retry delay: the delay within the
// library's bound; 0 for none.
int vx_retry_delay(int delay);

// The work item of a reply to a work request: its content when that is a work item and
// the reply no refusal, error or redirect; else null and fault names what was wrong
// ("ERROR: work request malformed" without content, "ERROR: supe returned incorrect data"
// otherwise).
VxWork* vx_work_of_reply(const VxMessage& reply, const char*& fault);

#endif
