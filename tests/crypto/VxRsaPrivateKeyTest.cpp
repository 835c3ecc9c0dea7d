/*
 * Checks the prime search, key creation and block-wise text encryption and decryption, using fixed
 * seeds so that each run sees the same keys and texts. Keys come either from two literal
 * hexadecimal numbers, for encryption alone, or from create() with two seed strings, for round
 * trips. Two tests replace a global allocator and look at the memory handed back: the prime search
 * through WordWatch, the password test through StringWatch. Both need an inner scope, so that the
 * objects under test release their blocks while the watcher is still installed.
 */
#include "crypto/VxRsaPrivateKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/VxStringAlloc.h"
#include "crypto/monty.h"
#include "crypto/prime_factory.h"
#include "tests/crypto/WordWatch.h"

namespace {

const char kPasswordModulus[] = "3b8b69161b7da6ecf312fac1bc7800e98b691bc698b3c74ee9afcb4707855ce0";
const char kPasswordExponent[] = "5354f7e4";

// Sets the modulus and exponent alone, which is all that the encryption tests need; there is no
// matching private half.
VxRsaPublicKey passwordKey() {
    VxRsaPublicKey key;
    key.n.hex(kPasswordModulus);
    key.e.hex(kPasswordExponent);
    return key;
}

// The length is passed along in both directions, so that texts with zero bytes inside survive the
// conversion whole.
VxString vxstring(const std::string& s) { return VxString(s.data(), int(s.size())); }
std::string str(const VxString& s) { return std::string(s.value(), size_t(s.length())); }

// Decryption drops zero bytes wherever they stand, not just the padding at the end, so expected
// texts go through the same filter: "abc", sixteen zeros and "def" become "abcdef".
std::string withoutZeros(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// ---- the prime search

TEST(PrimeFactory, TableAndSmallStarts) {
    WordWatch watch;
    {
        // The factory and the numbers must be gone before the watcher is questioned, because their
        // last blocks are released by their destructors.
        prime_factory primes;
        ASSERT_EQ(primes.count(), 200);
        EXPECT_EQ(primes.get(0), 2u);
        EXPECT_EQ(primes.get(1), 3u);
        EXPECT_EQ(primes.get(199), 1223u);
        struct Case {
            // The search begins above the table, whose last prime is 1223, so the starts 0 to 1224
            // all lead to 1229. From there on the start itself counts: 1229 gives 1229, and 1230
            // gives 1231.
            uint32_t start, prime;
        } const cases[] = {{0, 1229},    {1, 1229},    {2, 1229},   {1223, 1229},
                           {1224, 1229}, {1229, 1229}, {1230, 1231}};
        for (const Case& c : cases) {
            VxLong start(c.start);
            const VxLong p = primes.find_prime(start);
            EXPECT_EQ(uint32_t(p), c.prime) << c.start;
            EXPECT_EQ(uint32_t(start), c.prime) << "start is advanced to the prime, from " << c.start;
        }
    }
    // The table (200 words) and every window of sieve flags were zeroed when released.
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(watch.allocs.size(), watch.releases.size());
    int tables = 0;
    // The table is recognised by its size alone, 200 words of 4 bytes, which makes 800.
    for (const auto& r : watch.releases)
        tables += r.bytes == 200 * sizeof(uint32_t);
    EXPECT_EQ(tables, 1);
}

// ---- key creation

TEST(VxRsaPrivateKey, CreateRefusesAndKeepsTheKey) {
    struct Case {
        const char* what;
        const char* seed1;
        const char* seed2;
    } const cases[] = {
        {"empty seed", "", "key"},
        {"null seed", "key", nullptr},
        {"seed number 1", "\x01", "key"},
        {"same seed", "same", "same"},
        {"seeds leading to one prime", "a", "b"},
    };
    for (const Case& c : cases) {
        VxRsaPrivateKey key;
        // Four distinct marker values, so that a refused create() which touches a member shows up
        // below.
        key.n = VxLong(11);
        key.e = VxLong(12);
        key.p = VxLong(13);
        key.q = VxLong(14);
        EXPECT_EQ(key.create(c.seed1, c.seed2), 0) << c.what;
        // Packs the four markers into one decimal number, two digits for each: 11, 12, 13 and 14
        // give 11121314.
        EXPECT_EQ(
            uint32_t(key.n) * 1000000 + uint32_t(key.e) * 10000 + uint32_t(key.p) * 100 + uint32_t(key.q),
            11121314u)
            << c.what;
    }
}

TEST(VxRsaPrivateKey, CreateMakesAConsistentPair) {
    VxRsaPrivateKey key;
    ASSERT_EQ(key.create("zebra crossing", "aardvark"), 1);
    const VxLong one(1);
    EXPECT_FALSE(key.p > key.q);
    // cf() gives 0 for equal numbers, so this states that n is the product of p and q.
    EXPECT_EQ(key.n.cf(key.p * key.q), 0);
    // A private exponent exists only if e shares no factor with p - 1 and q - 1.
    EXPECT_EQ(gcd(key.p - one, key.e).cf(one), 0);
    EXPECT_EQ(gcd(key.q - one, key.e).cf(one), 0);
    EXPECT_FALSE(key.e < VxLong(50001));
    // With odd primes, p - 1 and q - 1 are even, so an even e would share the factor 2 with them.
    EXPECT_EQ(key.e.magnitude().test(0), 1);
    // The message must stay below the modulus, or decryption would return its remainder instead.
    const VxLong m(0x12345678);
    EXPECT_EQ(key.decrypt(key.encrypt(m)).cf(m), 0);
}

// ---- the text form

TEST(VxRsaPublicKey, EncryptedTextHasOneFullBlockPer16Bytes) {
    const VxRsaPublicKey key = passwordKey();
    EXPECT_EQ(key.encrypt(VxString("")).length(), 0);
    const std::string sixteen(16, 'p');
    const VxString one = key.encrypt(vxstring(sixteen)), two = key.encrypt(vxstring(sixteen + "q"));
    ASSERT_EQ(one.length(), 64);
    ASSERT_EQ(two.length(), 128);
    // Blocks are encrypted independently of each other, so an equal first block gives equal first
    // digits whatever follows it.
    EXPECT_EQ(str(two).substr(0, 64), str(one));
    // The second block is "q" completed with fifteen zero bytes.
    VxLong block;
    // The letter q is 0x71; with thirty zero digits after it the block has 32 digits, which is 16
    // bytes.
    block.hex(("71" + std::string(30, '0')).c_str());
    VxString expected;
    key.encrypt(block).appendhex(expected, 64);
    EXPECT_EQ(str(two).substr(64), str(expected));

    // 0xE9 enters as the two digits e9, the first byte being the most significant.
    block.hex(("e9" + std::string(30, '0')).c_str());
    // appendhex() adds to what the string holds, so the former block has to go first.
    expected.clear();
    key.encrypt(block).appendhex(expected, 64);
    EXPECT_EQ(str(key.encrypt(VxString("\xe9"))), str(expected));

    // A block that encrypts to a small number keeps all 64 digits.
    EXPECT_EQ(str(key.encrypt(vxstring(std::string(16, '\0')))), std::string(64, '0'));
}

// Keys whose modulus leaves room for leading zero words in some blocks (above 2^225) or
// in every block (below 2^224): decryption gives the text back without its zero bytes.
TEST(VxRsaPrivateKey, DecryptReversesEncrypt) {
    struct Case {
        const char* seed1;
        const char* seed2;
        uint32_t minbits, maxbits;
    } const cases[] = {
        {"\002ABCDEFGHIJKLMN", "\003abcdefghijklmn", 226, 256},
        {"0123456789abcdef", "fedcba9876543210", 226, 256},
        {"seed one!", "seed two?", 130, 224},
        {"short-seed-1", "short-seed-22", 130, 224},
    };
    std::mt19937 rng(29);
    for (const Case& c : cases) {
        VxRsaPrivateKey key;
        ASSERT_EQ(key.create(c.seed1, c.seed2), 1) << c.seed1;
        const uint32_t bits = key.n.magnitude().bits();
        // A modulus of 130 bits or more lies above any 16-byte block, which has at most 128 bits;
        // without that a block could not be recovered.
        EXPECT_GE(bits, c.minbits) << c.seed1;
        EXPECT_LE(bits, c.maxbits) << c.seed1;
        std::vector<std::string> texts = {"",
                                          "a",
                                          "hunter2",
                                          std::string(16, 'x'),
                                          std::string(17, 'y'),
                                          "\xe9t\xe9 \xff\x80",
                                          "abc" + std::string(16, '\0') + "def",
                                          std::string(40, '\0')};
        for (int i = 0; i < 12; ++i) {
            // Lengths run from 0 to 69 bytes, which is up to five blocks. About a quarter of the
            // bytes are forced to zero.
            std::string t(rng() % 70, '\0');
            for (char& ch : t)
                ch = char(rng() % 4 == 0 ? 0 : rng() % 256);
            texts.push_back(t);
        }
        int shortBlocks = 0;  // blocks below 2^224, which need leading zero words
        for (const std::string& t : texts) {
            const VxString cipher = key.encrypt(vxstring(t));
            // The first 8 of 64 digits are the top 32 bits of the block, so all zeros there means
            // a value below 2^224. Forty zero bytes already give three such blocks, as zero
            // encrypts to zero.
            for (int at = 0; at < cipher.length(); at += 64)
                shortBlocks += str(cipher).compare(size_t(at), 8, "00000000") == 0;
            // The block count is rounded up: 16 bytes give 64 digits, 17 bytes give 128, and an
            // empty text gives none.
            EXPECT_EQ(cipher.length(), int((t.size() + 15) / 16) * 64);
            const VxString plain = key.decrypt(cipher);
            EXPECT_EQ(str(plain), withoutZeros(t)) << c.seed1 << " / " << t.size() << " bytes";
            EXPECT_TRUE(plain.secure());
        }
        EXPECT_GT(shortBlocks, 0) << c.seed1;
    }
}

// ---- no password text left in freed string buffers

struct StringWatch {
    // Has to point at a live vector for as long as release() is installed, since release() uses it
    // without a check.
    static inline std::vector<std::string>* freed = nullptr;
    static char* allocate(size_t size) { return vx_internal::vx_string_default_allocator().allocate(size); }
    static void release(char* p, size_t size) {
        // The bytes are copied before the block goes back, since they may not be read afterwards.
        // The copy lives in a std::string, whose memory does not pass through this allocator.
        freed->emplace_back(p, size);
        vx_internal::vx_string_default_allocator().release(p, size);
    }
};

TEST(VxRsaPrivateKey, PasswordTextsAreWiped) {
    VxRsaPrivateKey key;
    ASSERT_EQ(key.create("0123456789abcdef", "fedcba9876543210"), 1);
    const std::string password = "correct horse battery staple";
    const std::string hexed = "636f727265637420686f727365206261";  // its first block in hexadecimal
    std::vector<std::string> freed;
    StringWatch::freed = &freed;
    vx_internal::vx_string_allocator = {StringWatch::allocate, StringWatch::release};
    {
        // The strings end with this scope, so their buffers reach release() while it is still
        // installed.
        VxString secret = vxstring(password);
        secret.secure(1);
        const VxString plain = key.decrypt(key.encrypt(secret));
        EXPECT_EQ(str(plain), password);
    }
    // Restored before the vector goes out of scope; a later release would otherwise write through
    // a dangling pointer.
    vx_internal::vx_string_allocator = vx_internal::vx_string_default_allocator();
    for (const std::string& block : freed) {
        // Searching for a prefix also finds a buffer that was only partly overwritten. Sixteen
        // hexadecimal digits are the same eight characters, "correct ", as the plain search below.
        EXPECT_EQ(block.find(hexed.substr(0, 16)), std::string::npos);
        EXPECT_EQ(block.find(password.substr(0, 8)), std::string::npos);
    }
    // Without any recorded buffer the loop above would pass without having checked anything.
    EXPECT_FALSE(freed.empty());
}

// The built-in key's modulus and exponent are both even, so no private key matches it;
// encryption still computes the true power (checked block by block in the vectors).
TEST(VxRsaPublicKey, PasswordKeyTakesThePlainPath) {
    const VxRsaPublicKey key = passwordKey();
    // The modulus has 64 hexadecimal digits and the leading 3 takes two bits, so 63 * 4 + 2 = 254.
    EXPECT_EQ(key.n.magnitude().bits(), 254u);
    EXPECT_EQ(key.n.magnitude().test(0), 0);
    EXPECT_EQ(key.e.magnitude().test(0), 0);
    const VxLong m(2);
    // Montgomery multiplication needs an odd modulus, so an even one has to be handled another
    // way; modexp() supplies the value to compare with.
    EXPECT_EQ(key.encrypt(m).cf(modexp(m, key.e, key.n)), 0);
}

}  // namespace
