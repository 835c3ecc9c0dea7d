// Threads that still call the library while the process exits find everything a call
// reads whole: the exit destroys no object of the library's that a call may reach.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "api/VxApi.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/WatchedChild.h"

namespace {

using CallsAtExitTest = ApiFixture;

// Each child starts eight detached threads that loop on a failing ping and on reading the
// error, lets them run for 100 ms and exits as main returning does, running the static
// destructors while the threads go on. Every child ends with status 0: no crash, and no
// sanitizer report (which ends the process with status 1).
TEST_F(CallsAtExitTest, DetachedThreadsCallingWhileTheProcessExits) {
    const RefusingPort refusing;
    ASSERT_GE(refusing.fd, 0);
    configure(refusing.port);
    const int kRuns = 20, kThreads = 8;
    std::map<std::string, int> endings;
    for (int run = 0; run < kRuns; ++run) {
        const std::string ended = runWatchedChild(
            [&] {
                for (int t = 0; t < kThreads; ++t) {
                    std::thread([&] {
                        for (;;) {
                            VxString out;
                            vxhostping(VxString(Loopback), refusing.port, out);
                            (void)vxerror().value().length();
                        }
                    }).detach();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::exit(0);
                return 0;
            },
            120);
        ++endings[ended];
    }
    EXPECT_EQ(endings, (std::map<std::string, int>{{"exit 0", kRuns}}));
}

}  // namespace
