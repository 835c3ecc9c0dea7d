/*
 * Checks the string class by its text, its memory use and what it leaves behind in released
 * buffers. Many tests are tables: a row holds an input or a small operation with the expected
 * result, and a loop runs them. The VxStringAllocTest fixture swaps the global allocator for hooks
 * that log request sizes, can refuse large ones and note whether a buffer came back zeroed, which
 * makes growth and wiping visible. Strings made under the fixture have to die before its TearDown,
 * so that their release is still logged.
 */
#include "core/VxString.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/VxStringAlloc.h"

namespace {

using vx_internal::vx_string_allocator;
using vx_internal::VxStringAllocator;

// Built from the length and not from a terminator, so bytes after a NUL take part in comparisons.
std::string bytes(const VxString& s) { return std::string(s.value(), size_t(s.length())); }

// ---- allocation watcher

struct Release {
    size_t size;
    bool zeroed;  // every byte of the buffer was 0 when it came back
};

struct Watch {
    std::vector<size_t> allocs;
    std::vector<Release> releases;
    size_t refuse_from = SIZE_MAX;  // allocations of this size or more fail
};
// The hooks use this pointer unchecked, so it must be set for as long as they are installed.
Watch* g_watch = nullptr;

char* watch_allocate(size_t size) {
    g_watch->allocs.push_back(size);
    if (size >= g_watch->refuse_from) return nullptr;
    return vx_internal::vx_string_default_allocator().allocate(size);
}

void watch_release(char* p, size_t size) {
    bool zeroed = true;
    // The scan has to come before the release, after which the memory may not be read. It covers
    // the capacity, not just the text.
    for (size_t i = 0; i < size; ++i)
        zeroed = zeroed && p[i] == 0;
    g_watch->releases.push_back({size, zeroed});
    vx_internal::vx_string_default_allocator().release(p, size);
}

// Installs the watcher for the life of a test.
class VxStringAllocTest : public ::testing::Test {
protected:
    // The log pointer is set before the hooks go in, and TearDown undoes both in the opposite
    // order, so no hook can run while the pointer is null.
    void SetUp() override {
        g_watch = &watch;
        vx_string_allocator = {watch_allocate, watch_release};
    }
    void TearDown() override {
        vx_string_allocator = vx_internal::vx_string_default_allocator();
        g_watch = nullptr;
    }
    Watch watch;
};

// ---- numbers to text

TEST(VxStringNumbers, TextOfNumbers) {
    auto appended = [](const char* start, const std::function<void(VxString&)>& op) {
        VxString s(start);
        op(s);
        return bytes(s);
    };
    struct Row {
        const char* what;
        std::string got;
        const char* expected;
    };
    // A char given to the constructor is formatted as its code, 65 for 'A', while += adds the
    // character itself. Floats carry six decimals, so the largest one takes 39 digits, a point and
    // 6 more, 46 characters. In integervalue(value, width) the sign counts towards the width: -7
    // in 3 is -07, and a number that is too wide is not cut.
    const Row rows[] = {
        {"int", bytes(VxString(65)), "65"},
        {"char is its code", bytes(VxString('A')), "65"},
        {"INT_MIN", bytes(VxString(INT_MIN)), "-2147483648"},
        {"float", bytes(VxString(1.5f)), "1.500000"},
        {"negative float", bytes(VxString(-0.25f)), "-0.250000"},
        {"float max", bytes(VxString(3.40282347e38f)), "340282346638528859811704183484516925440.000000"},
        {"long long min", bytes(VxString(LLONG_MIN)), "-9223372036854775808"},
        {"+= int", appended("x", [](VxString& s) { s += -12; }), "x-12"},
        {"+= float", appended("x", [](VxString& s) { s += 2.5f; }), "x2.500000"},
        {"+= long long", appended("x", [](VxString& s) { s += 1LL << 40; }), "x1099511627776"},
        {"+= char", appended("x", [](VxString& s) { s += 'y'; }), "xy"},
        {"copy int", appended("old", [](VxString& s) { s.copy(7); }), "7"},
        {"= int", appended("old", [](VxString& s) { s = 8; }), "8"},
        {"copy float", appended("old", [](VxString& s) { s.copy(0.5f); }), "0.500000"},
        {"floatvalue(f)", appended("old", [](VxString& s) { s.floatvalue(3.0f); }), "3.000000"},
        {"zero padded", appended("", [](VxString& s) { s.integervalue(7, 3); }), "007"},
        {"padded, sign counted", appended("", [](VxString& s) { s.integervalue(-7, 3); }), "-07"},
        {"wider than width", appended("", [](VxString& s) { s.integervalue(1234, 2); }), "1234"},
        {"negative width", appended("", [](VxString& s) { s.integervalue(5, -3); }), "5  "},
        {"pad char", appended("", [](VxString& s) { s.integervalue(5, 4, ' '); }), "   5"},
        {"pad before sign", appended("", [](VxString& s) { s.integervalue(-5, 4, '*'); }), "**-5"},
        {"pad, no room", appended("", [](VxString& s) { s.integervalue(123, 2, '*'); }), "123"},
        {"padded_int", bytes(VxString::padded_int(42, 5)), "00042"},
        {"hex E9", appended("", [](VxString& s) { s.hexvalue(char(0xE9)); }), "E9"},
        {"hex 0A", appended("#", [](VxString& s) { s.hexvalue('\n'); }), "#0A"},
        {"string + char", bytes(VxString("ab") + 'c'), "abc"},
        {"char + string", bytes('c' + VxString("ab")), "cab"},
        {"string + int", bytes(VxString("ab") + 3), "ab3"},
        {"int + string", bytes(-3 + VxString("ab")), "-3ab"},
        {"string + float", bytes(VxString("ab") + 0.5f), "ab0.500000"},
        {"float + string", bytes(0.5f + VxString("ab")), "0.500000ab"},
        {"string + text", bytes(VxString("ab") + "cd"), "abcd"},
        {"text + string", bytes("cd" + VxString("ab")), "cdab"},
        {"string + null", bytes(VxString("ab") + static_cast<const char*>(nullptr)), "ab"},
        {"string + string", bytes(VxString("ab") + VxString("cd")), "abcd"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
}

TEST(VxStringNumbers, NumbersOfText) {
    struct IntRow {
        const char* text;
        int expected;
    };
    // Parsing skips leading white space, takes an optional sign and stops at the first character
    // that does not fit. Out-of-range values stick to the nearest limit, so 2147483648 gives
    // INT_MAX; leading zeros do not count as size, and text without digits gives 0.
    const IntRow ints[] = {
        {"12abc", 12},
        {"", 0},
        {"  -42x", -42},
        {"\t\n\v\f\r+7", 7},
        {"-", 0},
        {"x1", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-00000000000000000000012", -12},
    };
    for (const IntRow& r : ints)
        EXPECT_EQ(VxString(r.text).integervalue(), r.expected) << r.text;

    struct LongRow {
        const char* text;
        long long expected;
    };
    const LongRow longs[] = {
        {"9223372036854775807", LLONG_MAX},   {" -12z", -12}, {"", 0}, {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const LongRow& r : longs)
        EXPECT_EQ(VxString(r.text).longlongvalue(), r.expected) << r.text;

    struct FloatRow {
        const char* text;
        float expected;
    };
    const FloatRow floats[] = {
        {"1.5", 1.5f}, {" 2.25x", 2.25f}, {"", 0.0f}, {"-1e3", -1000.0f}, {"1e300", HUGE_VALF}};
    for (const FloatRow& r : floats)
        EXPECT_EQ(VxString(r.text).floatvalue(), r.expected) << r.text;

    struct HexRow {
        const char* text;
        int hexchar;
        int hexvalue;
    };
    // hexchar looks at the first two characters at most, hexvalue at the whole text. Eight F
    // digits fill 32 bits and read as -1 in a signed int.
    const HexRow hexes[] = {
        {"ff", 255, 255},
        {"fff", 255, 4095},
        {"g1", 1, 1},
        {"A", 10, 10},
        {"", 0, 0},
        {"1A", 26, 26},
        {"FFFFFFFF", 255, -1},
        {"123456789", 0x12, 0x23456789},  // bits shifted out are lost
    };
    for (const HexRow& r : hexes) {
        EXPECT_EQ(VxString(r.text).hexchar(), r.hexchar) << r.text;
        EXPECT_EQ(VxString(r.text).hexvalue(), r.hexvalue) << r.text;
    }
}

// A caller may set a locale whose decimal mark is a comma; number texts must not change.
TEST(VxStringNumbers, DecimalCommaLocaleChangesNothing) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                "nl_NL.UTF-8", "de_DE",      "fr_FR"};
    // A null name just queries the locale. The answer is copied because a later setlocale may
    // overwrite the buffer it points to.
    std::string saved = setlocale(LC_NUMERIC, nullptr);
    const char* used = nullptr;
    for (const char* name : candidates) {
        if (setlocale(LC_NUMERIC, name)) {
            used = name;
            break;
        }
    }
    if (!used) GTEST_SKIP() << "no decimal-comma locale installed";
    char probe[16];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Not an ASSERT: returning early would leave the comma locale set for later tests in the
    // process.
    EXPECT_STREQ(probe, "1,5") << used;  // the locale really uses a comma

    VxString s(1.5f);
    s += 0.25f;
    EXPECT_EQ(bytes(s), "1.5000000.250000");
    EXPECT_EQ(bytes(VxString("x") + 2.5f), "x2.500000");
    EXPECT_EQ(VxString("1.5").floatvalue(), 1.5f);
    EXPECT_EQ(VxString("-12").longlongvalue(), -12);
    setlocale(LC_NUMERIC, saved.c_str());
}

// ---- growth and refusal

TEST_F(VxStringAllocTest, GrowthSizes) {
    struct Row {
        const char* what;
        std::function<void()> op;
        std::vector<size_t> sizes;
    };
    // An append that does not fit asks for four times the need (length + added + 1 for the
    // terminator), and at least 16: the 16th x needs 17, so 68, and the 68th needs 69, so 276. A
    // copy asks for the bare need, 20 + 1 = 21. Joining "abc" and "defgh" needs 9, so 36, after 16
    // for the left operand; the six digits of 123456 need 7, so 28.
    const Row rows[] = {
        {"byte-wise appends grow by four",
         [] {
             VxString s;
             for (int i = 0; i < 100; ++i)
                 s.append('x');
         },
         {16, 68, 276}},
        {"whole-text copy fits the text",
         [] {
             VxString s;
             s.copy("abcdefghijklmnopqrst");  // 20 bytes
             s.copy("short");                 // reuses
         },
         {21}},
        {"copy then append",
         [] {
             VxString s("abcdefghijklmnopqrst");
             s += "x";
         },
         {21, 88}},
        {"empty text gets the minimum", [] { VxString s(""); }, {16}},
        {"null and default get nothing", [] { VxString a(nullptr), b; }, {}},
        {"copy(p, 0) allocates nothing", [] { VxString s("ab", 0); }, {}},
        {"concatenation allocates once", [] { VxString r = VxString("abc") + "defgh"; }, {16, 36}},
        {"int text", [] { VxString s(123456); }, {28}},
    };
    for (const Row& r : rows) {
        watch.allocs.clear();
        r.op();
        EXPECT_EQ(watch.allocs, r.sizes) << r.what;
    }
}

TEST_F(VxStringAllocTest, AppendsThatCannotFitAreRefused) {
    VxString s("ab");
    char src[4] = "xyz";
    watch.allocs.clear();
    s.append(src, INT_MAX);      // length + n + 1 is past 32 bits: refused unread
    s.integervalue(1, INT_MAX);  // so is a padding that wide
    s.integervalue(1, INT_MIN);  // and a left-justified one
    EXPECT_TRUE(watch.allocs.empty());
    EXPECT_EQ(bytes(s), "ab");

    // Four times the need passes INT32_MAX: the request is clamped, not wrapped.
    watch.refuse_from = 1 << 20;
    // 600000000 + 2 + 1 bytes times four is 2400000012, above the limit of 2147483647. Refusing
    // from 1 MiB up matters, since src has four bytes and a granted buffer could lead to reading
    // far past it.
    s.append(src, 600000000);
    ASSERT_EQ(watch.allocs.size(), 1u);
    EXPECT_EQ(watch.allocs[0], size_t(INT32_MAX));
    EXPECT_EQ(bytes(s), "ab");  // the failed allocation leaves the text alone
    s.append('c');
    EXPECT_EQ(bytes(s), "abc");
}

// ---- secure wiping

TEST_F(VxStringAllocTest, SecureBuffersAreZeroedBeforeRelease) {
    struct Row {
        const char* what;
        std::function<void()> op;
        std::vector<bool> zeroed;  // one entry per released buffer, in order
    };
    // Buffers come back when a growth replaces them, when a temporary ends with its full
    // expression and when locals die in reverse order of declaration. In the concatenation row
    // that gives the plain "user:" temporary, then r2, r1 and pw, whose flag was switched off:
    // false, true, true, false. A copy takes over the flag of its source, so a secure string that
    // receives a plain text wipes the old buffer but not the new one.
    const Row rows[] = {
        {"plain string is not wiped", [] { VxString s("secret"); }, {false}},
        {"secure string: growth and destruction",
         [] {
             VxString s("secret");
             s.secure(1);
             s += "-and-a-much-longer-tail";
         },
         {true, true}},
        {"plain text copied into a secure string",
         [] {
             VxString s("secret");
             s.secure(1);
             s.copy(VxString("a plain text too long for the buffer"));
         },
         {true, false, false}},
        {"secure text copied into a plain string becomes secure",
         [] {
             VxString src("pw");
             src.secure(1);
             VxString dst("old");
             dst = src;
             src.secure(0);
             src.clear();
         },
         {true, false}},
        {"concatenation keeps either side's flag",
         [] {
             VxString pw("pw");
             pw.secure(1);
             VxString r1 = VxString("user:") + pw;  // the temporary is plain
             VxString r2 = "user:" + pw;
             pw.secure(0);
         },
         {false, true, true, false}},
        {"move into a secure string wipes its old buffer",
         [] {
             VxString s("secret");
             s.secure(1);
             s = VxString("plain");
         },
         {true, false}},
        {"moved secure string keeps wiping",
         [] {
             VxString s("secret");
             s.secure(1);
             VxString t(std::move(s));
         },
         {true}},
    };
    for (const Row& r : rows) {
        watch.releases.clear();
        r.op();
        std::vector<bool> got;
        for (const Release& rel : watch.releases)
            got.push_back(rel.zeroed);
        EXPECT_EQ(got, r.zeroed) << r.what;
    }
}

TEST_F(VxStringAllocTest, TurningPlainWipesTheReusedBufferAtOnce) {
    VxString s("secret password");
    s.secure(1);
    const char* buf = s.value();
    // One allocation so far means allocs[0] is the capacity of buf: 15 characters and the
    // terminator, 16 bytes.
    ASSERT_EQ(watch.allocs.size(), 1u);
    size_t cap = watch.allocs[0];

    s.copy(VxString("ab"));  // fits: same buffer, now plain
    ASSERT_EQ(s.value(), buf);
    EXPECT_EQ(s.secure(), 0);
    EXPECT_EQ(bytes(s), "ab");
    for (size_t i = 2; i < cap; ++i)
        EXPECT_EQ(buf[i], 0) << "byte " << i;

    // 21 characters need 22 bytes, more than the 16 at hand, so a new buffer is made and its size
    // is the last one logged.
    s.copy("a longer secret value");
    s.secure(1);
    s.copy(VxString());  // an empty plain text clears, and still wipes
    EXPECT_EQ(s.length(), 0);
    for (size_t i = 0; i < size_t(watch.allocs.back()); ++i)
        EXPECT_EQ(s.value()[i], 0);
}

TEST_F(VxStringAllocTest, WipeZeroesTheWholeBufferAndKeepsTheLength) {
    VxString s("abc");
    s.wipe();
    EXPECT_EQ(s.length(), 3);
    for (size_t i = 0; i < watch.allocs[0]; ++i)
        EXPECT_EQ(s.value()[i], 0);
    VxString none;
    none.wipe();
    EXPECT_TRUE(none.isundef());
}

// ---- aliasing

TEST(VxString, OwnTextAsSource) {
    struct Row {
        const char* what;
        const char* start;
        std::function<void(VxString&)> op;
        const char* expected;
    };
    // The source lies inside the buffer being changed. "0123456789abcde" and its terminator fill
    // 16 bytes exactly, so s += s has to grow and must still find its source after the move. A
    // count running past the end is cut at the end of the text: from offset 1 of "abc", 10 gives
    // "bc". In the row with copy(s.value(), 1) the source is the string's own start, and the text
    // stays "abc" despite the count of 1.
    const Row rows[] = {
        {"s += s", "abc", [](VxString& s) { s += s; }, "abcabc"},
        {"s += s through growth", "0123456789abcde", [](VxString& s) { s += s; },
         "0123456789abcde0123456789abcde"},
        {"s += &s", "ab", [](VxString& s) { s += &s; }, "abab"},
        {"append own middle", "abcdefghijklmno", [](VxString& s) { s.append(s.value() + 1, 3); },
         "abcdefghijklmnobcd"},
        {"append own text, too long", "abc", [](VxString& s) { s.append(s.value() + 1, 10); }, "abcbc"},
        {"append own text", "ab", [](VxString& s) { s.append(s.value()); }, "abab"},
        {"copy own tail", "abcdef", [](VxString& s) { s.copy(s.value() + 2, 3); }, "cde"},
        {"copy own tail, too long", "abcdef", [](VxString& s) { s.copy(s.value() + 4, 10); }, "ef"},
        {"copy own tail text", "abcdef", [](VxString& s) { s.copy(s.value() + 3); }, "def"},
        {"copy own value", "abc", [](VxString& s) { s.copy(s.value()); }, "abc"},
        {"copy own buffer", "abc", [](VxString& s) { s.copy(s.value(), 1); }, "abc"},
        {"self-assignment", "abc",
         [](VxString& s) {
             VxString& same = s;
             s = same;
         },
         "abc"},
        {"assign own pointer", "abc", [](VxString& s) { s = &s; }, "abc"},
        {"self copy()", "abc", [](VxString& s) { s.copy(s); }, "abc"},
    };
    for (const Row& r : rows) {
        VxString s(r.start);
        r.op(s);
        EXPECT_EQ(bytes(s), r.expected) << r.what;
    }
}

// ---- comparison

TEST(VxString, ComparisonsAndOrder) {
    struct Row {
        std::string a, b;
        bool eq, lt;
        int cmp_sign;
        bool mode0, mode1;
    };
    // Bytes compare up to the first NUL, and equality also wants equal lengths. So "a\0b" equals
    // "a\0c", while "a\0b" against "a" has cmp 0 yet is neither equal nor less, which makes > and
    // >= true. Mode 0 is exact and mode 1 ignores case.
    const Row rows[] = {
        {"", "", true, false, 0, true, true},
        {"", "a", false, true, -1, false, false},
        {"a", "", false, false, 1, false, false},
        {"B", "a", false, true, -1, false, false},
        {"ABC", "abc", false, true, -1, false, true},
        {"abc", "abc", true, false, 0, true, true},
        {"ab", "abc", false, true, -1, false, false},
        {"abd", "abc", false, false, 1, false, false},
        {std::string("a\0b", 3), std::string("a\0c", 3), true, false, 0, true, true},
        {std::string("a\0b", 3), "a", false, false, 0, false, false},
    };
    for (const Row& r : rows) {
        VxString a(r.a.data(), int(r.a.size())), b(r.b.data(), int(r.b.size()));
        SCOPED_TRACE("'" + r.a + "' vs '" + r.b + "'");
        EXPECT_EQ(a == b, r.eq);
        EXPECT_EQ(a != b, !r.eq);
        EXPECT_EQ(a < b, r.lt);
        EXPECT_EQ(a > b, !r.lt && !r.eq);
        EXPECT_EQ(a <= b, r.lt || r.eq);
        EXPECT_EQ(a >= b, !r.lt);
        int c = a.cmp(b);
        EXPECT_EQ((c > 0) - (c < 0), r.cmp_sign);
        EXPECT_EQ(a.compare(b, 0), r.mode0);
        EXPECT_EQ(a.compare(b, 1), r.mode1);
        EXPECT_EQ(a.compare(b, 2), r.a.empty() && r.b.empty());
    }
}

// ---- search and transformation

TEST(VxString, Find) {
    struct Row {
        std::string text, key;
        bool found;
    };
    // The empty key is found even in an empty text. In "aab" the match of "ab" starts inside the
    // failed try at offset 0, so the search must not skip past everything it has already compared.
    const Row rows[] = {
        {"hello", "", true},
        {"", "", true},
        {"", "a", false},
        {"hello", "ll", true},
        {"hello", "lo", true},
        {"hello", "lox", false},
        {"hello", "hello!", false},
        {"abab", "ba", true},
        {"aab", "ab", true},
        // A key's bytes after a NUL are not compared, but the key must fit in the text.
        {std::string("xa\0b", 4), std::string("a\0c", 3), true},
        {std::string("xa\0", 3), std::string("a\0c", 3), false},
    };
    for (const Row& r : rows) {
        VxString text(r.text.data(), int(r.text.size())), key(r.key.data(), int(r.key.size()));
        EXPECT_EQ(text.find(key), r.found) << "'" << r.text << "' / '" << r.key << "'";
    }
}

TEST(VxString, ReplaceValue) {
    struct Row {
        const char *text, *search, *repl;
        unsigned char exact;
        const char* expected;
    };
    // Matches are taken from the left without overlap: "aaa" gives "b" for the first two
    // characters and keeps the third. An exact of 0 ignores case, and an empty search text changes
    // nothing.
    const Row rows[] = {
        {"aaa", "aa", "b", 1, "ba"},     {"Hello", "L", "x", 0, "Hexxo"}, {"Hello", "L", "x", 1, "Hello"},
        {"HeLLo", "l", "", 0, "Heo"},    {"abcabc", "abc", "X", 1, "XX"}, {"abcab", "abc", "X", 1, "Xab"},
        {"ab", "ab", "abab", 1, "abab"},  // replaced text is not searched again
        {"abc", "", "x", 1, "abc"},      {"", "a", "x", 1, ""},           {"x", "xyz", "q", 0, "x"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(bytes(VxString(r.text).replacevalue(r.search, r.repl, r.exact)), r.expected)
            << r.text << " / " << r.search << " exact " << int(r.exact);

    // The element-text escape chain of the XML form.
    VxString t("a<b & \"c\">");
    // The ampersand has to go first; done later, it would also escape the ampersands that the
    // other replacements write.
    t = t.replacevalue("&", "&amp;", 1);
    t = t.replacevalue("<", "&lt;", 1);
    t = t.replacevalue(">", "&gt;", 1);
    t = t.replacevalue("\"", "&quot;", 1);
    EXPECT_EQ(bytes(t), "a&lt;b &amp; &quot;c&quot;&gt;");
}

// Long keys over long texts stay linear: a byte-by-byte rescan would take minutes here.
TEST(VxString, SearchOfLongKeysStaysLinear) {
    // The text is 4194304 a's and then the key, 65535 a's and a b, so nearly every position
    // matches for a long way before failing.
    std::string text(4 << 20, 'a'), key(1 << 16, 'a');
    key.back() = 'b';
    text += key;
    VxString t(text.data(), int(text.size())), k(key.data(), int(key.size()));
    EXPECT_TRUE(t.find(k));
    // The upper-case key with exact 0 sends the search through case-blind matching; the one match
    // at the end becomes "!", hence the length of 4194304 + 1.
    VxString r = t.replacevalue(VxString(k).toupper(), "!", 0);
    EXPECT_EQ(r.length(), (4 << 20) + 1);
    EXPECT_EQ(r.get(r.length() - 1), '!');
}

TEST(VxString, SubstrAndCase) {
    struct Row {
        int start, end;
        const char* expected;
    };
    // The end is exclusive. A start below 0 counts as 0, an end past the text as its length, and a
    // reversed or empty range gives an empty string.
    const Row rows[] = {
        {1, 3, "bc"}, {0, 6, "abcdef"}, {2, 100, "cdef"}, {5, 2, ""}, {6, 8, ""}, {3, 3, ""}, {-2, 2, "ab"},
    };
    VxString s("abcdef");
    for (const Row& r : rows)
        EXPECT_EQ(bytes(s.substr(r.start, r.end)), r.expected) << r.start << ".." << r.end;

    VxString mixed("aB1\xE9z");
    EXPECT_EQ(bytes(mixed.tolower()), "ab1\xE9z");
    EXPECT_EQ(bytes(mixed.toupper()), "AB1\xE9Z");
    EXPECT_EQ(bytes(mixed), "aB1\xE9z");
}

TEST(VxString, RemoveControlCharsAndLFtoCRLF) {
    // The literal is split because a hex escape swallows the hex digits after it: "\x01c" would be
    // one escape. The count of 14 includes the NUL. Tab, LF and CR stay; the other control bytes,
    // 0x7F and the bytes from 0x80 up go.
    std::string in(
        "a\tb\x01"
        "c\x7F\xE9\n\r\x1F\x80"
        "d\0e",
        14);
    EXPECT_EQ(bytes(VxString(in.data(), int(in.size())).removecontrolchars()), "a\tbc\n\rde");
    EXPECT_TRUE(VxString().removecontrolchars().isundef());

    struct Row {
        const char *in, *out;
    };
    const Row rows[] = {
        {"a\nb\r\nc", "a\r\nb\r\nc"}, {"\n", "\r\n"}, {"\n\n", "\r\n\r\n"}, {"\r\n", "\r\n"},
        {"\r\r\n", "\r\r\n"},         {"", ""},
    };
    for (const Row& r : rows) {
        VxString s(r.in);
        EXPECT_EQ(bytes(s.LFtoCRLF()), r.out);
        EXPECT_EQ(bytes(s), r.in);
    }
}

// ---- predicates

TEST(VxString, Predicates) {
    struct Row {
        std::string text;
        bool integer, floating, multi, space;
    };
    // The predicates do not insist on digits: "-" alone is both integer and float, and "." is a
    // float. A leading plus is accepted by isfloat but not by isinteger, an exponent by neither. "
    // 5" is no integer although integervalue() would skip the space.
    const Row rows[] = {
        {"", false, false, false, false},
        {"-", true, true, false, false},
        {"-12", true, true, false, false},
        {"12a", false, false, false, false},
        {"+1", false, true, false, false},
        {" 5", false, false, false, true},
        {".", false, true, false, false},
        {"+.5", false, true, false, false},
        {"1.2.3", false, false, false, false},
        {"1e5", false, false, false, false},
        {"1-2", false, false, false, false},
        {"a\nb", false, false, true, true},
        {"a\rb", false, false, true, true},
        {"a\tb", false, false, false, true},
        {std::string("1\0", 2), false, false, false, false},
    };
    for (const Row& r : rows) {
        VxString s(r.text.data(), int(r.text.size()));
        SCOPED_TRACE("'" + r.text + "'");
        EXPECT_EQ(s.isinteger(), r.integer);
        EXPECT_EQ(s.isfloat(), r.floating);
        EXPECT_EQ(s.multiline(), r.multi);
        EXPECT_EQ(s.hasspace(), r.space);
    }
    EXPECT_TRUE(VxString("abc").haschar('b'));
    EXPECT_FALSE(VxString("abc").haschar('d'));
    // The search covers the stored length, so a NUL counts when it is part of the text, but the
    // terminator does not.
    EXPECT_TRUE(VxString("a\0b", 3).haschar('\0'));
    EXPECT_FALSE(VxString().haschar('\0'));
}

// ---- edge cases of construction and access

TEST(VxString, NullEmptyAndBuffers) {
    VxString none, fromNull(nullptr), empty("");
    EXPECT_TRUE(none.isundef());
    EXPECT_TRUE(fromNull.isundef());
    EXPECT_FALSE(empty.isundef());
    for (const VxString* s : {&none, &fromNull, &empty}) {
        ASSERT_NE(s->value(), nullptr);
        EXPECT_STREQ(s->value(), "");
        EXPECT_EQ(s->length(), 0);
    }
    none.clear();
    EXPECT_TRUE(none.isundef());

    VxString s("abc");
    // A null source is ignored and keeps the text, while a count of 0 empties it and leaves the
    // string defined.
    s.copy(static_cast<const char*>(nullptr));
    EXPECT_EQ(bytes(s), "abc");
    s.copy("xyz", 0);
    EXPECT_EQ(s.length(), 0);
    EXPECT_FALSE(s.isundef());
    s = (VxString*)nullptr;
    s += (VxString*)nullptr;
    s.append(nullptr, 3);
    s.append("");
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(VxString().type(), 72);
}

TEST(VxString, BytesWithNul) {
    VxString s;
    s.append("a\0b", 3);
    s.append('\0');
    EXPECT_EQ(s.length(), 4);
    EXPECT_EQ(bytes(s), std::string("a\0b\0", 4));
    EXPECT_EQ(s.get(2), 'b');
    // Valid positions run from 0 to length - 1. Reading outside gives 0 and writing outside is
    // dropped, so set(4, 'x') does not extend the string.
    EXPECT_EQ(s.get(-1), 0);
    EXPECT_EQ(s.get(4), 0);
    s.set(4, 'x');
    s.set(-1, 'x');
    s.set(1, '-');
    EXPECT_EQ(bytes(s), std::string("a-b\0", 4));

    VxString t("a\0c", 3), u;
    u += t;
    EXPECT_EQ(bytes(u), std::string("a\0c", 3));  // every byte is appended

    // The caller owns the copy and frees it with delete[]. Three bytes may be read here: those
    // after the first NUL are zero, not the c.
    char* p = t.copyvalue();
    EXPECT_EQ(std::string(p, 3), std::string("a\0\0", 3));  // up to the first NUL
    delete[] p;
    p = VxString().copyvalue();
    EXPECT_EQ(p[0], 0);
    delete[] p;

    std::ostringstream out;
    out << t << '|' << VxString();
    EXPECT_EQ(out.str(), "a|");
}

TEST_F(VxStringAllocTest, DebugInfo) {
    VxString s("hi");
    // The text goes to stdout, so capturing has to begin before the call. The size shown is the
    // capacity, the minimum of 16 for two characters.
    testing::internal::CaptureStdout();
    s._debug_info();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VxString:\n\tsize: 16\n\tlength: 2\n\tdata: 'hi'\n");
}

}  // namespace
