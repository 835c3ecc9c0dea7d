#ifndef VX_CRYPTO_VXUNIT_H
#define VX_CRYPTO_VXUNIT_H

#include <cstdint>

// A growable vector of 32-bit words, least significant first: the storage of a big
// integer. length() counts the significant words; the top one is never 0, so the value 0
// has no words. Every word of an allocation is overwritten with zeros before it is given
// back (clear(), reserve() when it moves the words, the destructor), so no key material
// lingers in freed memory. Nothing here runs in constant time.
//
// Allocation failure ends the process (see VxWordAlloc.h); the numbers of the password
// encryption are a few hundred bits.
class VxUnit {
public:
    VxUnit() = default;
    VxUnit(const VxUnit& other);
    VxUnit(VxUnit&& other) noexcept;
    VxUnit& operator=(const VxUnit& other);  // copies the significant words
    VxUnit& operator=(VxUnit&& other) noexcept;
    ~VxUnit();

    uint32_t length() const { return _length; }
    int capacity() const { return _capacity; }
    // Word i, 0 at or above the length.
    uint32_t get(uint32_t i) const { return i < _length ? _words[i] : 0; }
    // Word i becomes w; the words between the old length and i become 0. Past the
    // capacity a zero word changes nothing and any other grows the allocation.
    void set(uint32_t i, uint32_t w);
    // Grows the allocation to at least n words, keeping the significant ones; never
    // shrinks. Returns the capacity.
    int reserve(uint32_t n);
    // Every word 0 and length 0; the allocation stays.
    void clear();
    // this = (a times b) modulo 2 to the power bits. a or b may be this object itself:
    // the product is then formed aside and moved in.
    void fast_mul(const VxUnit& a, const VxUnit& b, uint32_t bits);

protected:
    // Drops zero words from the top, restoring the length invariant.
    void _trim() {
        while (_length > 0 && _words[_length - 1] == 0)
            --_length;
    }
    void _release();

    uint32_t* _words = nullptr;
    uint32_t _length = 0;
    int _capacity = 0;
};

#endif
