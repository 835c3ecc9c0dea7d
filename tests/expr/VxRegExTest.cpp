#include "expr/VxRegEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxLimits.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxRegExTesting.h"

namespace {

using Groups = std::vector<std::string>;

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

Groups groups(const VxStringList& list) {
    Groups out;
    for (int i = 0; i < list.length(); ++i)
        out.emplace_back(list.get(i)->value(), list.get(i)->length());
    return out;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(VxRegExTest, MatchesAndCapturesGroups) {
    const struct {
        std::string pattern;
        std::string text;
        bool matches;
        Groups captured;
    } rows[] = {
        // A group that took no part in the middle gives "", trailing ones are left out.
        {"(a)?(b)c", "xbc", true, {"", "b"}},
        {"(a)(b)?c", "xac", true, {"a"}},
        {"(a)(b)?(c)?(d)", "ad", true, {"a", "", "", "d"}},
        {"abc", "xxabcxx", true, {}},
        {"abc", "ab", false, {}},
        // The whole length is matched, NUL bytes included.
        {"b", std::string("a\0b", 3), true, {}},
        {"a\\x00(b)$", std::string("a\0b", 3), true, {"b"}},
        {"^a$", std::string("a\0", 2), false, {}},
        // 33 groups fit; with 34 the match still counts but hands out no group.
        {repeat("(a)", 33), repeat("a", 33), true, Groups(33, "a")},
        {repeat("(a)", 34), repeat("a", 34), true, {}},
        // The patterns the library matches log lines and environment values with.
        {"got work:\\s*\\d+:(.+)\\s+-", "got work: 7:frame_1 - started", true, {"frame_1"}},
        {"got work:\\s*\\d+:(.+)\\s+-", "got work: 7:frame_1 - started - ok", true, {"frame_1 - started"}},
        {"got work:\\s*\\d+:(.+)\\s+-",
         "[2024-01-05 10:00:00] got work:12:shot_010  - running",
         true,
         {"shot_010 "}},
        {"got work:\\s*\\d+:(.+)\\s+-", "got work: x:frame_1 - started", false, {}},
        {"got work:\\s*\\d+:(.+)\\s+-", "got work: 7:frame_1", false, {}},
        {"^\\(\\) {", "() {  echo hi", true, {}},
        {"^\\(\\) {", "f() { echo hi", false, {}},
        {"\\n}", "() {\n echo hi\n}", true, {}},
        {"\\n}", "() {\n echo }", false, {}},
        // Callouts written in the pattern, verbs, \G and look-behind behave as they always did.
        {"a(?C1)(b)", "xab", true, {"b"}},
        {"a(*COMMIT)b", "acab", false, {}},
        {"a+(*SKIP)b|ac", "aaac", false, {}},
        {"\\Gab", "xab", false, {}},
        {"(?<=x)(a)", "ax xa", true, {"a"}},
        {"(\\w+) \\1", "say hello hello", true, {"hello"}},
        // A long text that the pattern walks back over once stays well within the bounds.
        {"got work:\\s*\\d+:(.+)\\s+-",
         "got work: 7:" + std::string(300000, 'x') + " - end",
         true,
         {std::string(300000, 'x')}},
    };
    for (const auto& row : rows) {
        VxRegEx re(vx(row.pattern));
        EXPECT_EQ(re.match(vx(row.text)), row.matches) << row.pattern;
        VxStringList out;
        out.pushOwned(new VxString("kept"));
        EXPECT_EQ(re.match(vx(row.text), out), row.matches) << row.pattern;
        Groups expected{"kept"};
        expected.insert(expected.end(), row.captured.begin(), row.captured.end());
        EXPECT_EQ(groups(out), expected) << row.pattern << " on " << row.text;
        EXPECT_STREQ(re.error().value(), "") << row.pattern;
    }
}

// Up to 1800 bytes from each start position, tried every way: thousands of steps at each,
// far under the step bound, which holds for one start position.
const std::string kEveryWay = "([a-z_]{0,900})[-. ]?([\\w.]{0,900})\\s*[:=]\\s*(\\d+);$";

// The time bound of a match reads this clock in the test below: each reading moves it on
// by a fixed step, so that the bound stops a match after a fixed number of readings (one
// every few steps of the matcher), on any machine under any load.
struct SteppingClock {
    static constexpr long long kReadings = 3000;  // the bound's time in readings
    static inline long long readings = 0;

    SteppingClock() { _vx_regex_clock(read); }
    ~SteppingClock() { _vx_regex_clock(nullptr); }

    static long long read() {
        return ++readings * (static_cast<long long>(vxlimit::RegexMilliseconds) * 1000000 / kReadings);
    }
};

TEST(VxRegExTest, HostilePatternsStopAtTheBoundsAsNoMatch) {
    const struct {
        std::string pattern;
        std::string text;
        std::string matching;  // a text the same object matches afterwards
        const char* error;     // the bound that stops it
    } rows[] = {
        // Hundreds of groups make every backtracking frame kilobytes long, and each "a"
        // keeps ten frames open: gigabytes of frames before the first start gives up. The
        // heap bound stops it first.
        {repeat("()", 296) + "(?:(?:a?\?){30}a)*\\d", std::string(5000, 'a'), "aa1", "heap limit exceeded"},
        // A few hundred readings' worth of steps at each start position, so that no bound
        // of one start position stops it, but a thousand start positions together take a
        // hundred times what the time bound holds.
        {kEveryWay, std::string(1000, 'a') + "=x;", "frames = 42;", "match limit exceeded"},
        // A start position whose tries grow exponentially.
        {"^(\\w+\\s?)+$", std::string(40, 'a') + "!", "a b c", "match limit exceeded"},
    };
    SteppingClock clock;
    for (const auto& row : rows) {
        VxRegEx re(vx(row.pattern));
        VxStringList out;
        SteppingClock::readings = 0;
        EXPECT_FALSE(re.match(vx(row.text), out)) << row.pattern;
        // The bound's readings, and the few before the first reading of processor time.
        EXPECT_LE(SteppingClock::readings, SteppingClock::kReadings + 3) << row.pattern;
        EXPECT_EQ(out.length(), 0);
        EXPECT_STREQ(re.error().value(), row.error) << row.pattern;
        EXPECT_TRUE(re.match(vx(row.matching))) << row.pattern;
        EXPECT_STREQ(re.error().value(), "") << row.pattern;
    }
}

// With the real clocks, a match over tens of thousands of start positions (half a minute
// in all) stops at the bound's processor time.
TEST(VxRegExTest, TheTimeBoundReadsTheThreadsProcessorTime) {
    VxRegEx re(vx(kEveryWay));
    EXPECT_FALSE(re.match(vx(std::string(39000, 'a') + "=x;")));
    EXPECT_STREQ(re.error().value(), "match limit exceeded");
    EXPECT_TRUE(re.match(vx("frames = 42;")));
}

TEST(VxRegExTest, CaselessTakesEffectAtTheNextMatch) {
    VxRegEx re(VxString("^(\\.|\\.\\.|\\.txt)$"));
    EXPECT_FALSE(re.match(VxString(".TXT")));
    re.caseless(1);
    EXPECT_TRUE(re.match(VxString(".TXT")));
    EXPECT_TRUE(re.match(VxString("..")));
    EXPECT_TRUE(re.match(VxString(".")));
    EXPECT_FALSE(re.match(VxString("a.txt")));
    EXPECT_FALSE(re.match(VxString("...")));
    re.caseless(0);
    EXPECT_FALSE(re.match(VxString(".TXT")));
    EXPECT_TRUE(re.match(VxString(".txt")));
    re.caseless(7);
    EXPECT_TRUE(re.match(VxString(".Txt")));
}

TEST(VxRegExTest, ABadPatternFailsEveryMatchWithTheCompilerMessage) {
    for (const char* pattern : {"(", "a[", "*a", "(?<n>a)(?<n>b)"}) {
        VxRegEx re{VxString(pattern)};
        for (int round = 0; round < 2; ++round) {
            VxStringList out;
            EXPECT_FALSE(re.match(VxString("a"))) << pattern;
            EXPECT_GT(re.error().length(), 0) << pattern;
            EXPECT_FALSE(re.match(VxString("(a"), out)) << pattern;
            EXPECT_EQ(out.length(), 0) << pattern;
            EXPECT_GT(re.error().length(), 0) << pattern;
            re.caseless(static_cast<unsigned char>(round == 0));  // a recompile fails the same way
        }
    }
    // Every match runs with a callout before each item of the pattern; a pattern too large
    // to carry them (tens of kilobytes of compiled code) is refused with the compiler's
    // message rather than matched without a time bound.
    std::string words = "^(?:w0";
    for (int i = 1; i < 2000; ++i)
        words += "|w" + std::to_string(i);
    VxRegEx huge(vx(words + ")$"));
    EXPECT_FALSE(huge.match(VxString("w7")));
    EXPECT_STREQ(huge.error().value(), "regular expression is too large");

    VxRegEx re(VxString("("));
    re.match(VxString("x"));
    EXPECT_NE(std::string(re.error().value()).find("missing"), std::string::npos) << re.error().value();
}

}  // namespace
