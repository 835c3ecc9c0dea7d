/*
 * Reads time and receive waits through g_clock's hooks, falling back to steady_clock and the
 * unchanged wait.
 */
#include "net/VxPollPass.h"

#include <chrono>

#include "net/VxPollPassTesting.h"

namespace {

VxPollClock g_clock{nullptr, nullptr};

}  // namespace

namespace vxpoll {

long long clockMs() {
    if (g_clock.nowMs != nullptr) return g_clock.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int receiveWait(int ms) { return g_clock.waitMs != nullptr ? g_clock.waitMs(ms) : ms; }

}  // namespace vxpoll

void _vx_poll_clock(const VxPollClock* clock) {
    // The struct is copied, so the caller's own need not outlive the call.
    g_clock = clock != nullptr ? *clock : VxPollClock{nullptr, nullptr};
}
