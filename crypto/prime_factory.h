#ifndef VX_CRYPTO_PRIME_FACTORY_H
#define VX_CRYPTO_PRIME_FACTORY_H

#include <cstdint>

#include "crypto/VxLong.h"

// Finds probable primes for key creation: the 200 smallest primes (2 to 1223) sieve
// windows of 1600 candidates, and what survives must pass Fermat's test to the bases 2,
// 3, 5 and 7. That is not a proof of primality: a Carmichael number without a factor
// below 1224 passes. The table is overwritten with zeros when the factory goes.
class prime_factory {
public:
    prime_factory();
    ~prime_factory();
    prime_factory(const prime_factory&) = delete;
    prime_factory& operator=(const prime_factory&) = delete;

    // The first probable prime at or above start; start is advanced to it.
    VxLong find_prime(VxLong& start);

    int count() const { return _count; }
    uint32_t get(int i) const { return i >= 0 && i < _count ? _primes[i] : 0; }

    static const int kPrimes = 200;   // size of the table
    static const int kWindow = 1600;  // candidates per sieve window

private:
    uint32_t* _primes;
    int _count;
};

#endif
