#ifndef VX_API_VXAPITESTING_H
#define VX_API_VXAPITESTING_H

// For tests only: puts the client state back to how the process starts (no supervisor
// override, time-out 0, no client log path, a fresh error, no debug switch, no
// assignment, no work sequence numbers, development mode off).
void _vx_api_reset();

#endif
