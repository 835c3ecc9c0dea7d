#include "core/VxInterrupt.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/VxLimits.h"

namespace {

std::atomic<VxInterrupt::Question> g_question{nullptr};
std::atomic<VxInterrupt::Watched> g_watched{nullptr};
thread_local bool t_stopped = false;

// The most descriptors a wait polls besides the watched one: the listener's rows.
constexpr int PollRoom = vxlimit::ServerPorts;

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
