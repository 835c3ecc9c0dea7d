#include "core/VxInterrupt.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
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
        bool watched;    // the question's host notes signals on a pipe too
    } rows[] = {
        {"seconds, no question", [] { VxTime::sleep_seconds(1); }, 1, -1, false},
        {"seconds, answered no", [] { VxTime::sleep_seconds(1); }, 1, 0, false},
        {"microseconds, no question", [] { VxTime::sleep_milliseconds(1000000); }, 1, -1, false},
        {"microseconds, answered no", [] { VxTime::sleep_milliseconds(1500000); }, 1.5, 0, false},
        {"seconds, answered yes", [] { VxTime::sleep_seconds(30); }, 30, 1, false},
        {"microseconds, answered yes", [] { VxTime::sleep_milliseconds(30000000); }, 30, 1, false},
        {"seconds, watched, answered no", [] { VxTime::sleep_seconds(1); }, 1, 0, true},
        {"microseconds, watched, answered no", [] { VxTime::sleep_milliseconds(1500000); }, 1.5, 0, true},
        {"seconds, watched, answered yes", [] { VxTime::sleep_seconds(30); }, 30, 1, true},
    };
    const double margin = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<InterruptQuestion> question;
        if (row.question >= 0) question.reset(new InterruptQuestion(row.question == 1, row.watched));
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

// A host that notes each signal on a descriptor (an interpreter's wake-up pipe) has the
// waits watch it: a signal noted before a pause began, while the thread was busy, ends the
// pause at once where the question gives up, as one that interrupts it does; answered no,
// the pause goes on to its time, asked once (the question emptied the pipe). Nothing
// noted asks nothing, and a pipe whose writing end has closed, which reads as ready for
// ever, is left out instead of waking the pause again and again.
TEST(VxInterrupt, APauseWatchesTheSignalsItsHostNoted) {
    enum Pipe { Noted, Quiet, WriterClosed };
    const struct {
        const char* name;
        Pipe pipe;
        bool giveUp;
        int seconds;
        int asked;
    } rows[] = {
        {"noted, answered yes", Noted, true, 30, 1},
        {"noted, answered no", Noted, false, 1, 1},
        {"nothing noted", Quiet, true, 1, 0},
        {"writing end closed", WriterClosed, true, 1, 0},
    };
    const double margin = 3;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        InterruptQuestion question(row.giveUp, true);
        if (row.pipe == Noted) question.note();
        if (row.pipe == WriterClosed) question.closeWriter();
        const auto start = Clock::now();
        VxTime::sleep_seconds(row.seconds);
        const double took = secondsSince(start);
        EXPECT_EQ(question.count(), row.asked);
        const bool gaveUp = row.asked == 1 && row.giveUp;
        EXPECT_EQ(VxInterrupt::stopped(), gaveUp);
        if (gaveUp) {
            EXPECT_LT(took, margin);
        } else {
            EXPECT_GE(took, row.seconds);
            EXPECT_LT(took, row.seconds + margin);
        }
    }

    // A poll of the thread's own descriptors reports them; a noted signal comes first, as
    // a signal that interrupts the poll.
    InterruptQuestion question(false, true);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    pollfd ready = {pair[0], POLLIN, 0};
    EXPECT_EQ(VxInterrupt::poll(&ready, 1, 1000), 1);
    EXPECT_EQ(ready.revents, POLLIN);
    question.note();
    ready.revents = 0;
    errno = 0;
    EXPECT_EQ(VxInterrupt::poll(&ready, 1, 1000), -1);
    EXPECT_EQ(errno, EINTR);
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(VxInterrupt::stopped());
}

// Under a stream of signals whose handlers outlast their period, a descriptor that is
// ready is still reported, and a wait that nothing makes ready and a pause end at their
// time (expectWaitUnderAStream).
TEST(VxInterrupt, AStreamOfNotedSignalsNeitherHidesWhatIsReadyNorHoldsAWaitPastItsTime) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    const struct {
        const char* name;
        std::function<int()> wait;
        int result;
        double seconds;  // when it ends; 0: at once
    } rows[] = {
        {"a ready descriptor",
         [&pair] {
             pollfd p = {pair[0], POLLIN, 0};
             return VxInterrupt::pollWithin(&p, 1, 2000);
         },
         1, 0},
        {"none ready",
         [&pair] {
             pollfd p = {pair[1], POLLIN, 0};
             return VxInterrupt::pollWithin(&p, 1, 300);
         },
         0, 0.3},
        {"a pause",
         [] {
             VxTime::sleep_milliseconds(300000);
             return 0;
         },
         0, 0.3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectWaitUnderAStream(row.wait, row.result, row.seconds);
    }
    close(pair[0]);
    close(pair[1]);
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
