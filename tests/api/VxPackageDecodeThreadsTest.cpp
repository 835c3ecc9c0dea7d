#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "api/VxPackageDecode.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

// Text number i of thread t, unlike any other thread's: a hash with a scalar named after
// the thread, an array with escaped values and stray bytes between its children (the
// reader skips them, and each skip releases the output buffer), and a chain whose depth
// and length vary with i.
std::string textOf(int t, int i) {
    const std::string tag = std::to_string(t) + "_" + std::to_string(i);
    std::string text = "(=(thread" + tag + "=" + std::to_string(t * 1000 + i) + ")";
    text += "(list=(=a\\(b" + tag +
            ")x(=c\\=d)yz(=" + std::string(static_cast<size_t>(i * 7 % 40), char('a' + t)) + "))";
    text += "(deep=";
    for (int d = 0; d < i % 6; ++d)
        text += "(level" + std::to_string(d) + "=";
    text += "(k=v" + tag + ")";
    text.append(static_cast<size_t>(i % 6), ')');
    return text + "))";
}

// Four threads decode texts of their own in both forms, over and over and all at once;
// each answer must be the one the thread got alone before. The functions read and write
// through working state of their own, so no thread's read position, text being built or
// output buffer may be another's.
TEST(VxPackageDecodeThreadsTest, EachThreadGetsTheAnswersItGetsAlone) {
    const int kThreads = 4, kTexts = 8, kRounds = 250;
    struct Case {
        VxString text;
        std::string outline, xml;
    };
    std::vector<std::vector<Case>> cases(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kTexts; ++i) {
            const VxString text(textOf(t, i).c_str());
            cases[t].push_back({text, str(vxdecodepackage(text)), str(vxdecodepackagexml(text))});
            ASSERT_NE(cases[t].back().xml, "") << textOf(t, i);
        }
    }
    // The answers alone name their thread, so one that got another's would show.
    EXPECT_EQ(cases[1][2].outline.substr(0, 18), "\nthread1_2: 1002\nl");

    std::atomic<int> ready(0);
    std::atomic<long> wrong(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) {}
            for (int round = 0; round < kRounds; ++round) {
                for (const Case& c : cases[t]) {
                    if (str(vxdecodepackage(c.text)) != c.outline) ++wrong;
                    if (str(vxdecodepackagexml(c.text)) != c.xml) ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0) << "of " << kThreads * kTexts * kRounds * 2 << " answers";
}

}  // namespace
