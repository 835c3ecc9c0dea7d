#ifndef VX_API_VXAPITESTING_H
#define VX_API_VXAPITESTING_H

// For tests only: puts the client state back to how the process starts (no supervisor
// override, time-out 0, no client log path, a fresh error, no debug switch, no
// assignment, no work sequence numbers, development mode off).
void _vx_api_reset();

// For tests only: the most one remote log read gathers, in bytes (each log counting its
// text and a fixed charge); 0 or less puts back the library's bound.
void _vx_remote_log_cap(long long bytes);

// For tests only: how long each wait of vxwaitfor's listener lasts, in milliseconds, in
// place of the listener's own 30000; 0 puts that back. A negative value makes every wait
// fail at once.
void _vx_waitfor_pass_ms(int ms);

#endif
