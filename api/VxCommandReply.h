#ifndef VX_API_VXCOMMANDREPLY_H
#define VX_API_VXCOMMANDREPLY_H

#include "api/VxCall.h"
#include "farm/VxResult.h"
#include "net/VxMessage.h"

// The judgement of a command's reply, printed and recorded as row says, and the hand-over
// of what it names into result: 1 or 0, result unchanged on 0. A reply of version 530 or
// more must carry a result, whose lists replace result's. An older supervisor answers
// with a bare job-id list, whose ids are moved behind result's job ids; with a work-id
// list, moved likewise when workIds is set; anything else counts as done with nothing
// to hand over. Internal; a pure function of row and reply apart from its lines and
// vxerror().
int vx_command_reply(const VxCall::Row& row, VxMessage& reply, VxResult& result, bool workIds);

// Its two pure pieces. The row a reply is judged by: row itself from version 530; for an
// older supervisor, row expecting the id list it sent (or nothing, when it sent another
// class), moved rather than stolen.
VxCall::Row vx_command_reply_row(const VxCall::Row& row, const VxMessage& reply, bool workIds);
// After the reply passed judged: what it names into result; 1, or 0 when result could
// not take it.
int vx_command_hand_over(const VxCall::Row& judged, VxMessage& reply, VxResult& result);

#endif
