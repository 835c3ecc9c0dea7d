#ifndef VX_API_VXADMINTESTING_H
#define VX_API_VXADMINTESTING_H

#include "core/VxHostname.h"
#include "farm/VxAdminResult.h"
#include "net/VxMessage.h"

// Internal: the hand-over of a worker order's accepted reply (the host names of a result,
// or of a host list from an older supervisor, appended to hosts), for the fuzz target.
int _vx_worker_order_hand_over(VxMessage& reply, VxHostnameList& hosts);
// The same for an administration order's accepted reply: the result part stolen, then the
// user list moved by itself (the result's steal leaves it).
int _vx_admin_result_hand_over(VxMessage& reply, VxAdminResult& result);

#endif
