#include "core/VxKeyedHash.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
