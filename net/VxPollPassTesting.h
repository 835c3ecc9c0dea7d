#ifndef VX_NET_VXPOLLPASSTESTING_H
#define VX_NET_VXPOLLPASSTESTING_H

// Test seam of the poll and discovery waits; not part of the client interface. A test
// replaces the clock and the receive waits so that it can record the waits asked for and
// let them pass quickly. Either member may be null (the real one stands); a null clock
// restores both.
struct VxPollClock {
    long long (*nowMs)();   // the monotonic clock, in milliseconds
    int (*waitMs)(int ms);  // the wait a receive makes where it would wait ms milliseconds
};
void _vx_poll_clock(const VxPollClock* clock);

#endif
