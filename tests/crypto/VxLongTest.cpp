/*
 * Pins down the results of the signed big integer VxLong, its VxLongValue magnitude and the VxUnit
 * words. Most arithmetic results are turned into text, whole 32-bit words in hexadecimal, and
 * compared with a fixed string, so the sign, the leading zeros and the form of zero are checked
 * along with the number. Other tests pass one object as several operands, or look at lengths and
 * capacities directly. Where released memory matters, a WordWatch is created first, the values
 * live in an inner block, and the watch is questioned after that block has ended.
 */
#include "crypto/VxLong.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "crypto/monty.h"
#include "tests/crypto/WordWatch.h"

namespace {

// The result is a std::string, so EXPECT_EQ compares characters and not two pointers. A table's
// results are all computed while its list is built, before the first one is compared.
struct Row {
    const char* what;
    std::string got;
    const char* expected;
};

void checkRows(const std::vector<Row>& rows) {
    for (const Row& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
}

std::string yes(bool b) { return b ? "true" : "false"; }

// Ignores the length that hex() returns. A '-' among the digits is skipped and not read as a sign,
// so negative values in these tests come from number() instead.
VxLong hexOf(const char* digits) {
    VxLong x;
    x.hex(digits);
    return x;
}

// ---- the documented edge cases

TEST(VxLong, EdgeCases) {
    const VxLong zero, one(1), negzero = number("-0");
    VxLong word;
    word.hex("100000000");
    VxLong fm;
    fm.magnitude().fast_mul(VxLong(0xDEADBEEF).magnitude(), VxLong(0xFEEDF00D).magnitude(), 40);
    // Text is padded to whole words of eight digits, but zero is a single 0. Minus zero keeps its
    // sign in the text and still compares equal to zero. Division cuts toward zero and the
    // remainder takes the sign of the dividend: -7 / 2 is -3, and -7 % 3 is -1 because -7 = 3 * -2
    // - 1. The inverse of 3 modulo 7 is 5, since 15 = 2 * 7 + 1.
    checkRows({
        {"stringvalue 0", text(zero), "0"},
        {"stringvalue 1", text(one), "00000001"},
        {"stringvalue 2^32", text(word), "0000000100000000"},
        {"stringvalue -1", text(number("-1")), "-00000001"},
        {"stringvalue -0", text(negzero), "-0"},
        {"hex 00000a3f", text(hexOf("00000a3f")), "00000a3f"},
        {"hex a3f", text(hexOf("a3f")), "00000a3f"},
        {"hex A-3F", text(hexOf("A-3F")), "00000a3f"},
        {"hex empty", text(hexOf("")), "0"},
        {"hex null", text(hexOf(nullptr)), "0"},
        {"7 - 9", text(VxLong(7) - VxLong(9)), "-00000002"},
        {"-2 + 5", text(number("-2") + VxLong(5)), "00000003"},
        {"-7 % 3", text(number("-7") % VxLong(3)), "-00000001"},
        {"-7 / 2", text(number("-7") / VxLong(2)), "-00000003"},
        {"3 - 3", text(VxLong(3) - VxLong(3)), "0"},
        {"-3 - -3", text(number("-3") - number("-3")), "-0"},
        {"-5 < -3", yes(number("-5") < number("-3")), "true"},
        {"-3 > -5", yes(number("-3") > number("-5")), "true"},
        {"-3 >= -3", yes(number("-3") >= number("-3")), "true"},
        {"-0 != 0", yes(negzero != zero), "false"},
        {"-0 < 0", yes(negzero < zero), "false"},
        {"0 > -0", yes(zero > negzero), "false"},
        {"-0 < 1", yes(negzero < one), "true"},
        {"-0 > -1", yes(negzero > number("-1")), "true"},
        {"gcd(12, 18)", text(gcd(VxLong(12), VxLong(18))), "00000006"},
        {"modinv(3, 7)", text(modinv(VxLong(3), VxLong(7))), "00000005"},
        {"modexp(4, 13, 497)", text(modexp(VxLong(4), VxLong(13), VxLong(497))), "000001bd"},
        {"modexp(x, 1, m) odd m", text(modexp(VxLong(1000), one, VxLong(497))), "00000006"},
        {"modexp(x, 1, m) even m", text(modexp(VxLong(1000), one, VxLong(498))), "00000004"},
        // 0xDEADBEEF * 0xFEEDF00D = 0xddbf5b19_1715c223, cut to 40 bits
        {"fast_mul to 40 bits", text(fm), "000000191715c223"},
    });
    // The return value counts the characters read, the skipped '-' included: 4 here, although the
    // value has three digits.
    EXPECT_EQ(hexOf("").hex("A-3F"), 4);
    EXPECT_EQ(number("-2").negative(), 1);
    EXPECT_EQ((VxLong(7) - VxLong(9)).negative(), 1);
}

TEST(VxLong, DecimalUsesWordArithmetic) {
    VxLong x;
    EXPECT_EQ(x.decimal("1234567890123456789012"), 22);
    EXPECT_EQ(text(x), "00000042ed123b0bd8203a14");
    // A character that is no digit still counts as its code minus that of "0", in
    // 32-bit words: ":" is 10, "/" is 2^32 - 1, and a byte 0xE9 (a signed char) is
    // 2^32 - 71; nothing overflows.
    x.decimal("1:");
    // The first digit is multiplied by ten and the second added: 1 * 10 + 10 = 20, which is 0x14.
    EXPECT_EQ(text(x), "00000014");
    x.decimal("/");
    EXPECT_EQ(text(x), "ffffffff");
    x.decimal("\xe9");
    EXPECT_EQ(text(x), "ffffffb9");
    // x still holds ffffffb9 here, so this also shows that an empty string replaces the old value
    // with zero.
    x.decimal("");
    EXPECT_EQ(text(x), "0");
}

// ---- totals where the arithmetic has no natural answer

TEST(VxLong, TotalFunctions) {
    const VxLong zero, one(1);
    // Division by zero gives quotient 0 and leaves the dividend as remainder, so a = q * b + r
    // still holds. A modulus of zero or below, or a negative exponent, makes modexp return 0.
    // Exponent 0 gives 1 mod m, hence 0 for m = 1. A negative base ends in the range 0 to m - 1:
    // (-3)^3 = -27, which is 1 modulo 7 and 3 modulo 10.
    checkRows({
        {"5 / 0", text(VxLong(5) / zero), "0"},
        {"5 % 0", text(VxLong(5) % zero), "00000005"},
        {"-5 % 0", text(number("-5") % zero), "-00000005"},
        {"0 / 0", text(zero / zero), "0"},
        {"gcd(9, 0)", text(gcd(VxLong(9), zero)), "00000009"},
        {"gcd(0, 9)", text(gcd(zero, VxLong(9))), "00000009"},
        {"modexp m = 1", text(modexp(VxLong(5), VxLong(3), one)), "0"},
        {"modexp e = 0", text(modexp(VxLong(5), zero, VxLong(7))), "00000001"},
        {"modexp e = 0, even m", text(modexp(VxLong(5), zero, VxLong(8))), "00000001"},
        {"modexp e = 0, m = 1", text(modexp(VxLong(5), zero, one)), "0"},
        {"modexp e = -0", text(modexp(VxLong(5), number("-0"), VxLong(7))), "00000001"},
        {"modexp m = 0", text(modexp(VxLong(5), VxLong(3), zero)), "0"},
        {"modexp m < 0", text(modexp(VxLong(5), VxLong(3), number("-7"))), "0"},
        {"modexp e < 0", text(modexp(VxLong(5), number("-1"), VxLong(7))), "0"},
        {"modexp x < 0, odd m", text(modexp(number("-3"), VxLong(3), VxLong(7))), "00000001"},
        {"modexp x < 0, even m", text(modexp(number("-3"), VxLong(3), VxLong(10))), "00000003"},
        {"modexp x = -0", text(modexp(number("-0"), VxLong(3), VxLong(7))), "0"},
        {"modexp x = m", text(modexp(VxLong(7), VxLong(3), VxLong(7))), "0"},
        {"modexp 0^0 mod 7", text(modexp(zero, zero, VxLong(7))), "00000001"},
        {"modexp even m = 2", text(modexp(VxLong(3), VxLong(5), VxLong(2))), "00000001"},
    });
}

// ---- one object on both sides

TEST(VxLong, AliasedOperands) {
    const VxLong big = hexOf("fedcba9876543210fedcba98765432100123456789");
    // x is set back to big before each step, because the step before has overwritten it.
    VxLong x(big);
    x *= x;
    // VxLong(big) is a second object, so the expected product is computed from two distinct
    // operands.
    EXPECT_EQ(text(x), text(big * VxLong(big)));
    x = big;
    x = x % x;
    EXPECT_EQ(text(x), "0");
    x = big;
    x /= x;
    EXPECT_EQ(text(x), "00000001");
    x = big;
    x += x;
    EXPECT_EQ(text(x), text(big + VxLong(big)));
    x = big;
    x -= x;
    EXPECT_EQ(text(x), "0");

    // divide into its own inputs, the remainder too
    VxLongValue a = big.magnitude(), b = VxLong(1000003).magnitude(), r;
    // The expected quotient and remainder are taken from the operators, which leave big untouched,
    // before the calls below overwrite their inputs.
    const VxLong q = big / VxLong(1000003), rem = big % VxLong(1000003);
    // Keeps the dividend for the second division, since the next call puts the quotient into a.
    VxLongValue a2 = a;
    a.divide(a, b, r);
    EXPECT_EQ(a.cf(q.magnitude()), 0);
    EXPECT_EQ(r.cf(rem.magnitude()), 0);
    VxLongValue b2 = b;
    // The harder overlap: the quotient lands in the divisor and the remainder in the dividend, so
    // neither may be written while it is still needed.
    b2.divide(a2, b2, a2);
    EXPECT_EQ(b2.cf(q.magnitude()), 0);
    EXPECT_EQ(a2.cf(rem.magnitude()), 0);

    VxLongValue f = big.magnitude();
    // 100 bits are three whole words and 4 bits of a fourth, so the cut falls inside a word.
    f.fast_mul(f, f, 100);
    VxLongValue g;
    g.fast_mul(big.magnitude(), big.magnitude(), 100);
    EXPECT_EQ(f.cf(g), 0);

    // monty: x times x times R1 equals x times a copy of x
    const VxLong m = hexOf("f123456789abcdef0123456789abcdef1");
    monty ctx(m);
    // Reduced below m before entering mul, and held in three objects so that copy and other don't
    // alias.
    VxLong sq = big % m, copy = sq, other = sq;
    ctx.mul(sq, sq);
    ctx.mul(copy, other);
    EXPECT_EQ(text(sq), text(copy));
    EXPECT_TRUE(sq < m);

    x = big;
    x = x;
    EXPECT_EQ(text(x), text(big));
}

// ---- word-level behaviour

TEST(VxUnit, SetReserveClear) {
    VxUnit u;
    u.set(5, 0);  // past the capacity, zero: nothing
    EXPECT_EQ(u.length(), 0u);
    EXPECT_EQ(u.capacity(), 0);
    // Writing word 5 of an empty unit makes the length 6, and the words skipped over must read as
    // zero.
    u.set(5, 7);
    EXPECT_EQ(u.length(), 6u);
    EXPECT_GE(u.capacity(), 6);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(u.get(i), 0u) << i;
    EXPECT_EQ(u.get(5), 7u);
    // Reading beyond the length is allowed and gives 0.
    EXPECT_EQ(u.get(100), 0u);
    u.set(2, 9);
    u.set(5, 0);  // the top word becomes 0: the length drops to the next non-zero word
    // Words 3 and 4 were never set, so the length falls past them to word 2, which holds 9.
    EXPECT_EQ(u.length(), 3u);
    EXPECT_TRUE(wellformed(u));

    const int cap = u.capacity();
    EXPECT_EQ(u.reserve(2), cap);  // never shrinks
    EXPECT_EQ(u.reserve(40), 40);
    EXPECT_EQ(u.length(), 3u);
    EXPECT_EQ(u.get(2), 9u);
    u.clear();
    EXPECT_EQ(u.length(), 0u);
    EXPECT_EQ(u.capacity(), 40);
    // Index 39 is the last one that fits in 40 words. The words below it must still read as zero
    // after clear().
    u.set(39, 1);  // within the capacity: no growth
    EXPECT_EQ(u.capacity(), 40);
    EXPECT_EQ(u.get(38), 0u);
}

// A value that grows by one word at the edge of its allocation, and results whose top
// words vanish: no write past the words, and no zero word left on top.
TEST(VxUnit, CarriesStayInsideAndLengthsShrink) {
    // Must outlive the inner block: the values there are destroyed at its end, and only then can
    // allocations and releases balance.
    WordWatch watch;
    {
        // The auto return type yields an object, not a reference, so the magnitude outlives the
        // temporary VxLong it came from.
        auto value = [](const char* digits) { return hexOf(digits).magnitude(); };
        struct Case {
            const char* what;
            const char* start;
            std::function<void(VxLongValue&)> op;
            const char* expected;
        };
        // Two of the traces: (2^64 - 1)^2 = 2^128 - 2^65 + 1, whose low 64 bits are 1, so one word
        // remains of two. The last case asks for 4000000000 bits, or 125 million words, while the
        // product has only 64 bits.
        const Case cases[] = {
            {"add carry into a new word", "ffffffffffffffff", [&](VxLongValue& a) { a.add(value("1")); },
             "000000010000000000000000"},
            {"add to itself", "ffffffff", [](VxLongValue& a) { a.add(a); }, "00000001fffffffe"},
            {"shl into a new word", "80000000", [](VxLongValue& a) { a.shl(); }, "0000000100000000"},
            {"subtract to fewer words", "100000000", [&](VxLongValue& a) { a.subtract(value("1")); },
             "ffffffff"},
            {"subtract with borrow through all-ones words", "10000000000000000",
             [&](VxLongValue& a) { a.subtract(value("ffffffffffffffff")); }, "00000001"},
            {"subtract to zero", "123456789abcdef", [](VxLongValue& a) { a.subtract(a); }, "0"},
            {"shr to fewer words", "100000000", [](VxLongValue& a) { a.shr(); }, "80000000"},
            {"shr of 1", "1", [](VxLongValue& a) { a.shr(); }, "0"},
            {"shr(33) of 2^64", "10000000000000000", [](VxLongValue& a) { a.shr(33); }, "80000000"},
            {"shr(64) of 2^64 - 1", "ffffffffffffffff", [](VxLongValue& a) { a.shr(64); }, "0"},
            {"shr(4) across words", "123456789abcdef0", [](VxLongValue& a) { a.shr(4); }, "0123456789abcdef"},
            {"fast_mul cut at a word boundary", "ffffffffffffffff",
             [](VxLongValue& a) { a.fast_mul(a, a, 64); }, "00000001"},
            {"fast_mul with more bits than the product", "ffffffff",
             [](VxLongValue& a) { a.fast_mul(a, a, 4000000000u); }, "fffffffe00000001"},
        };
        for (const Case& c : cases) {
            VxLong shown = hexOf(c.start);
            // The operation changes the magnitude in place, so the text of shown reflects it.
            c.op(shown.magnitude());
            EXPECT_EQ(text(shown), c.expected) << c.what;
            EXPECT_TRUE(wellformed(shown.magnitude())) << c.what;
        }
    }
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(watch.allocs.size(), watch.releases.size());
}

// Every block of words given back holds only zeros: after arithmetic, remainders,
// Montgomery and plain exponentiation, growth that moves the words, and clear().
TEST(VxUnit, ReleasedWordsAreZero) {
    WordWatch watch;
    {
        const VxLong a = hexOf("8f3a9c0d1e2b4f5a6978cdeffedcba98"),
                     m = hexOf("c4f1e2d3b5a69788796a5b4c3d2e1f0f");
        VxLong x = a * a + a - VxLong(12345);
        x = x / VxLong(77) % m;
        x = modexp(x, a, m);
        // m ends in the digit f and is odd, so m + 1 is even: the two calls cover both kinds of
        // modulus.
        x = modexp(x, a, m + VxLong(1));
        VxUnit u;
        // None of these values is zero, so a word left behind in a block that was outgrown would
        // show up.
        for (uint32_t i = 0; i < 64; ++i)
            u.set(i, 0xFFFFFFFF - i);  // grows and moves many times
        u.clear();
        EXPECT_TRUE(watch.clean());  // clear() keeps the block, but wipes it
        // Counted before y exists, so copying x must not release anything either.
        const size_t before = watch.releases.size();
        VxLong y = x;
        y = y;  // self-assignment releases and allocates nothing
        EXPECT_EQ(watch.releases.size(), before);
    }
    EXPECT_TRUE(watch.clean());
    EXPECT_EQ(watch.allocs.size(), watch.releases.size());
    // Guards against an empty success: with nothing released, the checks above would prove little.
    EXPECT_GT(watch.releases.size(), 20u);
}

TEST(VxLong, DisplayWritesTheTextAndANewline) {
    ::testing::internal::CaptureStdout();
    number("-100000000").display();
    // C stdio may still hold the line in its buffer, so it is flushed before the captured output
    // is read.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "-0000000100000000\n");
}

}  // namespace
