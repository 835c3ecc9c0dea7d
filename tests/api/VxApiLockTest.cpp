// Calls from several threads run one after the other: a call that waits on the farm holds
// every other call that touches the client state, but not vxsleep.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using Clock = std::chrono::steady_clock;
using ApiLockTest = ApiFixture;

TEST_F(ApiLockTest, AStalledQueryHoldsSettingsButNotSleep) {
    TestPeer& peer = serve({PeerAction::stall(2000)});
    vxsettimeout(15000);  // each wait of the receive: 3 s
    StreamCapture err;
    Clock::time_point settingEnd;
    std::thread query([&] {
        VxQuery q;
        VxJobList jobs;
        EXPECT_EQ(vxjobinfo(q, jobs), 0);
    });
    ASSERT_EQ(peer.requests(1).size(), 1u);  // the query waits for its answer from now on
    const Clock::time_point sleepStart = Clock::now();
    EXPECT_EQ(vxsleep(0), 0u);
    EXPECT_LT(Clock::now() - sleepStart, std::chrono::milliseconds(500));
    std::thread setting([&] {
        vxsettimeout(1000);
        settingEnd = Clock::now();
    });
    setting.join();
    query.join();
    // The peer closes 2 s after it accepted; the setting could not end before that.
    EXPECT_GE(settingEnd - sleepStart, std::chrono::milliseconds(1500));
    EXPECT_EQ(vxgettimeout(), 1000);
    EXPECT_EQ(err.text(), "ERROR: unable to contact supervisor.\n");
}

TEST_F(ApiLockTest, FourThreadsOfSettingsAndPings) {
    const int kThreads = 4, kPings = 5;
    std::vector<PeerAction> script;
    for (int i = 0; i < kThreads * kPings; ++i)
        script.push_back(PeerAction::reply(1));
    serve(script);
    std::atomic<int> answered(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &answered] {
            for (int i = 0; i < kPings; ++i) {
                vxsettimeout(4000 + t);
                vxsetclientlogpath(VxString(("/logs/" + std::to_string(t)).c_str()));
                const int timeout = vxgettimeout();
                EXPECT_GE(timeout, 4000);
                EXPECT_LT(timeout, 4000 + kThreads);
                EXPECT_EQ(str(vxgetclientlogpath()).substr(0, 6), "/logs/");
                VxString out;
                if (vxping(out, nullptr) == 1 && str(out) == "127.0.0.1 <3.0-8") ++answered;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(answered.load(), kThreads * kPings);
}

}  // namespace
