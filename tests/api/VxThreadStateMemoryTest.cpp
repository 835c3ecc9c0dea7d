// What a long failure reason costs the threads that once read vxerror(): one copy for
// each thread that reads it again, none for a thread whose calls record nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "core/VxOldError.h"
#include "net/VxTags.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/PeakBytes.h"

namespace {

using ThreadStateMemoryTest = ApiFixture;

// The steps the main thread lets its helpers take, one after another.
class Steps {
public:
    void open(int step) {
        std::lock_guard<std::mutex> hold(_mutex);
        _open = step;
        _changed.notify_all();
    }
    void await(int step) {
        std::unique_lock<std::mutex> hold(_mutex);
        _changed.wait(hold, [&] { return _open >= step; });
    }
    // Counts one helper done with a step, and waits for count of them.
    void done() {
        std::lock_guard<std::mutex> hold(_mutex);
        ++_done;
        _changed.notify_all();
    }
    void awaitDone(int count) {
        std::unique_lock<std::mutex> hold(_mutex);
        _changed.wait(hold, [&] { return _done >= count; });
        _done = 0;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _open = 0;
    int _done = 0;
};

// Threads that read the error once stay alive beside a failure whose reason is 2 MiB.
// Their calls that record nothing copy nothing of it; each that reads vxerror() again
// holds one copy, which shows the measure sees the copies.
TEST_F(ThreadStateMemoryTest, ThreadsThatDoNotReadALongReasonDoNotHoldIt) {
    constexpr int Threads = 64;
    constexpr long long ReasonBytes = 2 << 20;
    const std::string reason(ReasonBytes, 'r');
    serve({PeerAction::reply(vxtag::Error, new VxOldError(VxString(reason.c_str())))});

    Steps steps;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            EXPECT_EQ(vxerror().integervalue(), -1);
            steps.done();
            steps.await(1);
            EXPECT_EQ(vxsettimeout(5), 5);  // a call that records nothing
            steps.done();
            steps.await(2);
            EXPECT_EQ(vxerror().value().length(), ReasonBytes);
            steps.done();
            steps.await(3);
        });
    steps.awaitDone(Threads);

    VxString out;
    EXPECT_EQ(vxhostping(VxString(Loopback), peer().port(), out), 0);
    EXPECT_EQ(vxerror().value().length(), ReasonBytes);

    const long long calls = peakBytesOf([&] {
        steps.open(1);
        steps.awaitDone(Threads);
    });
    EXPECT_LT(calls, ReasonBytes) << "the threads' calls that record nothing";

    const long long before = g_liveBytes.load();
    steps.open(2);
    steps.awaitDone(Threads);
    EXPECT_GE(g_liveBytes.load() - before, Threads * ReasonBytes) << "the threads that read it";

    steps.open(3);
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace
