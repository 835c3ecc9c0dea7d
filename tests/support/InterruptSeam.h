#ifndef VX_TESTS_SUPPORT_INTERRUPTSEAM_H
#define VX_TESTS_SUPPORT_INTERRUPTSEAM_H

#include <signal.h>
#include <sys/time.h>

#include <atomic>

#include "core/VxInterrupt.h"

// SIGALRM to this process ms milliseconds after the object is made (and every ms after
// that when repeating), caught by a handler that does nothing and installed without
// SA_RESTART, so that the wait it comes in sees EINTR. The timer and the old handler are
// put back when the object ends.
class AlarmAfter {
public:
    explicit AlarmAfter(int ms, bool repeating = false) {
        struct sigaction sa = {};
        sa.sa_handler = [](int) {};
        sigaction(SIGALRM, &sa, &_old);
        const timeval first = {ms / 1000, (ms % 1000) * 1000};
        const itimerval timer = {repeating ? first : timeval{0, 0}, first};
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~AlarmAfter() {
        const itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &_old, nullptr);
    }
    AlarmAfter(const AlarmAfter&) = delete;
    AlarmAfter& operator=(const AlarmAfter&) = delete;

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
