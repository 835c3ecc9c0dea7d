#ifndef VX_CRYPTO_MONTY_H
#define VX_CRYPTO_MONTY_H

#include "crypto/VxLong.h"

// Montgomery multiplication for one odd modulus m above 1: numbers are kept as x times R
// modulo m, R = 2 to the power N being the smallest power of two not below m, so that a
// product is reduced by multiplications and a shift instead of a division.
class monty {
public:
    explicit monty(const VxLong& modulus);

    // x = x times y times R1, modulo m, for x and y below m. y may be x itself.
    void mul(VxLong& x, const VxLong& y);
    // x to the power e, modulo m; 1 modulo m for e = 0.
    VxLong exp(const VxLong& x, const VxLong& e);

    VxLong R;     // 2 to the power N
    VxLong R1;    // R to the power -1 modulo m
    VxLong m;     // the modulus
    VxLong Q;     // -1/m modulo R
    VxLong T, k;  // scratch of mul
    int N = 0;
};

class VxModContext;

// x to the power e modulo m, for every x, every e >= 0 and every m >= 1: a negative x is
// first reduced into 0..m-1, then the power is taken by a VxModContext of m; m = 1 gives
// 0. m <= 0 or e < 0 give 0.
VxLong modexp(const VxLong& x, const VxLong& e, const VxLong& m);
// The same under a context made beforehand, for many powers under one modulus.
VxLong modexp(const VxLong& x, const VxLong& e, const VxModContext& context);

#endif
