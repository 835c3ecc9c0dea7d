/*
 * Stores and multiplies big-integer words in memory that is wiped on release. Growth, copying and
 * multiplication get their room through reserve, which takes a new block, moves the significant
 * words and hands the old block to _release. Words above _length may hold stale values after a
 * shorter copy or product, so code that raises _length must write them first.
 */
#include "crypto/VxUnit.h"

#include <string.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "crypto/VxWordAlloc.h"

namespace vx_internal {

// nothrow new[] and delete[], as vx_string_default_allocator() gives them, but set
// without running code, so numbers built by static initialisers elsewhere find it set.
static char* default_allocate(size_t bytes) { return new (std::nothrow) char[bytes]; }
static void default_release(char* block, size_t) { delete[] block; }

VxStringAllocator vx_word_allocator = {default_allocate, default_release};

void* vx_word_allocate(size_t bytes) {
    void* block = vx_word_allocator.allocate(bytes);
    if (!block) {
        std::fputs("ERROR: out of memory for a big integer\n", stderr);
        std::abort();
    }
    return block;
}

// bytes must be the size the block was allocated with: it bounds the wipe and is passed on to the
// allocator's release.
void vx_word_release(void* block, size_t bytes) {
    if (!block) return;
    explicit_bzero(block, bytes);
    vx_word_allocator.release(static_cast<char*>(block), bytes);
}

}  // namespace vx_internal

using vx_internal::vx_word_allocate;
using vx_internal::vx_word_release;

VxUnit::VxUnit(const VxUnit& other) { *this = other; }

VxUnit::VxUnit(VxUnit&& other) noexcept
    : _words(other._words), _length(other._length), _capacity(other._capacity) {
    other._words = nullptr;
    other._length = 0;
    other._capacity = 0;
}

VxUnit& VxUnit::operator=(const VxUnit& other) {
    if (this == &other) return *this;
    reserve(other._length);
    for (uint32_t i = 0; i < other._length; ++i)
        _words[i] = other._words[i];
    _length = other._length;
    return *this;
}

VxUnit& VxUnit::operator=(VxUnit&& other) noexcept {
    if (this == &other) return *this;
    // Leaves this object empty, so the swaps hand other a null pointer and zero counts.
    _release();
    std::swap(_words, other._words);
    std::swap(_length, other._length);
    std::swap(_capacity, other._capacity);
    return *this;
}

VxUnit::~VxUnit() { _release(); }

void VxUnit::_release() {
    vx_word_release(_words, size_t(_capacity) * sizeof(uint32_t));
    _words = nullptr;
    _length = 0;
    _capacity = 0;
}

int VxUnit::reserve(uint32_t n) {
    if (n <= uint32_t(_capacity)) return _capacity;
    // Keeps the byte count within INT_MAX, so neither the multiplication below nor the int
    // capacity can overflow.
    if (n > uint32_t(INT_MAX) / sizeof(uint32_t)) {
        std::fputs("ERROR: big integer too large\n", stderr);
        std::abort();
    }
    uint32_t* words = static_cast<uint32_t*>(vx_word_allocate(size_t(n) * sizeof(uint32_t)));
    for (uint32_t i = 0; i < _length; ++i)
        words[i] = _words[i];
    for (uint32_t i = _length; i < n; ++i)
        words[i] = 0;
    // _release sets _length to 0, so the count is saved across it.
    const uint32_t length = _length;
    _release();
    _words = words;
    _length = length;
    _capacity = int(n);
    return _capacity;
}

void VxUnit::clear() {
    if (_words) explicit_bzero(_words, size_t(_capacity) * sizeof(uint32_t));
    _length = 0;
}

void VxUnit::set(uint32_t i, uint32_t w) {
    if (i >= uint32_t(_capacity)) {
        if (w == 0) return;
        reserve(i < UINT32_MAX ? i + 1 : i);  // the largest index is refused as too large
    }
    for (uint32_t j = _length; j < i; ++j)
        _words[j] = 0;
    if (i >= _length) _length = i + 1;
    _words[i] = w;
    // Writing 0 to the top word can shorten the number by several words: {5, 0, 7} with word 2 set
    // to 0 ends with length 1.
    _trim();
}

void VxUnit::fast_mul(const VxUnit& a, const VxUnit& b, uint32_t bits) {
    if (this == &a || this == &b) {
        VxUnit product;
        product.fast_mul(a, b, bits);
        *this = std::move(product);
        return;
    }
    const uint32_t want = uint32_t((uint64_t(bits) + 31) / 32);
    // The product never has more words than its two operands together.
    const uint64_t most = uint64_t(a._length) + b._length;
    const uint32_t words = most < want ? uint32_t(most) : want;
    reserve(words);
    for (uint32_t i = 0; i < words; ++i)
        _words[i] = 0;
    const uint32_t la = a._length < words ? a._length : words;
    for (uint32_t j = 0; j < la; ++j) {
        const uint64_t aj = a._words[j];
        uint64_t carry = 0;
        uint64_t end = uint64_t(j) + b._length;
        if (end > words) end = words;
        uint32_t k = j;
        for (; k < end; ++k) {
            // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            const uint64_t t = _words[k] + aj * b._words[k - j] + carry;
            _words[k] = uint32_t(t);
            carry = t >> 32;
        }
        for (; carry != 0 && k < words; ++k) {
            _words[k] += uint32_t(carry);
            // An unsigned sum smaller than what was added has wrapped, which carries 1 onward.
            carry = _words[k] < carry ? 1 : 0;
        }
    }
    // For bits = 40, want is 2 and the top word keeps its low 8 bits. With fewer words than want
    // the product is already below 2 to the power bits and needs no mask.
    if (words == want && bits % 32 != 0) _words[words - 1] &= (uint32_t(1) << (bits % 32)) - 1;
    _length = words;
    _trim();
}
