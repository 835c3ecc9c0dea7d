#include "core/VxInterrupt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/VxTime.h"
#include "tests/support/InterruptSeam.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A pause of 2 s that a signal interrupts every 100 ms: without a question, or with one
// that answers no, it goes on each time with the time left; with one that answers yes it
// ends at the first and the thread is stopped.
TEST(VxInterrupt, APauseASignalInterruptsGoesOnUnlessTheQuestionGivesUp) {
    const struct {
        const char* name;
        int question;  // -1 none, else the answer
        bool gaveUp;
    } rows[] = {{"no question", -1, false}, {"answered no", 0, false}, {"answered yes", 1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<InterruptQuestion> question;
        if (row.question >= 0) question.reset(new InterruptQuestion(row.question == 1));
        const auto start = Clock::now();
        {
            AlarmEvery alarm(100);
            VxTime::sleep_seconds(2);
        }
        const double took = secondsSince(start);
        if (question) {
            EXPECT_EQ(question->count() == 1, row.gaveUp);  // a wait that goes on is asked again
            EXPECT_GE(question->count(), 1);
        }
        EXPECT_EQ(VxInterrupt::stopped(), row.gaveUp);
        if (row.gaveUp) {
            EXPECT_LT(took, 1.5);
        } else {
            EXPECT_GE(took, 1.95);
        }
    }
    EXPECT_FALSE(VxInterrupt::stopped());
}

// Pauses under a storm of handled signals, one about every 20 us. A pause that goes on
// ends at its time measured on the monotonic clock: not before, and not stretched by the
// time each interruption costs (restarted with the time the kernel reports left, a
// 1 s pause never ends under such a storm). The bound after it is seconds where the
// overshoot is milliseconds under the sanitizers, so a busy machine cannot break it; the
// storm stops by itself after 10 s, so a pause it holds up ends and fails the bound. A
// pause whose question gives up ends at the first signal, however long it was to be.
TEST(VxInterrupt, APauseUnderAStormOfSignalsEndsAtItsTime) {
    const struct {
        const char* name;
        void (*pause)();
        double seconds;  // what the pause asks for
        int question;    // -1 none, else the answer
    } rows[] = {
        {"seconds, no question", [] { VxTime::sleep_seconds(1); }, 1, -1},
        {"seconds, answered no", [] { VxTime::sleep_seconds(1); }, 1, 0},
        {"microseconds, no question", [] { VxTime::sleep_milliseconds(1000000); }, 1, -1},
        {"microseconds, answered no", [] { VxTime::sleep_milliseconds(1500000); }, 1.5, 0},
        {"seconds, answered yes", [] { VxTime::sleep_seconds(30); }, 30, 1},
        {"microseconds, answered yes", [] { VxTime::sleep_milliseconds(30000000); }, 30, 1},
    };
    const double margin = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<InterruptQuestion> question;
        if (row.question >= 0) question.reset(new InterruptQuestion(row.question == 1));
        const bool gaveUp = row.question == 1;
        double took;
        int signals;
        {
            SignalStorm storm(10);
            const auto start = Clock::now();
            row.pause();
            took = secondsSince(start);
            signals = SignalStorm::count();
        }
        EXPECT_GE(signals, 1);
        EXPECT_EQ(VxInterrupt::stopped(), gaveUp);
        if (question) {
            EXPECT_EQ(question->count() == 1, gaveUp);  // a pause that goes on is asked again
        }
        if (gaveUp) {
            EXPECT_LT(took, margin);
        } else {
            EXPECT_GE(took, row.seconds);
            EXPECT_LT(took, row.seconds + margin);
        }
    }
    EXPECT_FALSE(VxInterrupt::stopped());
}

// Once a wait gave up, the thread's later waits end at once without asking again, until
// the host clears it; a clean-up in a Resumed scope may wait, and may give up again.
TEST(VxInterrupt, AThreadThatGaveUpStaysStoppedUntilCleared) {
    InterruptQuestion question(true);
    EXPECT_FALSE(VxInterrupt::stopped());
    EXPECT_TRUE(VxInterrupt::interrupted());
    EXPECT_TRUE(VxInterrupt::stopped());
    EXPECT_TRUE(VxInterrupt::interrupted());
    EXPECT_EQ(question.count(), 1);

    const auto start = Clock::now();
    VxTime::sleep_seconds(5);
    EXPECT_LT(secondsSince(start), 2.5);

    bool elsewhere = true;
    std::thread([&elsewhere] { elsewhere = VxInterrupt::stopped(); }).join();
    EXPECT_FALSE(elsewhere);

    const struct {
        bool before;
        bool givesUpInside;
        bool after;
    } scopes[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& s : scopes) {
        VxInterrupt::clear();
        if (s.before) VxInterrupt::interrupted();
        {
            VxInterrupt::Resumed resumed;
            EXPECT_FALSE(VxInterrupt::stopped());
            if (s.givesUpInside) VxInterrupt::interrupted();
        }
        EXPECT_EQ(VxInterrupt::stopped(), s.after) << s.before << s.givesUpInside;
    }
    VxInterrupt::clear();
    EXPECT_FALSE(VxInterrupt::stopped());
}

}  // namespace
