#include "expr/VxRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"

#include "tests/support/StringBytes.h"

// Reaches the expansion with a small name limit, so the limit can be shown without
// building ten million names.
namespace {

using Frames = std::vector<int>;
using Texts = std::vector<std::string>;

// The shortest of a few runs of work, in seconds: a run that a loaded machine interrupts
// only comes out slower.
template <class Work>
double fastestSeconds(Work work, int runs = 5) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

Frames frames(const VxRange& r) {
    Frames out;
    for (int i = 0; i < r.length(); ++i)
        out.push_back(r.get(i));
    return out;
}

Frames span(int from, int to) {
    Frames out;
    for (long long v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1) {
        out.push_back(static_cast<int>(v));
    }
    return out;
}

Texts texts(const VxStringList& list) {
    Texts out;
    for (int i = 0; i < list.length(); ++i)
        out.emplace_back(list.get(i)->value(), list.get(i)->length());
    return out;
}

TEST(VxRangeTest, ParsesTheRangeGrammar) {
    const struct {
        const char* text;
        Frames expected;
        int padding;
    } rows[] = {
        {"10-1", span(10, 1), 2},
        {" 5", {5}, 1},
        {"001-003", {1, 2, 3}, 3},
        {"1-10x0", span(1, 10), 1},
        {"1-10x-2", {1, 3, 5, 7, 9}, 1},
        {"1-10x20", {1}, 1},
        {"1-10x3", {1, 4, 7, 10}, 1},
        {"1-10X1", {}, 1},
        {"1-10X3", {2, 3, 5, 6, 8, 9}, 1},
        {"10-1X4", {9, 8, 7, 5, 4, 3, 1}, 2},
        {"1--5", span(1, -5), 1},
        {"-5--1", span(-5, -1), 1},
        {"10-1x3", {10, 7, 4, 1}, 2},
        {"5,1,3", {5, 1, 3}, 1},
        {"1-3,2-4", {1, 2, 3, 2, 3, 4}, 1},
        {" 1 - 3 , 5 ", {1, 2, 3, 5}, 1},
        {"1\n-\t3\nx 2", {1, 3}, 1},
        // Reading stops at the first element that is not well formed.
        {"1-5 junk", span(1, 5), 1},
        {"1,,3", {1}, 1},
        {"1-", {}, 1},
        {"2,1-", {2}, 1},
        {"1-10x", {}, 1},
        {"5x2,7", {5}, 1},
        {"1\r,2", {1}, 1},
        {"\r1", {}, 0},
        {"abc", {}, 0},
        {"", {}, 0},
        // 32-bit limits: ends outside int32 make the element unreadable, steps saturate.
        {"2147483646-2147483647", {2147483646, 2147483647}, 10},
        {"2147483647-2147483648", {}, 10},
        {"-2147483648", {INT_MIN}, 10},
        {"1,-2147483649,3", {1}, 1},
        {"1,99999999999999999999999,3", {1}, 1},
        {"2147483640-2147483647x3", {2147483640, 2147483643, 2147483646}, 10},
        {"-2147483640--2147483648x4", {-2147483640, -2147483644, INT_MIN}, 10},
        {"-2147483648-2147483647x4294967295", {INT_MIN, INT_MAX}, 10},
        {"2147483647--2147483648x4294967295", {INT_MAX, INT_MIN}, 10},
        {"1-5x99999999999999999999999", {1}, 1},
        {"1-5x-99999999999999999999999", {1}, 1},
        {"2147483645-2147483647X99999999999", {2147483646, 2147483647}, 10},
    };
    for (const auto& row : rows) {
        VxRange r(VxString(row.text));
        EXPECT_EQ(frames(r), row.expected) << row.text;
        EXPECT_EQ(r.padding(), row.padding) << row.text;
    }
}

TEST(VxRangeTest, AddAppendsAndParseStartsOver) {
    VxRange r;
    EXPECT_EQ(r.type(), 89);
    r.add(VxString("007-8"));
    r.add(42);
    r.add(VxString("1-2"));
    EXPECT_EQ(frames(r), (Frames{7, 8, 42, 1, 2}));
    EXPECT_EQ(r.padding(), 1);  // from the text added last
    r.parse(VxString("3"));
    EXPECT_EQ(frames(r), (Frames{3}));
    r.parse(VxString("0005"));
    r.clear();
    EXPECT_EQ(r.length(), 0);
    EXPECT_EQ(r.padding(), 4);  // clear keeps the padding
    EXPECT_EQ(r.get(0), 0);
}

TEST(VxRangeTest, GetHasSortReverse) {
    VxRange r(VxString("3,1,2,2"));
    EXPECT_EQ(r.get(-1), 0);
    EXPECT_EQ(r.get(4), 0);
    EXPECT_EQ(r.get(3), 2);
    EXPECT_TRUE(r.has(1));
    EXPECT_FALSE(r.has(4));
    r.reverse();
    EXPECT_EQ(frames(r), (Frames{2, 2, 1, 3}));
    r.sort();
    EXPECT_EQ(frames(r), (Frames{1, 2, 2, 3}));

    const struct {
        const char* range;
        const char* wanted;
        bool has;
    } rows[] = {
        {"1-10", "2-4", true},      {"1,2,4", "2-4", false},
        {"1-10", "", true},         {"1-10", "junk", true},
        {"", "1", false},           {"", "", true},
        {"9-1", "1,9,5", true},     {"100-1", "1-100x3,100", true},
        {"1-100", "50-120", false}, {"1-100", "2-100,0", false},
    };
    for (const auto& row : rows) {
        VxRange range{VxString(row.range)};
        EXPECT_EQ(range.has(VxString(row.wanted)), row.has) << row.range << " has " << row.wanted;
    }
}

TEST(VxRangeTest, ValueGivesTheCompactTextAndLeavesFramesSortedAndUnique) {
    const struct {
        const char* text;
        const char* value;
    } rows[] = {
        {"", ""},
        {"5", "5"},
        {"7,3", "3,7"},
        {"5,5,5", "5"},
        {"1-10", "1-10"},
        {"1,3,5,7", "1-7x2"},
        {"1,2,4", "1,2,4"},
        {"1,2,3,4,6,8,10", "1-4,6-10x2"},
        {"1,3,5,6,7", "1-5x2,6,7"},
        {"1,2,3,5,7", "1-3,5,7"},
        {"1,2,3,5,7,9", "1-3,5-9x2"},
        {"3,1,2,2", "1-3"},
        {"001-100", "001-100"},
        {"0001,0005-0007", "1,0005-7"},
        {"10-1", "01-10"},
        {"-5--1", "-5--1"},
        {"-2147483648,-1,2147483646", "-2147483648-2147483646x2147483647"},
        {"-2147483648,0,2147483647", "-2147483648,0,2147483647"},
        {"2147483645-2147483647", "2147483645-2147483647"},
    };
    for (const auto& row : rows) {
        VxRange r{VxString(row.text)};
        EXPECT_STREQ(r.value().value(), row.value) << row.text;
        const Frames now = frames(r);
        EXPECT_TRUE(std::is_sorted(now.begin(), now.end())) << row.text;
        EXPECT_EQ(std::adjacent_find(now.begin(), now.end()), now.end()) << row.text;
    }
}

// The width comes from the length of the first number and repeats on every run start:
// a short text could ask for gigabytes of zeros, so past a budget run starts go unpadded.
TEST(VxRangeTest, ValuePadsRunStartsWithinABudget) {
    const std::string zeros(100000, '0');
    VxRange one{VxString((zeros + "1-10").c_str())};
    EXPECT_EQ(zeros + "1-10", std::string(one.value().value()));

    // Three interleaved steps make 1000 runs of three frames: 100 MB of padding.
    VxRange many{VxString((zeros + "1-4000x4,2-4000x4,3-4000x4").c_str())};
    ASSERT_EQ(many.padding(), 100001);
    std::string expected;
    for (int start = 1; start < 4000; start += 4) {
        if (!expected.empty()) expected += ',';
        expected += std::to_string(start) + "-" + std::to_string(start + 2);
    }
    EXPECT_EQ(expected, std::string(many.value().value()));
    EXPECT_EQ(many.padding(), 100001);
}

TEST(VxRangeTest, ChunkAndPartition) {
    const struct {
        const char* text;
        bool partition;
        int n;
        Texts chunks;
    } rows[] = {
        {"1-10", false, 3, {"1-3", "4-6", "7-9", "10"}},
        {"1-10", false, 5, {"1-5", "6-10"}},
        {"1-10", false, 100, {"1-10"}},
        {"1-4", false, 1, {"1", "2", "3", "4"}},
        {"1-10x2", false, 2, {"1-3x2", "5-7x2", "9"}},
        {"1,5", false, 2, {"1-5x4"}},
        {"1,5", false, 1, {"1", "5"}},
        {"1,2", false, 5, {"1-2"}},
        {"4", false, 9, {"4"}},
        {"1,2,4,8,16", false, 3, {"1", "2", "4", "8", "16"}},
        {"1-3,5-9x2", false, 2, {"1-2", "3", "5-7x2", "9"}},
        {"001-004", false, 9, {"1-4"}},
        {"1-10", false, 0, {}},
        {"", false, 3, {}},
        {"-2147483648,2147483647", false, 2, {"-2147483648-2147483647x4294967295"}},
        {"1-10", true, 3, {"1-4", "5-8", "9-10"}},
        {"1-100", true, 4, {"1-25", "26-50", "51-75", "76-100"}},
        {"1,1,1,2", true, 2, {"1-2"}},  // counted before de-duplication: chunks of 2
        {"1-10", true, 0, {}},
        {"", true, 2, {}},
    };
    for (const auto& row : rows) {
        VxRange r{VxString(row.text)};
        VxStringList out;
        out.pushOwned(new VxString("kept"));
        if (row.partition) {
            r.partition(row.n, out);
        } else {
            r.chunk(row.n, out);
        }
        Texts expected{"kept"};
        expected.insert(expected.end(), row.chunks.begin(), row.chunks.end());
        EXPECT_EQ(texts(out), expected) << row.text << (row.partition ? " partition " : " chunk ") << row.n;
    }
}

TEST(VxRangeTest, BinaryGivesBisectionOrderOfTheCurrentOrder) {
    const struct {
        const char* text;
        Frames expected;
    } rows[] = {
        {"1-3", {1, 2, 3}},
        {"1-4", {1, 4, 2, 3}},
        {"1-10", {1, 10, 5, 3, 7, 2, 4, 6, 8, 9}},
        {"1-16", {1, 16, 8, 4, 12, 2, 6, 10, 14, 3, 5, 7, 9, 11, 13, 15}},
        {"5,1,3,2", {5, 2, 1, 3}},
    };
    for (const auto& row : rows) {
        VxRange r{VxString(row.text)};
        r.binary();
        EXPECT_EQ(frames(r), row.expected) << row.text;
    }
}

TEST(VxRangeTest, Isrange) {
    const struct {
        const char* text;
        bool range;
    } rows[] = {
        {"1-10", true}, {"-5", true},   {"1 ,2\n", true},      {" x5", true}, {"1-10X3,4", true},
        {"", false},    {" ", false},   {"x5", false},         {",1", false}, {"X", false},
        {"1\r", false}, {"1;2", false}, {"frame[1-3]", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VxRange::isrange(VxString(row.text)), row.range) << row.text;
}

TEST(VxRangeTest, PatternsplitReadsOneElement) {
    const struct {
        const char* text;
        int start, end, step;
    } rows[] = {
        {"1-10x2", 1, 10, 2},
        {"5", 5, 5, 1},
        {"1-10", 1, 10, 1},
        {"1-10X3", 1, 10, 3},
        {"3-", 3, 3, 1},
        {"abc", 0, 1, 1},
        {"", 1, 1, 1},
        {"7-2x-2", 7, 2, -2},
        {"1-5x", 1, 5, 0},
        {" 4 - 8 x 2", 4, 8, 2},
        {"99999999999-5", INT_MAX, 5, 1},
        {"-99999999999", INT_MIN, INT_MIN, 1},
        {"1-2x99999999999", 1, 2, INT_MAX},
    };
    for (const auto& row : rows) {
        int start = -7, end = -7, step = -7;
        VxRange::patternsplit(VxString(row.text), start, end, step);
        EXPECT_EQ(start, row.start) << row.text;
        EXPECT_EQ(end, row.end) << row.text;
        EXPECT_EQ(step, row.step) << row.text;
    }
}

TEST(VxRangeTest, PatternsplitExpandsNames) {
    const struct {
        int order;
        const char* pattern;
        Texts names;
    } rows[] = {
        {0, "f[001-003]", {"f001", "f002", "f003"}},
        {0, "a[1-2],b[3-4]", {"a1", "a2", "b3", "b4"}},
        {0, "img[1-3].exr", {"img1.exr", "img2.exr", "img3.exr"}},
        {0, "plain", {"plain"}},
        {0, "a[1-2]b[3-4]", {"a1b[3-4]", "a2b[3-4]"}},
        {0, "a b[1-2]", {"ab1", "ab2"}},
        {0, "a[x]", {}},
        {0, "a[", {"a["}},
        {0, "a[1-2", {"a1", "a2"}},
        {0, "f[1,1]", {"f1", "f1"}},
        {0, "001-003", {"1", "2", "3"}},
        {1, "img[1-5].exr", {"img1.exr", "img5.exr", "img3.exr", "img2.exr", "img4.exr"}},
        {5, "img[1-3]", {"img3", "img2", "img1"}},
        {1, "5,1,4,2,3", {"1", "5", "3", "2", "4"}},
        {2, "3,1,2", {"1", "2", "3"}},
        {3, "3,1,2", {"3", "2", "1"}},
        {4, "1-5", {"1", "5", "3", "2", "4"}},
        {5, "3,1,2", {"2", "1", "3"}},
        {9, "3,1,2", {"3", "1", "2"}},
        {-1, "3,1,2", {"3", "1", "2"}},
        // One expansion makes at most ten million names.
        {0, "f[1-10000001]", {}},
        {0, "a,f[1-10000001],b", {"a"}},
        {0, "1-10000001", {}},
    };
    for (const auto& row : rows) {
        VxStringList out;
        VxRange::patternsplit(row.order, VxString(row.pattern), out);
        EXPECT_EQ(texts(out), row.names) << row.order << " " << row.pattern;
    }
}

TEST(VxRangeTest, PatternsplitStopsAtTheItemThatPassesTheNameLimit) {
    const struct {
        const char* pattern;
        long long limit;
        Texts names;
        bool whole;  // the expansion did not stop at the limit
    } rows[] = {
        {"a[1-3],b[1-3],c", 5, {"a1", "a2", "a3"}, false},
        {"a[1-3],b,c[1-2]", 4, {"a1", "a2", "a3", "b"}, false},
        {"a[1-3],b,c[1-2]", 6, {"a1", "a2", "a3", "b", "c1", "c2"}, true},
        {"1-3,4-6,7", 5, {"1", "2", "3"}, false},
        {"1-3,4-5", 5, {"1", "2", "3", "4", "5"}, true},
        {"a[1-3],b[1-2,3-6]", 6, {"a1", "a2", "a3"}, false},
        {"a,b", 1, {"a"}, false},
        {"1-3,x", 5, {"1", "2", "3"}, true},  // stopped by a malformed element, not the limit
    };
    for (const auto& row : rows) {
        VxStringList out;
        EXPECT_EQ(VxRange::_patternsplit(0, VxString(row.pattern), out, row.limit), row.whole) << row.pattern;
        EXPECT_EQ(texts(out), row.names) << row.pattern;
    }
}

// Names repeat their item's prefix and padding, so a short text could ask for gigabytes
// of names under the name count limit: the item that would pass the byte budget ends the
// expansion, and nothing of it is built.
TEST(VxRangeTest, PatternsplitStopsAtTheItemThatPassesTheByteBudget) {
    const std::string longPrefix(100000, 'p');
    const std::string widePadding = "[" + std::string(100000, '0') + "1-9999]";
    const struct {
        std::string pattern;
        size_t names;
    } rows[] = {
        {"a[1-3]," + longPrefix + "[1-9999],b", 3},  // ~1 GB of prefixes
        {"a[1-3],x" + widePadding, 3},               // ~1 GB of zeros
        {"a[1-3]," + longPrefix.substr(0, 100) + "[1-9999],b", 3 + 9999 + 1},
    };
    for (const auto& row : rows) {
        StringBytes written;
        VxStringList out;
        const bool whole = VxRange::_patternsplit(0, VxString(row.pattern.c_str()), out, VxRange::MAX_FRAMES);
        EXPECT_EQ(whole, row.names > 3 + 9999) << row.pattern.substr(0, 40);
        EXPECT_EQ(static_cast<size_t>(out.length()), row.names) << row.pattern.substr(0, 40);
        // A few copies of the pattern and the names kept; one name of the refused item
        // alone is 100 KB, all of them a gigabyte.
        EXPECT_LT(StringBytes::total(), 16u << 20) << row.pattern.substr(0, 40);
    }
}

TEST(VxRangeTest, OneCallGeneratesAtMostTenMillionFrames) {
    VxRange r(VxString("1-10000000"));
    EXPECT_EQ(r.length(), VxRange::MAX_FRAMES);
    EXPECT_EQ(r.get(VxRange::MAX_FRAMES - 1), 10000000);
    // The cap is per call: a second text adds its own frames.
    r.add(VxString("-10000000--1"));
    EXPECT_EQ(r.length(), 2 * VxRange::MAX_FRAMES);
    r.add(7);  // single frames are not capped
    EXPECT_EQ(r.length(), 2 * VxRange::MAX_FRAMES + 1);

    // The element that would pass the cap ends the reading; earlier ones stay. count()
    // says how many frames the reading keeps and whether the cap stopped it, which an
    // element that is not well formed does not.
    const struct {
        const char* text;
        int length;
        bool whole;  // what count() answers
    } rows[] = {
        {"1-10000001", 0, false},
        {"1-2000000000", 0, false},
        {"-2147483648-2147483647", 0, false},
        {"1-20000000x2", 10000000, true},
        {"1-20000001x2", 0, false},
        {"1-5,6-10000001,7", 5, false},
        {"1-5000000,1-5000000,1", 10000000, false},
        {"0-2147483647X2147483647", 0, false},
        {"1-10000000", 10000000, true},
        {"1-5,x,6-10000001", 5, true},
    };
    for (const auto& row : rows) {
        VxRange capped{VxString(row.text)};
        EXPECT_EQ(capped.length(), row.length) << row.text;
        long long counted = -1;
        EXPECT_EQ(VxRange::count(VxString(row.text), counted), row.whole) << row.text;
        EXPECT_EQ(counted, row.length) << row.text;
    }
    // A text the cap stopped is not present, though the frames before the stop are.
    const VxRange small(VxString("1-5"));
    EXPECT_TRUE(small.has(VxString("1-5,x,6-10000001")));
    EXPECT_FALSE(small.has(VxString("1-5,6-10000001")));
    EXPECT_FALSE(small.has(VxString("0-10000000")));
}

// An element that makes no frames ("X1": every distance is a multiple of 1) must not
// walk its span: these texts are short but each element spans four thousand million.
TEST(VxRangeTest, AnElementWithoutFramesCostsNoWalkOverItsSpan) {
    const struct {
        std::string text;
        Frames expected;
    } rows[] = {
        {"-2147483648-2147483647X1,-2147483648-2147483647X1,-2147483648-2147483647X1,5", {5}},
        {"2147483647--2147483648X1,2147483647--2147483648X-1,2147483647--2147483648X0,1", {1}},
        {"7-7X1,3", {3}},
    };
    for (const auto& row : rows) {
        VxRange r{VxString(row.text.c_str())};
        EXPECT_EQ(frames(r), row.expected) << row.text;
    }
    // The three texts together must cost less than generating ten million frames, which
    // a walk over any one span (four hundred times as many steps) would far exceed. Both
    // are timed in this run, so a slow build or a loaded machine slows both alike.
    const double texts = fastestSeconds([&rows] {
        for (const auto& row : rows)
            VxRange r{VxString(row.text.c_str())};
    });
    const double tenMillion = fastestSeconds([] { VxRange r{VxString("1-10000000")}; }, 1);
    EXPECT_LT(texts, tenMillion);
}

// Frames of one element by a plain walk, as a reference for the reader.
Frames reference(long long a, long long b, char mark, long long step) {
    Frames out;
    const long long sign = b >= a ? 1 : -1;
    for (long long v = a, k = 0; sign > 0 ? v <= b : v >= b; v += sign, ++k) {
        if (mark == 'x' && k % step != 0) continue;
        if (mark == 'X' && k % step == 0) continue;
        out.push_back(static_cast<int>(v));
    }
    return out;
}

TEST(VxRangeTest, RandomTextsMatchAPlainReference) {
    std::mt19937 rng(12345);
    auto pick = [&](long long lo, long long hi) {
        return std::uniform_int_distribution<long long>(lo, hi)(rng);
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        Frames expected;
        const int elements = static_cast<int>(pick(1, 4));
        for (int e = 0; e < elements; ++e) {
            // Some elements near the ends of the 32-bit range.
            const long long base = pick(0, 3) == 0 ? (pick(0, 1) ? INT_MAX - 40LL : INT_MIN + 40LL) : 0;
            const long long a = base + pick(-40, 40);
            const long long b = base + pick(-40, 40);
            const int form = static_cast<int>(pick(0, 3));
            const long long step = pick(-7, 7);
            const long long used = step == 0 ? 1 : (step < 0 ? -step : step);
            if (!text.empty()) text += pick(0, 1) ? "," : " , ";
            text += std::to_string(a);
            if (form == 0) {
                expected.push_back(static_cast<int>(a));
                continue;
            }
            text += "-" + std::to_string(b);
            const char mark = form == 1 ? 0 : (form == 2 ? 'x' : 'X');
            if (mark) text += std::string(1, mark) + std::to_string(step);
            const Frames part = reference(a, b, mark, used);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        VxRange r{VxString(text.c_str())};
        ASSERT_EQ(frames(r), expected) << text;

        // The compact text and the chunks read back as the same set of frames.
        Frames unique = expected;
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        const VxString compact = r.value();
        ASSERT_EQ(frames(r), unique) << text;
        VxRange again(compact);
        again.sort();
        ASSERT_EQ(frames(again), unique) << text << " -> " << compact.value();

        const int n = static_cast<int>(pick(1, 6));
        VxStringList chunks;
        r.chunk(n, chunks);
        Frames joined;
        for (int i = 0; i < chunks.length(); ++i) {
            VxRange piece(*chunks.get(i));
            ASSERT_LE(piece.length(), n) << text << " chunk " << chunks.get(i)->value();
            const Frames part = frames(piece);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        std::sort(joined.begin(), joined.end());
        ASSERT_EQ(joined, unique) << text << " chunks of " << n;
    }
}

}  // namespace
