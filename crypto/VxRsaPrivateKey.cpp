/*
 * Makes a key from two seeds and decrypts single numbers or whole texts with it. The text form
 * cuts its input into blocks, sends each through the numeric form and gathers hexadecimal digits,
 * which become bytes only at the end. Decryption needs the members that a successful create sets.
 */
#include "crypto/VxRsaPrivateKey.h"

#include <utility>

#include "crypto/monty.h"
#include "crypto/prime_factory.h"

namespace {

// The seed's bytes as a big-endian number, each byte read as a signed char and widened to
// a 32-bit word: 0x80 and above add 0xFFFFFF80 and up, as keys made elsewhere expect.
VxLong seed_number(const char* seed) {
    VxLong value;
    if (!seed) return value;
    const VxLong base(256);
    for (const char* c = seed; *c; ++c) {
        value *= base;
        value += VxLong(uint32_t(int32_t(static_cast<signed char>(*c))));
    }
    return value;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

int VxRsaPrivateKey::create(const char* seed1, const char* seed2) {
    const VxLong two(2);
    VxLong s1 = seed_number(seed1), s2 = seed_number(seed2);
    if (s1 < two || s2 < two) return 0;
    prime_factory primes;
    VxLong pp = primes.find_prime(s1), qq = primes.find_prime(s2);
    if (pp.cf(qq) == 0) return 0;
    // decrypt relies on this order: it adds q at most once to lift b to a or above, which is
    // enough because a < p <= q.
    if (pp > qq) std::swap(pp, qq);
    const VxLong one(1), pm = pp - one, qm = qq - one;
    VxLong ee(50001);
    // An e sharing a divisor with p - 1 or q - 1 would have no inverse for decrypt to use.
    while (gcd(pm, ee) != one || gcd(qm, ee) != one)
        ee += two;
    n = pp * qq;
    e = std::move(ee);
    p = std::move(pp);
    q = std::move(qq);
    return 1;
}

VxLong VxRsaPrivateKey::decrypt(const VxLong& c) const {
    const VxLong one(1), pm = p - one, qm = q - one;
    const VxLong d = modinv(e, pm * qm);
    const VxLong u = modinv(p, q);
    const VxLong a = modexp(c % p, d % pm, p);
    VxLong b = modexp(c % q, d % qm, q);
    // Keeps b - a from going negative. With p = 5, q = 11, a = 3, b = 2: b becomes 13, u is 9, 10
    // * 9 % 11 = 2, and the result 3 + 5 * 2 = 13 leaves 3 modulo 5 and 2 modulo 11.
    if (b < a) b += q;
    return a + p * (((b - a) * u) % q);
}

VxString VxRsaPrivateKey::decrypt(const VxString& text) const {
    VxString digits, piece, result;
    digits.secure(1);
    piece.secure(1);
    result.secure(1);
    VxLong c;
    for (int at = 0; at < text.length(); at += kBlockDigits) {
        const int end = at + kBlockDigits < text.length() ? at + kBlockDigits : text.length();
        piece.copy(text.value() + at, end - at);
        c.hex(piece.value());
        _blocktext(decrypt(c), kBlockDigits / 2, digits);
    }
    for (int i = 0; i < digits.length(); i += 2) {
        const int byte = hexdigit(digits.get(i)) * 16 + hexdigit(digits.get(i + 1));
        if (byte != 0) result.append(char(byte));
    }
    return result;
}
