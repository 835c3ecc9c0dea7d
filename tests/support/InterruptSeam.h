#ifndef VX_TESTS_SUPPORT_INTERRUPTSEAM_H
#define VX_TESTS_SUPPORT_INTERRUPTSEAM_H

#include <signal.h>
#include <sys/time.h>

#include <atomic>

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

// Sets VxInterrupt's question to one that counts how often it is asked and answers
// giveUp; the question is unset and the thread let wait again when the object ends.
class InterruptQuestion {
public:
    explicit InterruptQuestion(bool giveUp) {
        answer() = giveUp;
        asked() = 0;
        VxInterrupt::question([] {
            ++asked();
            return answer().load();
        });
    }
    ~InterruptQuestion() {
        VxInterrupt::question(nullptr);
        VxInterrupt::clear();
    }
    InterruptQuestion(const InterruptQuestion&) = delete;
    InterruptQuestion& operator=(const InterruptQuestion&) = delete;

    int count() const { return asked().load(); }

private:
    static std::atomic<bool>& answer() {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<int>& asked() {
        static std::atomic<int> n{0};
        return n;
    }
};

#endif
