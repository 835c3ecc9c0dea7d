#ifndef VX_CRYPTO_VXLONG_H
#define VX_CRYPTO_VXLONG_H

#include <cstdint>

#include "core/VxString.h"
#include "crypto/VxLongValue.h"

// A signed big integer: a magnitude and a sign flag. A zero magnitude with the flag set
// (a "negative zero", which subtraction can leave) prints as "-0" but compares equal to
// 0. Division truncates toward zero and the remainder takes the dividend's sign; division
// by zero gives the quotient 0 and the dividend as remainder. Nothing here runs in
// constant time.
class VxLong {
public:
    VxLong() = default;
    VxLong(uint32_t w) { _magnitude.init(w); }
    VxLong(const VxLong& other) = default;
    VxLong(VxLong&& other) noexcept = default;
    VxLong& operator=(const VxLong& other) = default;
    VxLong& operator=(VxLong&& other) noexcept = default;

    explicit operator uint32_t() const { return uint32_t(_magnitude); }  // lowest word
    bool is_zero() const { return _magnitude.is_zero(); }

    VxLong& operator+=(const VxLong& b);
    VxLong& operator-=(const VxLong& b);
    VxLong& operator*=(const VxLong& b);
    VxLong& operator/=(const VxLong& b);
    int cf(const VxLong& other) const;  // -1, 0 or 1
    // q = a / b and r = a % b from one division; q and r may be a or b.
    static void divide(const VxLong& a, const VxLong& b, VxLong& q, VxLong& r);

    // The value becomes the hexadecimal number of the text: every hexadecimal digit of
    // either case counts, every other character is skipped. Returns the text length.
    int hex(const char* text);
    // The same in base 10, each character taken as a digit (its code minus that of
    // "0"); meant for texts of decimal digits. Returns the text length.
    int decimal(const char* text);
    // "-" for a set flag, then "0" for zero, else eight lower-case digits per
    // significant word, most significant first.
    VxString stringvalue() const;
    void display() const;  // stringvalue() and a newline on standard output
    // Appends the magnitude's digits as stringvalue() writes them ("0" for zero), with
    // leading zeros up to at least digits characters.
    void appendhex(VxString& out, int digits) const;

    const VxLongValue& magnitude() const { return _magnitude; }
    VxLongValue& magnitude() { return _magnitude; }
    int negative() const { return _negative; }
    void negative(int flag) { _negative = flag ? 1 : 0; }

private:
    VxLongValue _magnitude;
    int _negative = 0;
};

VxLong operator+(const VxLong& a, const VxLong& b);
VxLong operator-(const VxLong& a, const VxLong& b);
VxLong operator*(const VxLong& a, const VxLong& b);
VxLong operator/(const VxLong& a, const VxLong& b);
VxLong operator%(const VxLong& a, const VxLong& b);
inline bool operator<(const VxLong& a, const VxLong& b) { return a.cf(b) < 0; }
inline bool operator>(const VxLong& a, const VxLong& b) { return a.cf(b) > 0; }
inline bool operator>=(const VxLong& a, const VxLong& b) { return a.cf(b) >= 0; }
inline bool operator!=(const VxLong& a, const VxLong& b) { return a.cf(b) != 0; }

// Greatest common divisor by Euclid's remainders.
VxLong gcd(const VxLong& a, const VxLong& b);
// The inverse of a modulo m by the extended Euclidean algorithm, when a and m have no
// common divisor.
VxLong modinv(const VxLong& a, const VxLong& m);

#endif
