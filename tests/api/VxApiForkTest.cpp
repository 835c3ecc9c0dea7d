// A child forked by a thread while other threads are in the middle of their calls (failing
// conversations, setters, readers of the error and the supervisor, package decoding) can
// call the library: every call answers as on one thread and none waits for a lock that a
// thread of the parent held at the fork.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "api/VxApi.h"
#include "api/VxPackageDecode.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/WatchedChild.h"

namespace {

using ApiForkTest = ApiFixture;

const char* const kPackage = "(=(frame=12)(list=(=a)(=b)))";

// What a call of each kind gives on one thread.
struct Answers {
    int pingResult;
    std::string pingError;
    std::string decoded;
};

Answers answersAlone(int refusedPort) {
    Answers a;
    VxString out;
    a.pingResult = vxhostping(VxString(ApiFixture::Loopback), refusedPort, out);
    a.pingError = str(vxerror().value());
    a.decoded = str(vxdecodepackage(VxString(kPackage)));
    return a;
}

// The child's calls: the getters, a failing conversation, the setters, the decoding. Its
// status has a bit for each call that answered wrong.
int childCalls(const Answers& alone, int refusedPort) {
    int wrong = 0;
    (void)vxgettimeout();
    (void)str(vxgetsupervisor());
    (void)str(vxerror().value());
    VxString out;
    if (vxhostping(VxString(ApiFixture::Loopback), refusedPort, out) != alone.pingResult) wrong |= 1;
    if (str(vxerror().value()) != alone.pingError) wrong |= 2;
    vxsettimeout(4321);
    if (vxgettimeout() != 4321) wrong |= 4;
    vxsetsupervisor(VxString("child-host"));
    if (str(vxgetsupervisor()) != "child-host") wrong |= 8;
    if (str(vxdecodepackage(VxString(kPackage))) != alone.decoded) wrong |= 16;
    return wrong;
}

TEST_F(ApiForkTest, ChildrenForkedBesideBusyThreadsCallTheLibrary) {
    if (!kForkedChildAllocates)
        GTEST_SKIP() << "the sanitizer's allocator may hang a child forked beside threads";
    const RefusingPort refusing;
    ASSERT_GE(refusing.fd, 0);
    configure(refusing.port);
    const int port = refusing.port;
    const Answers alone = answersAlone(port);
    ASSERT_EQ(alone.pingResult, 0);
    ASSERT_NE(alone.pingError, "");

    struct Kind {
        const char* name;
        void (*call)(int port);
    };
    const Kind kinds[] = {
        {"failing pings",
         [](int p) {
             VxString out;
             vxhostping(VxString(ApiFixture::Loopback), p, out);
         }},
        {"setters",
         [](int) {
             vxsettimeout(1000);
             vxsetsupervisor(VxString(ApiFixture::Loopback));
         }},
        {"readers",
         [](int) {
             (void)vxgettimeout();
             (void)vxerror().value().length();
             (void)vxgetsupervisor().length();
         }},
        {"decoding", [](int) { (void)vxdecodepackage(VxString(kPackage)); }},
    };
    const int kBusy = 6, kForks = 8;
    for (const Kind& kind : kinds) {
        std::atomic<bool> stop{false};
        std::atomic<long> calls{0};
        std::vector<std::thread> busy;
        for (int t = 0; t < kBusy; ++t)
            busy.emplace_back([&] {
                while (!stop.load()) {
                    kind.call(port);
                    ++calls;
                }
            });
        std::map<std::string, int> endings;
        std::thread forker([&] {
            for (int f = 0; f < kForks; ++f) {
                // Fork while the busy threads are in their calls.
                const long before = calls.load();
                while (calls.load() < before + kBusy)
                    std::this_thread::yield();
                ++endings[runWatchedChild([&] { return childCalls(alone, port); }, 30)];
            }
        });
        forker.join();
        stop = true;
        for (std::thread& t : busy)
            t.join();
        EXPECT_EQ(endings, (std::map<std::string, int>{{"exit 0", kForks}})) << "beside " << kind.name;
    }
}

}  // namespace
