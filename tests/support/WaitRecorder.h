#ifndef VX_TESTS_SUPPORT_WAITRECORDER_H
#define VX_TESTS_SUPPORT_WAITRECORDER_H

#include <chrono>
#include <vector>

#include "net/VxPollPassTesting.h"

// Records every receive wait of polls and discovery while it lives, in call order, and
// lets each really last at most realMs milliseconds: a poll that would wait 30 s for
// silence is over in a fraction of a second, and the test checks the waits it asked for.
// With chargeMs above 0 the poll clock stands still but for the waits, each of which moves
// it forward by chargeMs, so that a test can bring a pass to its time bound exactly;
// otherwise it is the real clock. One recorder at a time.
class WaitRecorder {
public:
    explicit WaitRecorder(int realMs = 100, long long chargeMs = 0) {
        state() = State{realMs, chargeMs, 0, {}};
        const VxPollClock clock{&now, &wait};
        _vx_poll_clock(&clock);
    }
    WaitRecorder(const WaitRecorder&) = delete;
    WaitRecorder& operator=(const WaitRecorder&) = delete;
    ~WaitRecorder() { _vx_poll_clock(nullptr); }

    const std::vector<int>& waits() const { return state().waits; }

private:
    struct State {
        int realMs;
        long long chargeMs;
        long long clockMs;
        std::vector<int> waits;
    };
    static State& state() {
        static State s;
        return s;
    }
    static long long now() {
        if (state().chargeMs > 0) return state().clockMs;
        const auto t = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
    }
    static int wait(int ms) {
        State& s = state();
        s.waits.push_back(ms);
        s.clockMs += s.chargeMs;
        return ms < s.realMs ? ms : s.realMs;
    }
};

#endif
