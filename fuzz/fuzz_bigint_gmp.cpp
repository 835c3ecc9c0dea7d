// The big-integer arithmetic against GMP. The input holds a byte of sign flags and up to
// three operands as hexadecimal texts separated by "|" (other characters are skipped, as
// VxLong::hex skips them). Every result must equal GMP's and keep the length invariant.
#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto/VxLong.h"
#include "crypto/monty.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void wellformed(const VxLong& x) {
    const VxLongValue& v = x.magnitude();
    check(v.length() <= uint32_t(v.capacity()));
    check(v.length() == 0 || v.get(v.length() - 1) != 0);
}

// GMP holder that clears itself.
struct Z {
    Z() { mpz_init(z); }
    ~Z() { mpz_clear(z); }
    Z(const Z&) = delete;
    Z& operator=(const Z&) = delete;
    mpz_t z;
};

void toMpz(mpz_t out, const VxLong& x) {
    const VxLongValue& v = x.magnitude();
    std::basic_string<uint32_t> words;
    for (uint32_t i = 0; i < v.length(); ++i)
        words.push_back(v.get(i));
    mpz_import(out, words.size(), -1, sizeof(uint32_t), 0, 0, words.data());
    if (x.negative()) mpz_neg(out, out);
}

// The library's result must be GMP's value (a negative zero counts as zero).
void same(const VxLong& got, const mpz_t want) {
    wellformed(got);
    Z g;
    toMpz(g.z, got);
    check(mpz_cmp(g.z, want) == 0);
}

void fromText(const std::string& field, int negative, VxLong& x, mpz_t z) {
    x.hex(field.c_str());
    x.negative(negative);
    std::string digits;
    for (char c : field)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) digits += c;
    mpz_set_str(z, digits.empty() ? "0" : digits.c_str(), 16);
    if (negative) mpz_neg(z, z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2048) return 0;
    const int signs = data[0];
    std::string fields[3];
    int n = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '|') {
            if (++n == 3) break;
        } else if (data[i] != 0) {
            fields[n] += char(data[i]);
        }
    }
    VxLong a, b, c;
    Z za, zb, zc, want, want2;
    fromText(fields[0], signs & 1, a, za.z);
    fromText(fields[1], (signs >> 1) & 1, b, zb.z);
    fromText(fields[2], (signs >> 2) & 1, c, zc.z);

    // +, -, *
    mpz_add(want.z, za.z, zb.z);
    same(a + b, want.z);
    mpz_sub(want.z, za.z, zb.z);
    same(a - b, want.z);
    mpz_mul(want.z, za.z, zb.z);
    same(a * b, want.z);
    VxLong t(a);
    t *= t;
    mpz_mul(want.z, za.z, za.z);
    same(t, want.z);

    // / and %, truncating; a zero divisor gives 0 and the dividend
    if (mpz_sgn(zb.z) != 0) {
        mpz_tdiv_q(want.z, za.z, zb.z);
        mpz_tdiv_r(want2.z, za.z, zb.z);
    } else {
        mpz_set_ui(want.z, 0);
        mpz_set(want2.z, za.z);
    }
    same(a / b, want.z);
    same(a % b, want2.z);
    t = a;
    const VxLong& alias = t;
    t /= alias;
    mpz_set_ui(want.z, mpz_sgn(za.z) != 0 ? 1 : 0);
    same(t, want.z);

    // shifts of the magnitude
    {
        VxLong m(a);
        m.negative(0);
        Z za_abs;
        mpz_abs(za_abs.z, za.z);
        VxLong s(m);
        s.magnitude().shl();
        mpz_mul_2exp(want.z, za_abs.z, 1);
        same(s, want.z);
        s = m;
        s.magnitude().shr();
        mpz_fdiv_q_2exp(want.z, za_abs.z, 1);
        same(s, want.z);
        const uint32_t shift = uint32_t(signs >> 3) * 11;
        s = m;
        s.magnitude().shr(shift);
        mpz_fdiv_q_2exp(want.z, za_abs.z, shift);
        same(s, want.z);
    }

    // gcd and modinv of non-negative operands
    {
        VxLong pa(a), pb(b);
        pa.negative(0);
        pb.negative(0);
        Z ua, ub;
        mpz_abs(ua.z, za.z);
        mpz_abs(ub.z, zb.z);
        mpz_gcd(want.z, ua.z, ub.z);
        same(gcd(pa, pb), want.z);
        if (mpz_cmp_ui(ub.z, 1) > 0 && mpz_cmp_ui(want.z, 1) == 0) {
            check(mpz_invert(want2.z, ua.z, ub.z) != 0);
            same(modinv(pa, pb), want2.z);
        }
    }

    // modexp: x = a, e = b, m = c; m <= 0 or e < 0 give 0
    if (mpz_sizeinbase(zb.z, 2) <= 1100 && mpz_sizeinbase(zc.z, 2) <= 1100) {
        if (mpz_sgn(zc.z) <= 0 || mpz_sgn(zb.z) < 0) {
            mpz_set_ui(want.z, 0);
        } else {
            mpz_mod(want2.z, za.z, zc.z);
            mpz_powm(want.z, want2.z, zb.z, zc.z);
        }
        const VxLong r = modexp(a, b, c);
        same(r, want.z);
        check(!r.negative());
        // the same modulus made odd takes the Montgomery path, made even the plain one
        if (mpz_sgn(zc.z) > 0 && mpz_sgn(zb.z) >= 0) {
            VxLong odd(c);
            odd.magnitude().set(0, c.magnitude().get(0) ^ 1);
            toMpz(want2.z, odd);
            if (mpz_sgn(want2.z) > 0) {
                Z base;
                mpz_mod(base.z, za.z, want2.z);
                mpz_powm(want.z, base.z, zb.z, want2.z);
                same(modexp(a, b, odd), want.z);
            }
        }
    }

    // stringvalue and hex
    {
        const VxString text = a.stringvalue();
        const char* s = text.value();
        check((s[0] == '-') == (a.negative() != 0));
        const std::string body = s + (a.negative() ? 1 : 0);
        const uint32_t words = a.magnitude().length();
        check(words == 0 ? body == "0" : body.size() == 8 * words);
        for (char ch : body)
            check((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
        VxLong back;
        check(back.hex(s) == text.length());
        check(back.magnitude().cf(a.magnitude()) == 0 && !back.negative());
        Z zabs;
        mpz_abs(zabs.z, za.z);
        char* g = mpz_get_str(nullptr, 16, zabs.z);
        std::string gmp(g);
        void (*release)(void*, size_t);
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(g, gmp.size() + 1);
        if (words > 0) gmp.insert(0, 8 * words - gmp.size(), '0');
        check(body == gmp);
    }
    return 0;
}
