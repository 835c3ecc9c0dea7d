#ifndef VX_TESTS_SUPPORT_INTERRUPTSEAM_H
#define VX_TESTS_SUPPORT_INTERRUPTSEAM_H

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "core/VxInterrupt.h"

// SIGALRM to this process every ms milliseconds while the object lives, caught by a
// handler that does nothing and installed without SA_RESTART, so that a wait it comes in
// sees EINTR; repeated, so that a wait that a busy machine starts late is still
// interrupted. The timer and the old handler are put back when the object ends.
class AlarmEvery {
public:
    explicit AlarmEvery(int ms) {
        struct sigaction sa = {};
        sa.sa_handler = [](int) {};
        sigaction(SIGALRM, &sa, &_old);
        const timeval every = {ms / 1000, (ms % 1000) * 1000};
        const itimerval timer = {every, every};
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~AlarmEvery() {
        const itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &_old, nullptr);
    }
    AlarmEvery(const AlarmEvery&) = delete;
    AlarmEvery& operator=(const AlarmEvery&) = delete;

private:
    struct sigaction _old;
};

// SIGUSR1 to the thread that makes the object every 20 microseconds while it lives, from a
// timer of the kernel's, caught by a handler that only counts it and installed without
// SA_RESTART, so that each one cuts short whatever wait the thread is in. The kernel
// sends the next one once the last is handled, so the stream stays as dense as the
// thread can take however busy the machine is (a sending thread would be starved of
// time). The handler stops the timer once limitSeconds have passed: a pause that the
// storm keeps from ending then ends after it, and its test fails instead of hanging.
// The timer and the old handler are put back when the object ends.
class SignalStorm {
public:
    explicit SignalStorm(int limitSeconds) {
        handled() = 0;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        end() = now.tv_sec + limitSeconds;
        struct sigaction sa = {};
        sa.sa_handler = &onSignal;
        sigaction(SIGUSR1, &sa, &_old);
        sigevent event = {};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGUSR1;
        event._sigev_un._tid = gettid();
        timer_create(CLOCK_MONOTONIC, &event, &timer());
        const itimerspec every = {{0, 20000}, {0, 20000}};
        timer_settime(timer(), 0, &every, nullptr);
    }
    ~SignalStorm() {
        // A signal still pending is handled as the call returns, before the old handler
        // is back.
        timer_delete(timer());
        sigaction(SIGUSR1, &_old, nullptr);
    }
    SignalStorm(const SignalStorm&) = delete;
    SignalStorm& operator=(const SignalStorm&) = delete;

    // The signals handled since the storm began.
    static int count() { return handled().load(); }

private:
    static std::atomic<int>& handled() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<long long>& end() {
        static std::atomic<long long> seconds{0};
        return seconds;
    }
    static timer_t& timer() {
        static timer_t id;
        return id;
    }
    static void onSignal(int) {
        ++handled();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec < end().load()) return;
        const itimerspec off = {};
        timer_settime(timer(), 0, &off, nullptr);
    }

    struct sigaction _old;
};

// Sets VxInterrupt's question to one that counts how often it is asked and answers
// giveUp; the question is unset and the thread let wait again when the object ends.
// Watched, it stands for a host that notes signals on a pipe as well: the waits of every
// thread watch the pipe's reading end, note() writes a byte there as a signal's handler
// would, and the question empties the pipe before it answers.
class InterruptQuestion {
public:
    explicit InterruptQuestion(bool giveUp, bool watched = false) {
        answer() = giveUp;
        asked() = 0;
        streaming() = 0;
        VxInterrupt::question([] {
            ++asked();
            char bytes[16];
            while (ends()[0] >= 0 && read(ends()[0], bytes, sizeof bytes) > 0) {}
            if (streaming() > 0) {
                --streaming();
                usleep(1000);
                note();
            }
            return answer().load();
        });
        int fds[2];
        if (!watched || pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
        ends()[0] = fds[0];
        ends()[1] = fds[1];
        VxInterrupt::watch([] { return ends()[0].load(); });
    }
    ~InterruptQuestion() {
        VxInterrupt::watch(nullptr);
        VxInterrupt::question(nullptr);
        VxInterrupt::clear();
        closeWriter();
        if (ends()[0] >= 0) close(ends()[0]);
        ends()[0] = -1;
    }
    InterruptQuestion(const InterruptQuestion&) = delete;
    InterruptQuestion& operator=(const InterruptQuestion&) = delete;

    int count() const { return asked().load(); }

    // Watched: a signal noted.
    static void note() {
        const ssize_t n = write(ends()[1], "", 1);
        static_cast<void>(n);
    }
    // Watched: a stream of signals whose handlers outlast their period, from now on. A
    // signal is noted now, and each of the next asks askings takes a millisecond and notes
    // another before it answers, so that every wait finds the pipe readable again; after
    // that the stream ends, and a wait it held up ends late instead of hanging.
    void stream(int asks) {
        streaming() = asks;
        note();
    }
    // Watched: the pipe's writing end closed, so that the reading end reports a hang-up.
    void closeWriter() {
        if (ends()[1] >= 0) close(ends()[1]);
        ends()[1] = -1;
    }

private:
    static std::atomic<int>* ends() {
        static std::atomic<int> fds[2] = {{-1}, {-1}};
        return fds;
    }
    static std::atomic<bool>& answer() {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<int>& asked() {
        static std::atomic<int> n{0};
        return n;
    }
    static std::atomic<int>& streaming() {
        static std::atomic<int> n{0};
        return n;
    }
};

// Checks a wait made under a stream of signals whose handlers outlast their period (a
// profiler's timer on a busy machine), noted on the pipe the waits watch, so that every
// wait finds the pipe readable again; the question answers no. The wait returns result:
// after one asking where seconds is 0 (what it waits for is ready), else at its time-out
// of seconds, asked about once a millisecond meanwhile. The stream lasts ten times the
// askings such a wait takes, so one it held up ends when the stream is over, asked as
// often.
inline void expectWaitUnderAStream(const std::function<int()>& wait, int result, double seconds) {
    constexpr int StreamAsks = 3000;
    InterruptQuestion question(false, true);
    question.stream(StreamAsks);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait(), result);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds == 0) {
        EXPECT_EQ(question.count(), 1);
    } else {
        EXPECT_LT(question.count(), StreamAsks);
        EXPECT_GE(took, seconds - 0.01);  // whole milliseconds
    }
    EXPECT_FALSE(VxInterrupt::stopped());
}

// The signal a wait made in its scope meets: one noted before the wait began (the
// question watches a pipe), or SIGALRM every 100 ms, which interrupts it.
class SignalForAWait {
public:
    SignalForAWait(InterruptQuestion& question, bool noted) {
        if (noted) {
            question.note();
        } else {
            _alarm.reset(new AlarmEvery(100));
        }
    }

private:
    std::unique_ptr<AlarmEvery> _alarm;
};

#endif
