#include "expr/VxRegEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"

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
    VxRegEx re(VxString("("));
    re.match(VxString("x"));
    EXPECT_NE(std::string(re.error().value()).find("missing"), std::string::npos) << re.error().value();
}

}  // namespace
