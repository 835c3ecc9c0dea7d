#ifndef VX_CRYPTO_VXMODCONTEXT_H
#define VX_CRYPTO_VXMODCONTEXT_H

#include <cstdint>

#include "crypto/VxLongValue.h"

// Modular powers under one modulus m >= 2, set up once and reused for every power under
// it. m is split into its odd part q and a power of two 2^k (m = q * 2^k). Powers modulo q
// run in Montgomery form over 64-bit limbs (R = 2^(64n) for q of n limbs), so a product is
// reduced by multiplications and a shift instead of a division; powers modulo 2^k keep the
// low bits of plain products; the two are joined by the Chinese remainder theorem. The
// exponent is scanned left to right in windows of a few bits.
//
// The set-up divides nothing: the limb inverse of q comes from Newton's iteration on one
// machine word, its inverse modulo 2^k from the same iteration over limbs, R^2 modulo q
// from doublings and Montgomery squarings. Every word held or used as scratch is wiped before it is
// given back. Nothing here runs in constant time.
class VxModContext {
public:
    // The context of modulus, which must be at least 2.
    explicit VxModContext(const VxLongValue& modulus);
    VxModContext(const VxModContext&) = delete;
    VxModContext& operator=(const VxModContext&) = delete;
    ~VxModContext();

    // True when this is the context of modulus.
    bool matches(const VxLongValue& modulus) const { return _modulus.cf(modulus) == 0; }
    const VxLongValue& modulus() const { return _modulus; }

    // out = x to the power e modulo m, for x below m; 1 for e = 0. out may be x or e.
    void power(const VxLongValue& x, const VxLongValue& e, VxLongValue& out) const;

private:
    using Limb = uint64_t;

    void _powerOdd(const VxLongValue& x, const VxLongValue& e, Limb* out, Limb* scratch) const;
    void _powerTwo(const VxLongValue& x, const VxLongValue& e, Limb* out, Limb* scratch) const;

    VxLongValue _modulus;
    Limb* _block = nullptr;  // every limb below, in one allocation
    uint32_t _blockLimbs = 0;
    uint32_t _n = 0;        // limbs of q
    uint32_t _k = 0;        // m = q * 2^k
    uint32_t _kn = 0;       // limbs of a number below 2^k
    Limb _n0 = 0;           // -1/q modulo 2^64
    Limb* _q = nullptr;     // the odd part, n limbs
    Limb* _r2 = nullptr;    // R^2 modulo q, n limbs
    Limb* _qinv = nullptr;  // 1/q modulo 2^k, kn limbs
    bool _oddOne = false;   // q = 1: m is a power of two
};

#endif
