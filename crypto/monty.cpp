/*
 * Takes modular powers by two routes. The class monty multiplies in Montgomery form, with scratch
 * members that each mul overwrites. The modexp functions settle the special cases, bring x into
 * 0..m-1 and leave the power to VxModContext.
 */
#include "crypto/monty.h"

#include "crypto/VxModContext.h"

monty::monty(const VxLong& modulus) : R(1), m(modulus) {
    while (R < m) {
        R += R;
        ++N;
    }
    // R - m equals R modulo m. For m = 13: R = 16, N = 4, R1 = 9 (16 * 9 = 11 * 13 + 1) and Q = 16
    // - 5 = 11.
    R1 = modinv(R - m, m);
    Q = R - modinv(m, R);
}

void monty::mul(VxLong& x, const VxLong& y) {
    const uint32_t bits = 2 * uint32_t(N);
    T.magnitude().fast_mul(x.magnitude(), y.magnitude(), bits);
    k.magnitude().fast_mul(T.magnitude(), Q.magnitude(), uint32_t(N));
    VxLongValue& r = x.magnitude();
    // k makes T + k * m divisible by R, so the shift loses nothing, and the quotient, below 2m,
    // needs at most one subtraction. x may be overwritten now because T holds the product.
    r.fast_mul(k.magnitude(), m.magnitude(), bits);
    r.add(T.magnitude());
    r.shr(uint32_t(N));
    if (r.cf(m.magnitude()) >= 0) r.subtract(m.magnitude());
    x.negative(0);
}

VxLong monty::exp(const VxLong& x, const VxLong& e) {
    // R modulo m, which is 1 in the form mul works on.
    VxLong p = R - m;
    VxLong t = (x * R) % m;
    if (t < VxLong()) t += m;
    t.negative(0);
    const uint32_t bits = e.magnitude().bits();
    for (uint32_t i = 0; i < bits; ++i) {
        if (e.magnitude().test(i)) mul(p, t);
        if (i + 1 == bits) break;
        mul(t, t);
    }
    return (p * R1) % m;
}

VxLong modexp(const VxLong& x, const VxLong& e, const VxLong& m) {
    const VxLong zero;
    if (!(m > zero) || e < zero) return zero;
    if (m.magnitude().bits() < 2) return zero;  // everything is 0 modulo 1
    return modexp(x, e, VxModContext(m.magnitude()));
}

VxLong modexp(const VxLong& x, const VxLong& e, const VxModContext& context) {
    const VxLong zero;
    if (e < zero) return zero;
    VxLong result;
    if (!x.negative() && x.magnitude().cf(context.modulus()) < 0) {
        context.power(x.magnitude(), e.magnitude(), result.magnitude());
        return result;
    }
    VxLong m;
    m.magnitude() = context.modulus();
    VxLong base = x % m;
    if (base < zero) base += m;
    context.power(base.magnitude(), e.magnitude(), result.magnitude());
    return result;
}
