#ifndef VX_API_VXADMINTESTING_H
#define VX_API_VXADMINTESTING_H

#include "core/VxHostname.h"
#include "net/VxMessage.h"

// Internal: the hand-over of a worker order's accepted reply (the host names of a result,
// or of a host list from an older supervisor, appended to hosts), for the fuzz target.
int _vx_worker_order_hand_over(VxMessage& reply, VxHostnameList& hosts);

#endif
