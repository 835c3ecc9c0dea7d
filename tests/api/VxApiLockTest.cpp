// Calls from several threads do their work between waits one after the other, and overlap
// in their waits: a call that waits on the farm holds no other call.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StreamCapture.h"

namespace {

using ApiLockTest = ApiFixture;

TEST_F(ApiLockTest, AStalledQueryHoldsNeitherSettingsNorSleep) {
    TestPeer& peer = serve({PeerAction::stall(2000)});
    vxsettimeout(15000);  // each wait of the receive: 3 s
    StreamCapture err;
    std::atomic<bool> answered(false);
    std::thread query([&] {
        VxQuery q;
        VxJobList jobs;
        EXPECT_EQ(vxjobinfo(q, jobs), 0);
        answered = true;
    });
    ASSERT_EQ(peer.requests(1).size(), 1u);  // the query waits for its answer from now on
    EXPECT_EQ(vxsleep(0), 0u);
    std::thread setting([&] { vxsettimeout(1000); });
    setting.join();
    // The peer closes 2 s after it accepted: the sleep and the setting did not wait for it.
    EXPECT_FALSE(answered);
    EXPECT_EQ(vxgettimeout(), 1000);
    query.join();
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
