/*
 * Searches upward for a probable prime in two stages. The constructor sieves a table of small
 * primes; find_prime uses it to strike multiples in a window of candidates, then runs the costlier
 * power test on those left. When a window yields nothing, the next begins where it ended.
 */
#include "crypto/prime_factory.h"

#include "crypto/VxWordAlloc.h"
#include "crypto/monty.h"

using vx_internal::vx_word_allocate;
using vx_internal::vx_word_release;

namespace {

// A block of window flags that is zeroed before it is given back.
struct Flags {
    explicit Flags(int n) : size(size_t(n)), set(static_cast<unsigned char*>(vx_word_allocate(size))) {
        for (size_t i = 0; i < size; ++i)
            set[i] = 1;
    }
    ~Flags() { vx_word_release(set, size); }
    Flags(const Flags&) = delete;
    Flags& operator=(const Flags&) = delete;

    // Declared before set, whose initialiser reads it.
    size_t size;
    unsigned char* set;
};

bool probable_prime(const VxLong& x) {
    static const uint32_t kBases[] = {2, 3, 5, 7};
    const VxLong one(1), less = x - one;
    for (uint32_t b : kBases)
        if (modexp(VxLong(b), less, x) != one) return false;
    return true;
}

}  // namespace

prime_factory::prime_factory()
    : _primes(static_cast<uint32_t*>(vx_word_allocate(kPrimes * sizeof(uint32_t)))), _count(0) {
    Flags flags(kWindow + 1);
    for (int i = 2; i < kWindow; ++i) {
        if (!flags.set[i]) continue;
        _primes[_count++] = uint32_t(i);
        if (_count == kPrimes) break;
        for (int j = 2 * i; j < kWindow; j += i)
            flags.set[j] = 0;
    }
}

prime_factory::~prime_factory() { vx_word_release(_primes, kPrimes * sizeof(uint32_t)); }

VxLong prime_factory::find_prime(VxLong& start) {
    const VxLong one(1);
    for (;;) {
        Flags flags(kWindow);
        for (int i = 0; i < _count; ++i) {
            const uint32_t p = _primes[i];
            const uint32_t r = uint32_t(start % VxLong(p));
            // Offset of the first multiple of p at or above start: start = 100 and p = 7 give r =
            // 2 and at = 5, which is 105.
            for (uint32_t at = r != 0 ? p - r : 0; at < uint32_t(kWindow); at += p)
                flags.set[at] = 0;
        }
        for (int offset = 0; offset < kWindow; ++offset) {
            if (flags.set[offset] && probable_prime(start)) return start;
            // Advances past struck candidates too, so start stays the number that
            // flags.set[offset] describes and ends up at the next window's base.
            start += one;
        }
    }
}
