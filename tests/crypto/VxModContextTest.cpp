#include "crypto/VxModContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/VxRsaPublicKey.h"
#include "crypto/monty.h"
#include "tests/crypto/WordWatch.h"

namespace {

// Hexadecimal digits from a fixed sequence, so every run draws the same numbers.
std::string digits(unsigned& seed, int count) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += kHex[(seed >> 16) & 0xF];
    }
    return s;
}

VxLong hexOf(const std::string& s) {
    VxLong x;
    x.hex(s.c_str());
    return x;
}

// x to the power e modulo m by plain square-and-multiply with remainders.
VxLong reference(VxLong x, const VxLong& e, const VxLong& m) {
    VxLong result = VxLong(1) % m;
    x = x % m;
    for (uint32_t i = 0; i < e.magnitude().bits(); ++i) {
        if (e.magnitude().test(i)) result = (result * x) % m;
        x = (x * x) % m;
    }
    return result;
}

VxLong shifted(const VxLong& x, int bits) {
    VxLong r = x;
    for (int i = 0; i < bits; ++i)
        r += r;
    return r;
}

// Moduli of every shape the context splits: odd ones of one limb up to past the unrolled
// sizes, powers of two (at and beside limb edges) and odd parts times powers of two,
// including a 2^k part wider than the odd part, so that x reaches above R.
TEST(VxModContext, PowersMatchSquareAndMultiply) {
    unsigned seed = 46;
    const VxLong odd1 = hexOf("f1"), odd4 = hexOf("c" + digits(seed, 62) + "5"),
                 odd9 = hexOf("9" + digits(seed, 142) + "b");
    const VxLong password = hexOf("3b81f4c6a2d09e57c3f6a1b8d4e2095c7a6f3e1d8b4c2a90f5e7d3c1b9a8f064");
    struct Modulus {
        const char* what;
        VxLong m;
    } moduli[] = {
        {"2", VxLong(2)},
        {"3", VxLong(3)},
        {"odd, one limb", odd1},
        {"odd, one full limb", hexOf("ffffffffffffffc5")},
        {"odd, four limbs", odd4},
        {"odd, nine limbs", odd9},
        {"2^64", shifted(VxLong(1), 64)},
        {"2^130", shifted(VxLong(1), 130)},
        {"odd times 4 (the password key's shape)", password},
        {"one limb times 2^64", shifted(odd1, 64)},
        {"one limb times 2^200", shifted(odd1, 200)},
        {"four limbs times 2^128", shifted(odd4, 128)},
        {"four limbs times 2^3", shifted(odd4, 3)},
    };
    const VxLong exponents[] = {VxLong(0),
                                VxLong(1),
                                VxLong(2),
                                VxLong(3),
                                VxLong(50001),
                                hexOf("80000000000000000001"),  // one long run of zeros
                                hexOf(digits(seed, 64)),
                                hexOf(digits(seed, 130))};
    for (const Modulus& mod : moduli) {
        const VxLong one(1), m1 = mod.m - one;
        const VxLong xs[] = {
            VxLong(), one, VxLong(2), m1, hexOf(digits(seed, 70)) % mod.m, hexOf(digits(seed, 300)) % mod.m};
        VxModContext context(mod.m.magnitude());
        for (const VxLong& x : xs)
            for (const VxLong& e : exponents) {
                const VxLong want = reference(x, e, mod.m);
                EXPECT_EQ(modexp(x, e, context).cf(want), 0)
                    << mod.what << ": " << text(x) << " ^ " << text(e) << " mod " << text(mod.m);
                EXPECT_EQ(modexp(x, e, mod.m).cf(want), 0) << mod.what << ": " << text(x) << " ^ " << text(e);
            }
        // Operands at or above the modulus and negative ones are reduced first.
        const VxLong big = mod.m * VxLong(7) + VxLong(5), negative = VxLong() - big;
        EXPECT_EQ(modexp(big, VxLong(65537), context).cf(reference(big, VxLong(65537), mod.m)), 0)
            << mod.what;
        EXPECT_EQ(modexp(negative, VxLong(3), context).cf(modexp(negative, VxLong(3), mod.m)), 0) << mod.what;
    }
}

// Every block the context holds or works in comes back zeroed and unharmed.
TEST(VxModContext, ScratchIsWiped) {
    WordWatch watch;
    {
        VxModContext context(
            shifted(hexOf("c3f6a1b8d4e2095c7a6f3e1d8b4c2a90f5e7d3c1b9a8f0"), 70).magnitude());
        const VxLong r = modexp(hexOf("70617373776f72642d70617373776f72"), hexOf("5354f7e4"), context);
        EXPECT_FALSE(r.is_zero());
    }
    EXPECT_TRUE(watch.clean());
    EXPECT_FALSE(watch.releases.empty());
}

// A key keeps the context of its modulus; a changed modulus gets its own.
TEST(VxModContext, KeyFollowsItsModulus) {
    VxRsaPublicKey key;
    key.n = hexOf("d1b2c3a4958677e5f4d3c2b1a09f8e7d");
    key.e = VxLong(65537);
    const VxLong m = hexOf("123456789abcdef");
    EXPECT_EQ(key.encrypt(m).cf(reference(m, key.e, key.n)), 0);
    const VxRsaPublicKey copy = key;
    key.n = hexOf("e1b2c3a4958677e5f4d3c2b1a09f8e7c");  // even now, and another number
    EXPECT_EQ(key.encrypt(m).cf(reference(m, key.e, key.n)), 0);
    EXPECT_EQ(copy.encrypt(m).cf(reference(m, copy.e, copy.n)), 0);
    key.n = VxLong(1);
    EXPECT_TRUE(key.encrypt(m).is_zero());
    key.n = VxLong();
    EXPECT_TRUE(key.encrypt(m).is_zero());
}

}  // namespace
