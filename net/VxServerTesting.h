#ifndef VX_NET_VXSERVERTESTING_H
#define VX_NET_VXSERVERTESTING_H

// For tests and fuzzing only: the row choice of VxServer::service without sockets.

// The row that service(mask) takes among n rows, given each row's class mask and whether
// it is readable: for mask 2 the first readable row with class bit 2; otherwise the first
// readable row without class bit 2, failing that the first readable row whose class
// shares a bit with mask. -1 when none qualifies.
int _vx_server_choose(int mask, const int* classes, const bool* readable, int n);

#endif
