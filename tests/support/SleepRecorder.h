#ifndef VX_TESTS_SUPPORT_SLEEPRECORDER_H
#define VX_TESTS_SUPPORT_SLEEPRECORDER_H

#include <vector>

#include "core/VxTimeTesting.h"

// Records every VxTime::sleep_seconds pause while it lives instead of sleeping. One
// recorder at a time; the pauses are kept in call order.
class SleepRecorder {
public:
    SleepRecorder() {
        pauses().clear();
        _vx_time_sleep_hook(&record);
    }
    SleepRecorder(const SleepRecorder&) = delete;
    SleepRecorder& operator=(const SleepRecorder&) = delete;
    ~SleepRecorder() { _vx_time_sleep_hook(nullptr); }

    const std::vector<int>& seconds() const { return pauses(); }
    void clear() { pauses().clear(); }

private:
    static std::vector<int>& pauses() {
        static std::vector<int> all;
        return all;
    }
    static void record(int seconds) { pauses().push_back(seconds); }
};

#endif
