// Connections made on several threads at once: a wait's listener makes one for every
// datagram it takes without holding the client lock, beside the connections of other
// threads' calls. Every connection gets an id of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "net/VxConnection.h"

namespace {

TEST(VxConnectionId, ConnectionsMadeOnSeveralThreadsAtOnceGetDistinctIds) {
    const int kThreads = 4, kEach = 20000;
    std::vector<std::vector<int>> ids(kThreads);
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids, &ready] {
            ids[t].reserve(kEach);
            // Every thread starts making connections when all of them are ready.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                VxConnection c;
                ids[t].push_back(c.id());
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<int> all;
    for (const std::vector<int>& own : ids)
        all.insert(all.end(), own.begin(), own.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was given twice";
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
