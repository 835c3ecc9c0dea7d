// Events on the supervisor: firing one, and waiting until a trigger expression fires.
// Both are rows of the one conversation (VxCallRows.h); the wait listens in between on a
// UDP port of its own for the post the supervisor pushes back.
#include <atomic>
#include <chrono>
#include <cstdio>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiState.h"
#include "api/VxApiTesting.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "api/VxCallSettings.h"
#include "core/VxInterrupt.h"
#include "core/VxTypeCodes.h"
#include "job/VxAssignment.h"
#include "job/VxPost.h"
#include "net/VxMediator.h"

namespace {

// Connections the listener takes per turn of the wait: one, so that the post ends the
// wait as it comes. A longer pass of the event loop would go on waiting for further
// connections after the post, until its first quiet wait (30 s after the post's).
constexpr int PassWaits = 1;
// The listener's port: any local address, a port the system chooses.
constexpr int AnyAddress = 0;
constexpr int AnyPort = 0;

// The tests' length of one wait; 0: the listener's own.
std::atomic<int> passMs{0};

// Registers the wait: a post naming the running job (-1 outside a job instance), the
// listener's port and the triggers. 1 when the supervisor took it.
int announce(VxMediator& listener, const VxString& triggers, const VxCallSettings& settings) {
    VxApiLock lock;
    const VxCallSettings::InForce inForce(settings);
    VxPostList posts;
    VxPost* post = new VxPost();
    if (!posts.pushOwned(post)) return 0;
    if (VxAssignment* assignment = VxApiState::get().assignment) post->pid(assignment->job().id());
    post->port(listener.port(0));
    post->triggers(triggers);
    VxCall call(vxrow::waitfor, &posts);
    return call.run();
}

// Listens until a post with triggers has come, or more than seconds (when above 0) have
// passed on the steady clock, so that a step of the wall clock neither ends nor stretches
// the wait. False when listening failed: the loop gives up at once then, and retrying it
// without a limit would never end.
bool listen(VxMediator& listener, int seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::chrono::seconds limit(seconds);
    while (listener.post().triggers().length() == 0) {
        if (listener.eventloop(PassWaits) < 0) return false;
        if (seconds > 0 && Clock::now() - start > limit) break;
    }
    return true;
}

// Hands the post held at the end of the wait back to the supervisor: 1 when it took it.
int handBack(const VxPost& held, const VxCallSettings& settings) {
    VxApiLock lock;
    const VxCallSettings::InForce inForce(settings);
    VxPost post(held);
    VxCall call(vxrow::waitforend, &post);
    return call.run();
}

}  // namespace

int vxtrigger(const VxString& event) {
    VxApiLock lock;
    VxStringList events;
    if (!events.pushOwned(new VxString(event))) return 0;
    VxCall call(vxrow::trigger, &events);
    if (!call.talk()) return 0;
    if (call.accepted()) return 1;
    std::fputs("ERROR: couldn't execute event(s).\n", stderr);
    return 0;
}

int vxwaitfor(const VxString& triggers, int seconds) {
    // The listener touches no client state: the lock is held only for the two
    // conversations, so the call that fires the awaited event may come from another
    // thread of this process. Both conversations use the settings of the call's start:
    // the hand-back goes to the supervisor that took the registration.
    const VxCallSettings settings = [] {
        VxApiLock lock;
        return VxCallSettings::here();
    }();
    VxMediator listener;
    if (const int ms = passMs.load()) listener.timeout(ms);
    if (listener.openport(AnyAddress, AnyPort, vxtype::VxConnectionUdp) == 0) return 0;
    if (!announce(listener, triggers, settings)) return 0;
    const bool listened = listen(listener, seconds);
    // Handed back however listening ended, also when a signal ended it, so that the
    // supervisor forgets the wait; a further signal may cut that conversation short too.
    VxInterrupt::Resumed handingBack;
    const int handed = handBack(listener.post(), settings);
    return listened ? handed : 0;
}

void _vx_waitfor_pass_ms(int ms) { passMs.store(ms); }
