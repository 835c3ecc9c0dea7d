#include "core/VxKeyedHash.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/VxKeyedHashTesting.h"

namespace {

// The round function and the padding are those of the published hash: its four-round
// form gives the published values for the key 00 01 .. 0f over the bytes 00 01 .. n-1.
TEST(VxKeyedHash, FourRoundFormGivesThePublishedValues) {
    const VxKeyedHash::Key key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
    const std::string bytes("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e", 15);
    const uint64_t word = 0x0706050403020100ull;  // the bytes 00 .. 07 as a word
    struct Case {
        size_t n;
        uint64_t value;
    };
    for (const Case c :
         {Case{0, 0x726fdb47dd0e0e31ull}, Case{8, 0x93f5f5799a932462ull}, Case{15, 0xa129ca6149be45e5ull}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ((VxKeyedHash::sip<2, 4>(key, nullptr, bytes.data(), c.n)), c.value);
        // The same bytes, the first eight given as the word.
        if (c.n >= 8) {
            EXPECT_EQ((VxKeyedHash::sip<2, 4>(key, &word, bytes.data() + 8, c.n - 8)), c.value);
        }
    }
}

// A random source whose answers a test chooses. After WatchdogCalls calls it answers
// that there is no such call, so a draw that would never stop by itself ends, and its
// test fails on the count instead of hanging.
struct ScriptedSource {
    enum Answer { Nothing, Interrupted, NoSuchCall, NotReady, ThreeBytes, Mixed };
    static constexpr int WatchdogCalls = 100000;
    static Answer answer;
    static int calls;
    static unsigned char next;  // the byte the next short read gives

    ScriptedSource(Answer a) {
        answer = a;
        calls = 0;
        next = 0;
        _vx_keyed_hash_source(&draw);
    }
    ~ScriptedSource() { _vx_keyed_hash_source(nullptr); }
    ScriptedSource(const ScriptedSource&) = delete;
    ScriptedSource& operator=(const ScriptedSource&) = delete;

    static ssize_t fail(int error) {
        errno = error;
        return -1;
    }
    static ssize_t give(void* out, size_t n, size_t most) {
        const size_t k = std::min(n, most);
        for (size_t i = 0; i < k; ++i)
            static_cast<unsigned char*>(out)[i] = next++;
        return static_cast<ssize_t>(k);
    }
    static ssize_t draw(void* out, size_t n, unsigned) {
        const int call = calls++;
        if (call >= WatchdogCalls) return fail(ENOSYS);
        switch (answer) {
        case Nothing: return 0;
        case Interrupted: return fail(EINTR);
        case NoSuchCall: return fail(ENOSYS);
        case NotReady: return fail(EAGAIN);
        case ThreeBytes: return give(out, n, 3);
        case Mixed:
            // An answer of nothing, an interruption and one byte, in turn.
            return call % 3 == 0 ? 0 : call % 3 == 1 ? fail(EINTR) : give(out, n, 1);
        }
        return fail(ENOSYS);
    }
};
ScriptedSource::Answer ScriptedSource::answer = ScriptedSource::Nothing;
int ScriptedSource::calls = 0;
unsigned char ScriptedSource::next = 0;

// The key draw against sources that give nothing, fail, or give their bytes a few at a
// time. Bytes that come in short reads, between empty answers and interruptions, fill the
// key; a source that keeps answering nothing (as a system-call filter answering 0 does)
// or keeps being interrupted is given up after a few calls, and one that fails is given
// up at once: the bytes then come from the random device.
TEST(VxKeyedHash, TheKeyDrawEndsWhateverTheSourceAnswers) {
    const struct {
        const char* name;
        ScriptedSource::Answer answer;
        bool fromSource;  // else from the device
    } rows[] = {
        {"nothing, without an error", ScriptedSource::Nothing, false},
        {"interrupted every time", ScriptedSource::Interrupted, false},
        {"no such call", ScriptedSource::NoSuchCall, false},
        {"pool not ready", ScriptedSource::NotReady, false},
        {"three bytes at a time", ScriptedSource::ThreeBytes, true},
        {"one byte between nothing and an interruption", ScriptedSource::Mixed, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedSource source(row.answer);
        unsigned char key[16];
        std::fill(key, key + sizeof key, 0xA5);
        ASSERT_TRUE(_vx_keyed_hash_draw(key, sizeof key));
        EXPECT_LT(ScriptedSource::calls, ScriptedSource::WatchdogCalls);
        EXPECT_GE(ScriptedSource::calls, 1);
        unsigned char counted[16];
        for (int i = 0; i < 16; ++i)
            counted[i] = static_cast<unsigned char>(i);
        // From the source: the bytes it gave in order. From the device: neither those nor
        // what the key held before (a chance of one in 2^128 each).
        EXPECT_EQ(std::equal(key, key + 16, counted), row.fromSource);
        EXPECT_FALSE(std::all_of(key, key + 16, [](unsigned char b) { return b == 0xA5; }));
    }
}

// The process's key is drawn through the source when first asked for, in a process of its
// own (each death test of this style runs the test from the start): a source that answers
// nothing leaves the key to the device, and the process goes on.
TEST(VxKeyedHash, TheProcessKeyIsDrawnWhenTheSourceAnswersNothing) {
    const std::string style = ::testing::GTEST_FLAG(death_test_style);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_EXIT(
        {
            ScriptedSource source(ScriptedSource::Nothing);
            const VxKeyedHash::Key key = VxKeyedHash::processKey();
            const VxKeyedHash::Key fresh = VxKeyedHash::freshKey();
            const bool drawn =
                ScriptedSource::calls >= 1 && ScriptedSource::calls < ScriptedSource::WatchdogCalls;
            const bool keyed = (key.k0 | key.k1) != 0 && (fresh.k0 != key.k0 || fresh.k1 != key.k1);
            std::exit(drawn && keyed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::GTEST_FLAG(death_test_style) = style;
}

}  // namespace
