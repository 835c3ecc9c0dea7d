// Temporary names made by several threads at once are all different: each call takes
// its own number of the process's counter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/VxFile.h"

namespace {

TEST(VxFileThreadsTest, UniqueNamesFromSeveralThreadsDiffer) {
    constexpr int Threads = 4, NamesEach = 20000;
    std::vector<std::vector<std::string>> names(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&names, t] {
            for (int i = 0; i < NamesEach; ++i) {
                const VxString name = VxFile::uniquefile();
                names[t].emplace_back(name.value(), name.length());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> distinct;
    for (const std::vector<std::string>& made : names)
        distinct.insert(made.begin(), made.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(Threads * NamesEach));
}

}  // namespace
