#include "core/VxInterrupt.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>

#include "core/VxLimits.h"

namespace {

std::atomic<VxInterrupt::Question> g_question{nullptr};
std::atomic<VxInterrupt::Watched> g_watched{nullptr};
thread_local bool t_stopped = false;

// The most descriptors a wait polls besides the watched one: the listener's rows.
constexpr int PollRoom = vxlimit::ServerPorts;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void VxInterrupt::question(Question ask) { g_question.store(ask); }

bool VxInterrupt::interrupted() {
    if (t_stopped) return true;
    const Question ask = g_question.load();
    if (ask == nullptr || !ask()) return false;
    t_stopped = true;
    return true;
}

bool VxInterrupt::stopped() { return t_stopped; }

void VxInterrupt::clear() { t_stopped = false; }

VxInterrupt::Resumed::Resumed() : _was(t_stopped) { t_stopped = false; }

VxInterrupt::Resumed::~Resumed() { t_stopped = t_stopped || _was; }

void VxInterrupt::watch(Watched descriptor) { g_watched.store(descriptor); }

int VxInterrupt::watched() {
    // Only the question empties it: without one a readable descriptor would stay so.
    const Watched descriptor = g_watched.load();
    return descriptor != nullptr && g_question.load() != nullptr ? descriptor() : -1;
}

int VxInterrupt::poll(pollfd* fds, int n, int ms) {
    const int watch = n <= PollRoom ? watched() : -1;
    if (watch < 0) return ::poll(fds, static_cast<nfds_t>(n), ms);
    pollfd all[PollRoom + 1];
    std::copy(fds, fds + n, all);
    all[n] = pollfd{watch, POLLIN, 0};
    const int rc = ::poll(all, static_cast<nfds_t>(n) + 1, ms);
    if (rc <= 0) return rc;
    if ((all[n].revents & POLLIN) != 0) {
        errno = EINTR;
        return -1;
    }
    // Broken (its writing end closed, or it failed): polled again without it. It reports at
    // once when it was broken before, so the wait loses no time.
    if (all[n].revents != 0) return ::poll(fds, static_cast<nfds_t>(n), ms);
    for (int i = 0; i < n; ++i)
        fds[i].revents = all[i].revents;
    return rc;
}

int VxInterrupt::pollWithin(pollfd* fds, int n, int ms) {
    const long long end = nowMs() + ms;
    for (;;) {
        if (stopped()) {
            errno = EINTR;
            return -1;
        }
        const long long left = std::min<long long>(std::max(end - nowMs(), 0LL), INT_MAX);
        int rc = poll(fds, n, static_cast<int>(left));
        if (rc >= 0 || errno != EINTR) return rc;
        if (interrupted()) {
            errno = EINTR;
            return -1;
        }
        // The handlers ran and did not give up. A look without the watched descriptor,
        // which a further signal may have made readable again meanwhile; a signal that
        // cuts the look short is another interruption.
        rc = ::poll(fds, static_cast<nfds_t>(n), 0);
        if (rc > 0 || (rc < 0 && errno != EINTR)) return rc;
        if (rc == 0 && nowMs() >= end) return 0;
    }
}
