#ifndef VX_NET_VXCONNECTIONTESTING_H
#define VX_NET_VXCONNECTIONTESTING_H

#include "core/VxAddress.h"

// Test seams of the connections; not part of the client interface.

// Where a UDP send with an empty host goes (255.255.255.255 by default); null restores it.
void _vx_connection_broadcast(const VxAddress* address);
// The longest one frame send or receive, or raw send, may take, in milliseconds; a
// negative value restores the default.
void _vx_connection_frame_ms(long long ms);
// Most bytes one raw read gathers; a negative value restores the default.
void _vx_connection_raw_cap(long long bytes);
// Most bytes one frame write or read moves (a caller that reads or writes slowly); a
// negative value restores the default, no cap.
void _vx_connection_step_cap(long long bytes);
// Called on the transferring thread after each frame write or read that moved bytes, with
// their count; null, the default: none.
void _vx_connection_step_done(void (*hook)(long long bytes));

#endif
