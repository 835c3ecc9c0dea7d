#include "crypto/VxLongValue.h"

#include <utility>

void VxLongValue::init(uint32_t w) {
    _length = 0;
    set(0, w);
}

uint32_t VxLongValue::bits() const {
    if (_length == 0) return 0;
    return 32 * (_length - 1) + uint32_t(32 - __builtin_clz(_words[_length - 1]));
}

int VxLongValue::cf(const VxLongValue& v) const {
    if (_length != v._length) return _length < v._length ? -1 : 1;
    for (uint32_t i = _length; i-- > 0;)
        if (_words[i] != v._words[i]) return _words[i] < v._words[i] ? -1 : 1;
    return 0;
}

void VxLongValue::shl() {
    if (_length == 0) return;
    reserve(_length + 1);
    _words[_length] = 0;
    for (uint32_t i = _length + 1; i-- > 1;)
        _words[i] = (_words[i] << 1) | (_words[i - 1] >> 31);
    _words[0] <<= 1;
    ++_length;
    _trim();
}

void VxLongValue::shr() {
    for (uint32_t i = 0; i < _length; ++i)
        _words[i] = (_words[i] >> 1) | (get(i + 1) << 31);
    _trim();
}

void VxLongValue::shr(uint32_t n) {
    const uint32_t skip = n / 32, bit = n % 32;
    if (skip >= _length) {
        _length = 0;
        return;
    }
    const uint32_t length = _length - skip;
    for (uint32_t i = 0; i < length; ++i) {
        uint32_t w = get(skip + i) >> bit;
        if (bit != 0) w |= get(skip + i + 1) << (32 - bit);
        _words[i] = w;
    }
    _length = length;
    _trim();
}

void VxLongValue::add(const VxLongValue& v) {
    const uint32_t length = _length > v._length ? _length : v._length;
    const uint32_t vlength = v._length;  // v may be this object
    reserve(length + 1);
    uint64_t carry = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint64_t sum = uint64_t(get(i)) + (i < vlength ? v._words[i] : 0) + carry;
        _words[i] = uint32_t(sum);
        carry = sum >> 32;
    }
    _words[length] = uint32_t(carry);
    _length = length + 1;
    _trim();
}

void VxLongValue::subtract(const VxLongValue& v) {
    uint32_t borrow = 0;
    for (uint32_t i = 0; i < _length; ++i) {
        const uint64_t d = uint64_t(borrow) + v.get(i);
        if (d >> 32) continue;  // all ones and a borrow: the word stays, so does the borrow
        borrow = _words[i] < d ? 1 : 0;
        _words[i] -= uint32_t(d);
    }
    _trim();
}

void VxLongValue::mul(const VxLongValue& a, const VxLongValue& b) { fast_mul(a, b, a.bits() + b.bits()); }

void VxLongValue::muladd(uint32_t m, uint32_t a) {
    reserve(_length + 1);
    uint64_t carry = a;
    for (uint32_t i = 0; i < _length; ++i) {
        const uint64_t t = uint64_t(_words[i]) * m + carry;
        _words[i] = uint32_t(t);
        carry = t >> 32;
    }
    _words[_length] = uint32_t(carry);
    ++_length;
    _trim();
}

void VxLongValue::divide(const VxLongValue& a, const VxLongValue& b, VxLongValue& r) {
    VxLongValue q, rest(a);
    if (!b.is_zero()) {
        VxLongValue s(b), m;
        m.init(1);
        while (rest.cf(s) > 0) {
            s.shl();
            m.shl();
        }
        while (rest.cf(b) >= 0) {
            while (rest.cf(s) < 0) {
                s.shr();
                m.shr();
            }
            rest.subtract(s);
            q.add(m);
        }
    }
    *this = std::move(q);
    r = std::move(rest);
}
