#include "crypto/VxModContext.h"

#include <string.h>

#include <type_traits>

#include "crypto/VxWordAlloc.h"

using vx_internal::vx_word_allocate;
using vx_internal::vx_word_release;

namespace {

using Limb = uint64_t;
using Wide = unsigned __int128;

// The limbs of v, n of them (the words above v's length read as 0).
void toLimbs(const VxLongValue& v, Limb* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Limb(v.get(2 * i)) | Limb(v.get(2 * i + 1)) << 32;
}

void fromLimbs(const Limb* in, uint32_t n, VxLongValue& out) {
    out.clear();
    for (uint32_t i = 2 * n; i-- > 0;)
        out.set(i, uint32_t(in[i / 2] >> (32 * (i % 2))));
}

void copyLimbs(Limb* to, const Limb* from, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        to[i] = from[i];
}

// 1/x modulo 2^64 for odd x: x is its own inverse modulo 8, and each Newton step
// doubles the bits that are right (3, 6, 12, 24, 48, 96).
Limb limbInverse(Limb x) {
    Limb inv = x;
    for (int i = 0; i < 5; ++i)
        inv *= 2 - x * inv;
    return inv;
}

// r = t - q when the limb top above t's n limbs is set or t is at least q, else r = t:
// a number below 2q reduced below q. r may be t. N as in montMul.
template <uint32_t N>
inline void reduceOnce(Limb* r, const Limb* t, Limb top, const Limb* q, uint32_t variable) {
    const uint32_t n = N != 0 ? N : variable;
    bool above = top != 0;
    if (!above) {
        above = true;  // equal counts as above
        for (uint32_t i = n; i-- > 0;)
            if (t[i] != q[i]) {
                above = t[i] > q[i];
                break;
            }
    }
    if (above) {
        Limb borrow = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const Wide d = Wide(t[i]) - q[i] - borrow;
            r[i] = Limb(d);
            borrow = Limb(d >> 64) & 1;
        }
    } else {
        copyLimbs(r, t, n);
    }
}

// r = a times b times R^-1 modulo q (R = 2^(64n)), for a below R and b below q: the
// result is below q. t is n + 2 limbs of scratch; r may be a or b. N, when not 0, is n
// known at compile time, so that the loops of the common sizes are unrolled and their
// running sum is kept in registers (the scratch is then unused).
template <uint32_t N>
void montMul(Limb* r, const Limb* a, const Limb* b, const Limb* q, uint32_t variable, Limb n0,
             Limb* scratch) {
    const uint32_t n = N != 0 ? N : variable;
    Limb local[N + 2];
    Limb* t = N != 0 ? local : scratch;
#pragma GCC unroll 10
    for (uint32_t i = 0; i < n + 2; ++i)
        t[i] = 0;
#pragma GCC unroll 8
    for (uint32_t i = 0; i < n; ++i) {
        const Limb bi = b[i];
        Limb carry = 0;
#pragma GCC unroll 8
        for (uint32_t j = 0; j < n; ++j) {
            const Wide s = Wide(a[j]) * bi + t[j] + carry;
            t[j] = Limb(s);
            carry = Limb(s >> 64);
        }
        Wide s = Wide(t[n]) + carry;
        t[n] = Limb(s);
        t[n + 1] = Limb(s >> 64);
        // Add the multiple of q that clears the lowest limb, and drop that limb.
        const Limb mq = t[0] * n0;
        s = Wide(mq) * q[0] + t[0];
        carry = Limb(s >> 64);
#pragma GCC unroll 8
        for (uint32_t j = 1; j < n; ++j) {
            s = Wide(mq) * q[j] + t[j] + carry;
            t[j - 1] = Limb(s);
            carry = Limb(s >> 64);
        }
        s = Wide(t[n]) + carry;
        t[n - 1] = Limb(s);
        t[n] = t[n + 1] + Limb(s >> 64);
    }
    reduceOnce<N>(r, t, t[n], q, n);  // t is below 2q
}

// r = a squared times R^-1 modulo q, for a below q: the result is below q. The square is
// formed whole first, each cross product once and doubled, then reduced. t is 2n + 1
// limbs of scratch (unused when N is not 0); r may be a.
template <uint32_t N>
void montSqr(Limb* r, const Limb* a, const Limb* q, uint32_t variable, Limb n0, Limb* scratch) {
    const uint32_t n = N != 0 ? N : variable;
    Limb local[2 * N + 1];
    Limb* t = N != 0 ? local : scratch;
#pragma GCC unroll 17
    for (uint32_t i = 0; i < 2 * n + 1; ++i)
        t[i] = 0;
#pragma GCC unroll 8
    for (uint32_t i = 0; i < n; ++i) {  // the cross products a_i a_j, i < j
        Limb carry = 0;
#pragma GCC unroll 8
        for (uint32_t j = i + 1; j < n; ++j) {
            const Wide s = Wide(a[i]) * a[j] + t[i + j] + carry;
            t[i + j] = Limb(s);
            carry = Limb(s >> 64);
        }
        t[i + n] = carry;
    }
    Limb top = 0;  // doubled: they are below 2^(128n - 1), so nothing leaves the top
#pragma GCC unroll 16
    for (uint32_t i = 0; i < 2 * n; ++i) {
        const Limb next = t[i] >> 63;
        t[i] = t[i] << 1 | top;
        top = next;
    }
    Limb carry = 0;  // plus the squares a_i^2
#pragma GCC unroll 8
    for (uint32_t i = 0; i < n; ++i) {
        const Wide s = Wide(a[i]) * a[i] + t[2 * i] + carry;
        t[2 * i] = Limb(s);
        const Wide h = Wide(t[2 * i + 1]) + Limb(s >> 64);
        t[2 * i + 1] = Limb(h);
        carry = Limb(h >> 64);
    }
    Limb extra = 0;  // what rose above limb i + n while clearing limb i
#pragma GCC unroll 8
    for (uint32_t i = 0; i < n; ++i) {
        const Limb mq = t[i] * n0;
        carry = 0;
#pragma GCC unroll 8
        for (uint32_t j = 0; j < n; ++j) {
            const Wide s = Wide(mq) * q[j] + t[i + j] + carry;
            t[i + j] = Limb(s);
            carry = Limb(s >> 64);
        }
        const Wide s = Wide(t[i + n]) + carry + extra;
        t[i + n] = Limb(s);
        extra = Limb(s >> 64);
    }
    reduceOnce<N>(r, t + n, extra, q, n);  // below 2q
}

// r = a times b modulo 2^(64n), the top limb then masked; t is n limbs of scratch; r
// may be a or b.
void lowMul(Limb* r, const Limb* a, const Limb* b, uint32_t n, Limb mask, Limb* t) {
    for (uint32_t i = 0; i < n; ++i)
        t[i] = 0;
    for (uint32_t i = 0; i < n; ++i) {
        Limb carry = 0;
        for (uint32_t j = 0; i + j < n; ++j) {
            const Wide s = Wide(a[i]) * b[j] + t[i + j] + carry;
            t[i + j] = Limb(s);
            carry = Limb(s >> 64);
        }
    }
    copyLimbs(r, t, n);
    r[n - 1] &= mask;
}

// visit(N) for the limb count n: N = n for the sizes whose loops are unrolled (up to
// 512 bits), else 0 (the count read at run time).
template <class Visit>
void bySize(uint32_t n, const Visit& visit) {
    switch (n) {
    case 1: return visit(std::integral_constant<uint32_t, 1>());
    case 2: return visit(std::integral_constant<uint32_t, 2>());
    case 3: return visit(std::integral_constant<uint32_t, 3>());
    case 4: return visit(std::integral_constant<uint32_t, 4>());
    case 5: return visit(std::integral_constant<uint32_t, 5>());
    case 6: return visit(std::integral_constant<uint32_t, 6>());
    case 7: return visit(std::integral_constant<uint32_t, 7>());
    case 8: return visit(std::integral_constant<uint32_t, 8>());
    default: return visit(std::integral_constant<uint32_t, 0>());
    }
}

// Window width for an exponent of bits bits: wider windows save multiplications on long
// exponents and cost a larger table of odd powers.
uint32_t windowBits(uint32_t bits) {
    if (bits <= 8) return 1;
    if (bits <= 24) return 2;
    if (bits <= 80) return 3;
    if (bits <= 240) return 4;
    return 5;
}

// Odd powers in a table: 2^(width-1) entries of n limbs.
uint32_t tableLimbs(uint32_t bits, uint32_t n) { return (uint32_t(1) << (windowBits(bits) - 1)) * n; }

// acc = base to the power e (e above 0) under mul(r, a, b) and sqr(r, a), scanning e from the top in
// windows whose lowest bit is set. table has tableLimbs(e.bits(), n) limbs.
template <class Mul, class Sqr>
void windowPower(const Mul& mul, const Sqr& sqr, Limb* acc, const Limb* base, const VxLongValue& e,
                 uint32_t n, Limb* table) {
    const uint32_t bits = e.bits();
    const uint32_t width = windowBits(bits);
    const uint32_t entries = uint32_t(1) << (width - 1);
    copyLimbs(table, base, n);
    if (entries > 1) {
        sqr(acc, base);  // acc is free until the first window
        for (uint32_t i = 1; i < entries; ++i)
            mul(table + i * n, table + (i - 1) * n, acc);
    }
    bool started = false;
    for (uint32_t i = bits; i-- > 0;) {
        if (!e.test(i)) {
            sqr(acc, acc);  // started: the top bit is set
            continue;
        }
        uint32_t low = i + 1 >= width ? i + 1 - width : 0;
        while (!e.test(low))
            ++low;
        uint32_t value = 0;
        for (uint32_t b = i + 1; b-- > low;)
            value = value << 1 | uint32_t(e.test(b));
        const Limb* odd = table + (value >> 1) * n;
        if (started) {
            for (uint32_t b = low; b <= i; ++b)
                sqr(acc, acc);
            mul(acc, acc, odd);
        } else {
            copyLimbs(acc, odd, n);
            started = true;
        }
        i = low;
    }
}

// out = base to the power e modulo q, base below R (n limbs, overwritten), through the
// Montgomery form.
template <uint32_t N>
void oddPower(const VxLongValue& e, const Limb* q, uint32_t n, Limb n0, const Limb* r2, Limb* out, Limb* base,
              Limb* table, Limb* t) {
    auto mul = [q, n, n0, t](Limb* r, const Limb* a, const Limb* b) { montMul<N>(r, a, b, q, n, n0, t); };
    auto sqr = [q, n, n0, t](Limb* r, const Limb* a) { montSqr<N>(r, a, q, n, n0, t); };
    mul(base, base, r2);  // into Montgomery form
    windowPower(mul, sqr, out, base, e, n, table);
    for (uint32_t i = 0; i < n; ++i)  // out of Montgomery form: times 1, reduced
        base[i] = i == 0 ? 1 : 0;
    mul(out, out, base);
}

// r2 = R^2 modulo q (R = 2^(64n)) for odd q above 1 of bits bits, without a division:
// from 2^(bits-1), which is below q, doublings reduced by one subtraction each reach
// R modulo q, n more reach 2^n R, and six Montgomery squarings (each takes 2^c R to
// 2^2c R) raise that to 2^(64n) R.
template <uint32_t N>
void squareOfR(uint32_t bits, const Limb* q, uint32_t n, Limb n0, Limb* r2) {
    for (uint32_t i = 0; i < n; ++i)
        r2[i] = 0;
    r2[(bits - 1) / 64] = Limb(1) << ((bits - 1) % 64);
    for (uint32_t step = 64 * n - bits + 1 + n; step-- > 0;) {
        Limb carry = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const Limb next = r2[i] >> 63;
            r2[i] = r2[i] << 1 | carry;
            carry = next;
        }
        reduceOnce<N>(r2, r2, carry, q, n);
    }
    Limb* t = static_cast<Limb*>(vx_word_allocate(size_t(2 * n + 1) * sizeof(Limb)));
    for (int i = 0; i < 6; ++i)
        montSqr<N>(r2, r2, q, n, n0, t);
    vx_word_release(t, size_t(2 * n + 1) * sizeof(Limb));
}

}  // namespace

VxModContext::VxModContext(const VxLongValue& modulus) : _modulus(modulus) {
    while (!_modulus.test(_k))
        ++_k;
    VxLongValue odd(_modulus);
    odd.shr(_k);
    _oddOne = odd.bits() == 1;
    _n = (odd.length() + 1) / 2;
    _kn = (_k + 63) / 64;
    _blockLimbs = 2 * _n + _kn;
    _block = static_cast<Limb*>(vx_word_allocate(size_t(_blockLimbs) * sizeof(Limb)));
    _q = _block;
    _r2 = _q + _n;
    _qinv = _r2 + _n;
    toLimbs(odd, _q, _n);
    _n0 = 0 - limbInverse(_q[0]);
    if (!_oddOne)
        bySize(_n, [&](auto size) { squareOfR<decltype(size)::value>(odd.bits(), _q, _n, _n0, _r2); });
    if (_kn > 0) {
        // 1/q modulo 2^(64kn) by Newton's iteration over limbs, from its lowest limb.
        Limb* work = static_cast<Limb*>(vx_word_allocate(size_t(3 * _kn) * sizeof(Limb)));
        Limb *low = work, *t = work + _kn, *scratch = work + 2 * _kn;
        for (uint32_t i = 0; i < _kn; ++i)
            low[i] = i < _n ? _q[i] : 0;
        for (uint32_t i = 0; i < _kn; ++i)
            _qinv[i] = 0;
        _qinv[0] = limbInverse(_q[0]);
        for (uint32_t right = 1; right < _kn; right *= 2) {
            lowMul(t, low, _qinv, _kn, ~Limb(0), scratch);  // t = q times inv
            Limb borrow = 0;                                // t = 2 - t
            for (uint32_t i = 0; i < _kn; ++i) {
                const Wide d = Wide(i == 0 ? 2 : 0) - t[i] - borrow;
                t[i] = Limb(d);
                borrow = Limb(d >> 64) & 1;
            }
            lowMul(_qinv, _qinv, t, _kn, ~Limb(0), scratch);
        }
        if (_k % 64 != 0) _qinv[_kn - 1] &= (Limb(1) << (_k % 64)) - 1;
        vx_word_release(work, size_t(3 * _kn) * sizeof(Limb));
    }
}

VxModContext::~VxModContext() { vx_word_release(_block, size_t(_blockLimbs) * sizeof(Limb)); }

void VxModContext::_powerOdd(const VxLongValue& x, const VxLongValue& e, Limb* out, Limb* scratch) const {
    const uint32_t n = _n;
    Limb* t = scratch;           // 2n + 2
    Limb* base = t + 2 * n + 2;  // n
    Limb* table = base + n;      // tableLimbs
    if (x.length() > 2 * n) {
        // Below m but not below R: reduced modulo q first.
        VxLongValue odd, quotient, rest;
        fromLimbs(_q, n, odd);
        quotient.divide(x, odd, rest);
        toLimbs(rest, base, n);
    } else {
        toLimbs(x, base, n);
    }
    bySize(n, [&](auto size) { oddPower<decltype(size)::value>(e, _q, n, _n0, _r2, out, base, table, t); });
}

void VxModContext::_powerTwo(const VxLongValue& x, const VxLongValue& e, Limb* out, Limb* scratch) const {
    const uint32_t n = _kn;
    const Limb mask = _k % 64 == 0 ? ~Limb(0) : (Limb(1) << (_k % 64)) - 1;
    Limb* t = scratch;   // n
    Limb* base = t + n;  // n
    Limb* table = base + n;
    toLimbs(x, base, n);
    base[n - 1] &= mask;
    if (n == 1) {  // the common case of a few factors of two: one machine word
        auto mul = [mask](Limb* r, const Limb* a, const Limb* b) { r[0] = a[0] * b[0] & mask; };
        windowPower(
            mul, [&mul](Limb* r, const Limb* a) { mul(r, a, a); }, out, base, e, n, table);
        return;
    }
    auto mul = [n, mask, t](Limb* r, const Limb* a, const Limb* b) { lowMul(r, a, b, n, mask, t); };
    windowPower(
        mul, [&mul](Limb* r, const Limb* a) { mul(r, a, a); }, out, base, e, n, table);
}

void VxModContext::power(const VxLongValue& x, const VxLongValue& e, VxLongValue& out) const {
    if (e.is_zero()) {
        out.init(1);  // m is at least 2
        return;
    }
    const uint32_t n = _n, kn = _kn, bits = e.bits();
    // One block of scratch for the whole power: each half's working space, then the odd
    // part's result (n limbs), the 2^k part's (kn) and the joined result (n + kn + 1).
    const uint32_t work = (2 * n + 2) + n + tableLimbs(bits, n);
    const uint32_t workTwo = kn > 0 ? 2 * kn + tableLimbs(bits, kn) : 0;
    const uint32_t limbs = (work > workTwo ? work : workTwo) + n + kn + (n + kn + 1);
    Limb* scratch = static_cast<Limb*>(vx_word_allocate(size_t(limbs) * sizeof(Limb)));
    Limb* a = scratch + (work > workTwo ? work : workTwo);
    Limb* b = a + n;
    Limb* joined = b + kn;
    for (uint32_t i = 0; i < n + kn + 1; ++i)
        joined[i] = 0;
    if (_oddOne) {
        for (uint32_t i = 0; i < n; ++i)
            a[i] = 0;
    } else {
        _powerOdd(x, e, a, scratch);
    }
    if (kn == 0) {
        copyLimbs(joined, a, n);
    } else {
        _powerTwo(x, e, b, scratch);
        // joined = a + q times h, h = (b - a) / q modulo 2^k: congruent to a modulo q and
        // to b modulo 2^k, and below m.
        const Limb mask = _k % 64 == 0 ? ~Limb(0) : (Limb(1) << (_k % 64)) - 1;
        Limb* d = scratch;
        Limb* t = d + kn;
        Limb borrow = 0;
        for (uint32_t i = 0; i < kn; ++i) {
            const Wide s = Wide(b[i]) - (i < n ? a[i] : 0) - borrow;
            d[i] = Limb(s);
            borrow = Limb(s >> 64) & 1;
        }
        d[kn - 1] &= mask;
        lowMul(d, d, _qinv, kn, mask, t);
        copyLimbs(joined, a, n);
        for (uint32_t i = 0; i < kn; ++i) {  // joined += q times d
            Limb carry = 0;
            for (uint32_t j = 0; j < n; ++j) {
                const Wide s = Wide(d[i]) * _q[j] + joined[i + j] + carry;
                joined[i + j] = Limb(s);
                carry = Limb(s >> 64);
            }
            for (uint32_t j = i + n; carry != 0 && j < n + kn + 1; ++j) {
                const Wide s = Wide(joined[j]) + carry;
                joined[j] = Limb(s);
                carry = Limb(s >> 64);
            }
        }
    }
    fromLimbs(joined, n + kn + 1, out);
    vx_word_release(scratch, size_t(limbs) * sizeof(Limb));
}
