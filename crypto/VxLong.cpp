/*
 * Signed arithmetic on big integers, held as a sign flag beside an unsigned magnitude. Each
 * operator settles the sign here and leaves the word arithmetic to the magnitude. The quotient and
 * remainder operators go through divide(), and gcd() and modinv() are built on those. Text comes
 * in through hex() and decimal(), which replace the old value, and goes out as hexadecimal through
 * appendhex().
 */
#include "crypto/VxLong.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int textlength(size_t length) { return length > size_t(INT_MAX) ? INT_MAX : int(length); }

}  // namespace

VxLong& VxLong::operator+=(const VxLong& b) {
    if (_negative == b._negative) {
        _magnitude.add(b._magnitude);
    } else if (_magnitude.cf(b._magnitude) < 0) {
        // The magnitude subtraction needs the larger operand on the left, and b is const, so a
        // copy of b is reduced instead. For -3 += 5 the copy becomes 2 and the result takes b's
        // sign.
        VxLongValue rest(b._magnitude);
        rest.subtract(_magnitude);
        _magnitude = std::move(rest);
        _negative = b._negative;
    } else {
        _magnitude.subtract(b._magnitude);
    }
    return *this;
}

VxLong& VxLong::operator-=(const VxLong& b) {
    if (_negative != b._negative) {
        _magnitude.add(b._magnitude);
    } else if (_magnitude.cf(b._magnitude) < 0) {
        VxLongValue rest(b._magnitude);
        rest.subtract(_magnitude);
        _magnitude = std::move(rest);
        // With equal signs and the larger magnitude on the right, the difference crosses zero: 3 -
        // 5 leaves 2 with the sign turned, -2.
        _negative = !_negative;
    } else {
        _magnitude.subtract(b._magnitude);
    }
    return *this;
}

VxLong& VxLong::operator*=(const VxLong& b) {
    const int negative = _negative != b._negative;
    _magnitude.mul(_magnitude, b._magnitude);
    _negative = negative;
    return *this;
}

VxLong& VxLong::operator/=(const VxLong& b) {
    VxLong rest;
    divide(*this, b, *this, rest);
    return *this;
}

void VxLong::divide(const VxLong& a, const VxLong& b, VxLong& q, VxLong& r) {
    // Both signs are taken before anything is written, because q may be the same object as a, as
    // in operator/=. The quotient is cut towards zero and the remainder follows the dividend: -7
    // by 2 gives -3 and -1.
    const int qnegative = a._negative != b._negative, rnegative = a._negative;
    q._magnitude.divide(a._magnitude, b._magnitude, r._magnitude);
    q._negative = qnegative;
    r._negative = rnegative;
}

int VxLong::cf(const VxLong& other) const {
    // A zero may still carry the negative flag, as after -5 += 5, and must compare equal to a
    // plain zero.
    const bool neg = _negative && !is_zero();
    const bool oneg = other._negative && !other.is_zero();
    if (neg != oneg) return neg ? -1 : 1;
    const int c = _magnitude.cf(other._magnitude);
    return neg ? -c : c;
}

VxLong operator+(const VxLong& a, const VxLong& b) {
    VxLong r(a);
    r += b;
    return r;
}

VxLong operator-(const VxLong& a, const VxLong& b) {
    VxLong r(a);
    r -= b;
    return r;
}

VxLong operator*(const VxLong& a, const VxLong& b) {
    VxLong r;
    r.magnitude().mul(a.magnitude(), b.magnitude());
    r.negative(a.negative() != b.negative());
    return r;
}

VxLong operator/(const VxLong& a, const VxLong& b) {
    VxLong r(a);
    r /= b;
    return r;
}

VxLong operator%(const VxLong& a, const VxLong& b) {
    VxLong q, r;
    VxLong::divide(a, b, q, r);
    return r;
}

// Characters that are no hex digits are skipped, a minus sign included, so the result is never
// negative. Returns the length of the text, not the number of digits used.
int VxLong::hex(const char* text) {
    _negative = 0;
    _magnitude.clear();
    if (!text) return 0;
    const size_t length = std::strlen(text);
    // The digits are placed straight into their words from the last one up, which gives
    // the same value as multiplying by 16 per digit without the quadratic effort.
    size_t digits = 0;
    for (size_t i = 0; i < length; ++i)
        if (hexdigit(text[i]) >= 0) ++digits;
    // Eight digits fill one 32-bit word, rounded up: nine digits reserve two words.
    _magnitude.reserve(uint32_t((digits + 7) / 8));
    uint32_t word = 0, index = 0, shift = 0;
    for (size_t i = length; i-- > 0;) {
        const int d = hexdigit(text[i]);
        if (d < 0) continue;
        word |= uint32_t(d) << shift;
        shift += 4;
        if (shift == 32) {
            _magnitude.set(index++, word);
            word = 0;
            shift = 0;
        }
    }
    // The top word when the digit count is no multiple of eight; otherwise the loop has already
    // stored everything.
    if (shift != 0) _magnitude.set(index, word);
    return textlength(length);
}

int VxLong::decimal(const char* text) {
    _negative = 0;
    _magnitude.clear();
    if (!text) return 0;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        // The character's code as the platform's signed char, in 32-bit word arithmetic.
        const uint32_t digit = uint32_t(int32_t(static_cast<signed char>(text[i]))) - uint32_t('0');
        // Each step is value * 10 + digit, so "12" goes 0, 1, 12. Unlike in hex(), no character is
        // skipped.
        _magnitude.muladd(10, digit);
    }
    return textlength(length);
}

void VxLong::appendhex(VxString& out, int digits) const {
    static const char kDigits[] = "0123456789abcdef";
    // Every word prints as eight digits, leading zeros included, so 0x1f comes out as 0000001f.
    // Zero has no words to print and counts as one digit.
    const int have = _magnitude.is_zero() ? 1 : int(8 * _magnitude.length());
    for (int i = have; i < digits; ++i)
        out.append('0');
    if (_magnitude.is_zero()) {
        out.append('0');
        return;
    }
    for (uint32_t i = _magnitude.length(); i-- > 0;) {
        const uint32_t w = _magnitude.get(i);
        char text[8];
        for (int j = 0; j < 8; ++j)
            text[j] = kDigits[(w >> (28 - 4 * j)) & 0xF];
        out.append(text, 8);
    }
}

VxString VxLong::stringvalue() const {
    VxString out;
    if (_negative) out.append('-');
    appendhex(out, 0);
    return out;
}

void VxLong::display() const {
    const VxString text = stringvalue();
    std::fwrite(text.value(), 1, size_t(text.length()), stdout);
    std::fputc('\n', stdout);
}

// Euclid's algorithm with the two values taking turns as the remainder, which saves swapping them:
// 12 and 18 go to 12 and 6, then 0 and 6, giving 6.
VxLong gcd(const VxLong& a, const VxLong& b) {
    VxLong f(a), g(b);
    for (;;) {
        if (g.is_zero()) return f;
        f = f % g;
        if (f.is_zero()) return g;
        g = g % f;
    }
}

// Extended Euclid. Modulo m, t equals c * a and r equals u * a throughout; when r reaches zero, t
// is the greatest common divisor, so c is the inverse only if a and m are coprime. For a = 3 and m
// = 7, c ends at -2 and becomes 5, and 3 * 5 = 15 leaves 1.
VxLong modinv(const VxLong& a, const VxLong& m) {
    VxLong t(m), r(a), c(0), u(1), o, next;
    while (!r.is_zero()) {
        // o = t / r; t - o times r is that division's remainder, sign flag included.
        VxLong::divide(t, r, o, next);
        t = std::move(r);
        r = std::move(next);
        // The new coefficient needs the old c and u, so it is worked out before either is moved
        // from.
        next = c - u * o;
        c = std::move(u);
        u = std::move(next);
    }
    if (c < VxLong(0)) c += m;
    return c;
}
