#ifndef VX_NET_VXPOLLPASS_H
#define VX_NET_VXPOLLPASS_H

#include "core/VxLimits.h"

// One pass of a broadcast poll that collects every answer: after the pass's broadcast the
// client keeps receiving until a wait of waitMs ends without a datagram. A sender that
// never falls silent would hold the pass for ever, so it also ends after
// vxlimit::PollPassDatagrams receives or vxlimit::PollPassSeconds, whichever comes first,
// or once the answers it kept have built vxlimit::PollPassBytes; no wait reaches past
// that time.
namespace vxpoll {

// What one receive of a pass saw.
enum Received {
    Datagram,  // a datagram arrived (kept or dropped by its tag)
    Failed,    // something arrived that was no datagram of ours (bad frame, receive error)
    Silence,   // the wait ended without anything
    Full,      // a datagram arrived, and what the pass kept has passed PollPassBytes
};

// The clock the passes and discovery read, in monotonic milliseconds.
long long clockMs();
// The wait a receive of a poll or discovery makes where it would wait ms milliseconds.
int receiveWait(int ms);

// Runs one pass: receive(ms) waits up to ms milliseconds for one datagram and reports
// what it saw; nowMs() is a monotonic clock in milliseconds. Returns the receives made.
template <class Receive, class Clock>
int pass(int waitMs, Receive&& receive, Clock&& nowMs) {
    const long long end = nowMs() + vxlimit::PollPassSeconds * 1000LL;
    int receives = 0;
    while (receives < vxlimit::PollPassDatagrams) {
        const long long left = end - nowMs();
        if (left <= 0) break;
        ++receives;
        const Received seen = receive(left < waitMs ? static_cast<int>(left) : waitMs);
        if (seen == Silence || seen == Full) break;
    }
    return receives;
}

}  // namespace vxpoll

#endif
