/*
 * Does the word-level arithmetic for unsigned big integers held as 32-bit words, lowest first,
 * with 64-bit intermediates to catch carries and borrows. Results written word by word end in
 * _trim(), because bits() and cf() rely on a nonzero top word. divide() settles the easy cases
 * itself and hands divisors of two or more words to _divide(), which works on shifted copies and
 * leaves its operands untouched.
 */
#include "crypto/VxLongValue.h"

#include <utility>

void VxLongValue::init(uint32_t w) {
    _length = 0;
    set(0, w);
}

uint32_t VxLongValue::bits() const {
    if (_length == 0) return 0;
    // __builtin_clz is undefined for 0, so the top word must be nonzero. Two words with a top word
    // of 1 give 32 + (32 - 31) = 33.
    return 32 * (_length - 1) + uint32_t(32 - __builtin_clz(_words[_length - 1]));
}

int VxLongValue::cf(const VxLongValue& v) const {
    // More words means a larger value only because neither side has leading zero words.
    if (_length != v._length) return _length < v._length ? -1 : 1;
    for (uint32_t i = _length; i-- > 0;)
        if (_words[i] != v._words[i]) return _words[i] < v._words[i] ? -1 : 1;
    return 0;
}

void VxLongValue::shl() {
    if (_length == 0) return;
    reserve(_length + 1);
    _words[_length] = 0;
    // Runs from the top down so that word i - 1 is still unshifted when its high bit is taken.
    for (uint32_t i = _length + 1; i-- > 1;)
        _words[i] = (_words[i] << 1) | (_words[i - 1] >> 31);
    _words[0] <<= 1;
    ++_length;
    _trim();
}

void VxLongValue::shr() {
    // Runs upwards, so word i + 1 is still unshifted; above the top word get() supplies 0.
    for (uint32_t i = 0; i < _length; ++i)
        _words[i] = (_words[i] >> 1) | (get(i + 1) << 31);
    _trim();
}

void VxLongValue::shr(uint32_t n) {
    const uint32_t skip = n / 32, bit = n % 32;
    if (skip >= _length) {
        _length = 0;
        return;
    }
    const uint32_t length = _length - skip;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t w = get(skip + i) >> bit;
        // For a whole-word shift the count 32 - bit would be 32, which is undefined for a 32-bit
        // word.
        if (bit != 0) w |= get(skip + i + 1) << (32 - bit);
        _words[i] = w;
    }
    _length = length;
    _trim();
}

void VxLongValue::add(const VxLongValue& v) {
    const uint32_t length = _length > v._length ? _length : v._length;
    const uint32_t vlength = v._length;  // v may be this object
    reserve(length + 1);
    uint64_t carry = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint64_t sum = uint64_t(get(i)) + (i < vlength ? v._words[i] : 0) + carry;
        _words[i] = uint32_t(sum);
        carry = sum >> 32;
    }
    _words[length] = uint32_t(carry);
    _length = length + 1;
    _trim();
}

void VxLongValue::subtract(const VxLongValue& v) {
    uint32_t borrow = 0;
    // Covering this object's own words is enough: with this >= v, v has no more words and no
    // borrow is left at the end.
    for (uint32_t i = 0; i < _length; ++i) {
        const uint64_t d = uint64_t(borrow) + v.get(i);
        if (d >> 32) continue;  // all ones and a borrow: the word stays, so does the borrow
        borrow = _words[i] < d ? 1 : 0;
        _words[i] -= uint32_t(d);
    }
    _trim();
}

void VxLongValue::mul(const VxLongValue& a, const VxLongValue& b) { fast_mul(a, b, a.bits() + b.bits()); }

void VxLongValue::muladd(uint32_t m, uint32_t a) {
    reserve(_length + 1);
    // The addend enters as the first carry, so a value of zero, which has no words, becomes a.
    uint64_t carry = a;
    for (uint32_t i = 0; i < _length; ++i) {
        // Cannot overflow: (2^32 - 1)^2 + (2^32 - 1) is below 2^64.
        const uint64_t t = uint64_t(_words[i]) * m + carry;
        _words[i] = uint32_t(t);
        carry = t >> 32;
    }
    _words[_length] = uint32_t(carry);
    ++_length;
    _trim();
}

void VxLongValue::divide(const VxLongValue& a, const VxLongValue& b, VxLongValue& r) {
    // Built in locals because this object or r may also be a or b.
    VxLongValue q, rest;
    if (b.is_zero() || a.cf(b) < 0) {
        rest = a;
    } else if (b._length == 1) {
        const uint64_t d = b._words[0];
        q.reserve(a._length);
        uint64_t carry = 0;
        for (uint32_t i = a._length; i-- > 0;) {
            // carry is below d, so t / d fits in one word. For 2^32 / 3 the words 1, 0 give digits
            // 0 and 1431655765, remainder 1.
            const uint64_t t = (carry << 32) | a._words[i];
            q._words[i] = uint32_t(t / d);
            carry = t % d;
        }
        q._length = a._length;
        q._trim();
        rest.init(uint32_t(carry));
    } else {
        _divide(a, b, q, rest);
    }
    *this = std::move(q);
    r = std::move(rest);
}

// Schoolbook long division in base 2^32 (Knuth's algorithm D) for a >= b and b of two
// words or more. Quotient and remainder are unique, so this gives exactly what shifting
// and subtracting bit by bit gives, at a word's worth of bits per step.
void VxLongValue::_divide(const VxLongValue& a, const VxLongValue& b, VxLongValue& q, VxLongValue& rest) {
    // n is at least 2, which the read of vn[n - 2] needs; the quotient has at most m + 1 words.
    const uint32_t n = b._length, m = a._length - n;
    // Normalise: shift both so that the divisor's top bit is set, which keeps each trial
    // quotient digit at most two above the true one.
    const uint32_t s = uint32_t(__builtin_clz(b._words[n - 1]));
    VxLongValue u, v;
    u.reserve(a._length + 1);
    v.reserve(n);
    uint32_t* un = u._words;
    uint32_t* vn = v._words;
    for (uint32_t i = n; i-- > 0;)
        vn[i] = s ? (b._words[i] << s) | (i > 0 ? b._words[i - 1] >> (32 - s) : 0) : b._words[i];
    // The extra top word receives the bits shifted out of a. The case s = 0 is separate because a
    // shift by 32 is undefined.
    un[a._length] = s ? a._words[a._length - 1] >> (32 - s) : 0;
    for (uint32_t i = a._length; i-- > 0;)
        un[i] = s ? (a._words[i] << s) | (i > 0 ? a._words[i - 1] >> (32 - s) : 0) : a._words[i];

    q.reserve(m + 1);
    for (uint32_t j = m + 1; j-- > 0;) {
        const uint64_t top = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = top / vn[n - 1], rhat = top % vn[n - 1];
        // The second divisor word corrects the estimate. Testing the high half first keeps the
        // product within 64 bits, and once rhat reaches 2^32 the comparison could no longer hold.
        while ((qhat >> 32) != 0 || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            if ((rhat >> 32) != 0) break;
        }
        // un[j .. j+n] -= qhat times vn
        int64_t borrow = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * vn[i];
            const int64_t t = int64_t(un[i + j]) - borrow - int64_t(p & 0xFFFFFFFFu);
            un[i + j] = uint32_t(t);
            // t >> 32 must keep the sign: 0 minus 5 gives t = -5, a shift result of -1 and so a
            // borrow of 1.
            borrow = int64_t(p >> 32) - (t >> 32);
        }
        const int64_t t = int64_t(un[j + n]) - borrow;
        un[j + n] = uint32_t(t);
        if (t < 0) {  // one too many: add the divisor back
            --qhat;
            uint64_t carry = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
                un[i + j] = uint32_t(sum);
                carry = sum >> 32;
            }
            // This carry cancels the borrow that made t negative, bringing the top word back to 0.
            un[j + n] += uint32_t(carry);
        }
        q._words[j] = uint32_t(qhat);
    }
    q._length = m + 1;
    q._trim();

    rest.reserve(n);
    // What is left in the low n words is the remainder times 2^s, so it is shifted back down.
    for (uint32_t i = 0; i < n; ++i)
        rest._words[i] = s ? (un[i] >> s) | (un[i + 1] << (32 - s)) : un[i];
    rest._length = n;
    rest._trim();
}
