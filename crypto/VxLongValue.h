#ifndef VX_CRYPTO_VXLONGVALUE_H
#define VX_CRYPTO_VXLONGVALUE_H

#include <cstdint>

#include "crypto/VxUnit.h"

// An unsigned big integer: the magnitude of a VxLong. Every operation leaves the length
// invariant of VxUnit in place, and each result may be one of its own operands.
class VxLongValue : public VxUnit {
public:
    void init(uint32_t w);  // the value becomes the one word w
    void copy(const VxLongValue& v) { *this = v; }
    explicit operator uint32_t() const { return get(0); }  // the lowest word
    bool is_zero() const { return _length == 0; }
    int test(uint32_t bit) const { return int((get(bit / 32) >> (bit % 32)) & 1); }
    uint32_t bits() const;               // position of the highest set bit plus 1; 0 for zero
    int cf(const VxLongValue& v) const;  // -1, 0 or 1

    void shl();                                            // one bit up; the value may gain a word
    void shr();                                            // one bit down
    void shr(uint32_t n);                                  // n bits down
    void add(const VxLongValue& v);                        // this += v
    void subtract(const VxLongValue& v);                   // this -= v; needs this >= v
    void mul(const VxLongValue& a, const VxLongValue& b);  // this = a times b
    // this = a / b and r = a mod b. Division by zero gives the quotient 0 and the
    // dividend as remainder.
    void divide(const VxLongValue& a, const VxLongValue& b, VxLongValue& r);

    // this = this times m plus a, for one-word m and a.
    void muladd(uint32_t m, uint32_t a);

private:
    static void _divide(const VxLongValue& a, const VxLongValue& b, VxLongValue& q, VxLongValue& rest);
};

#endif
