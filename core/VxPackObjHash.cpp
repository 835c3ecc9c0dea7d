/*
 * Files members and finds them again by linear probing over slots that hold indexes into the
 * member array. Filing appends the bytes, settles on a free key and then adds the member; a lookup
 * hashes the same node, kind and key and probes until a match or an empty slot. Members refer to
 * bytes by offset, so the buffer may move as it grows.
 */
#include "core/VxPackObjHash.h"

#include <cstring>
#include <new>

#include "core/VxKeyedHash.h"

namespace {

constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kMul2 = 0xbf58476d1ce4e5b9ull;

// A process-wide secret from the random source of the keyed tables.
uint64_t seed() {
    // Drawn on the first call and then fixed, so hashes stored in members stay comparable with
    // later ones.
    static const uint64_t s = VxKeyedHash::freshKey().k0;
    return s;
}

uint64_t mix(uint64_t h) {
    h ^= h >> 31;
    h *= kMul2;
    h ^= h >> 29;
    return h;
}

// Decimal digits of n > 0 appended to out.
void appendDecimal(std::string& out, int32_t n) {
    // Filled from the end; an int32_t has at most 10 digits, so 12 are enough.
    char digits[12];
    int i = sizeof digits;
    for (uint32_t v = static_cast<uint32_t>(n); v != 0; v /= 10)
        digits[--i] = static_cast<char>('0' + v % 10);
    out.append(digits + i, sizeof digits - static_cast<size_t>(i));
}

}  // namespace

uint32_t VxPackObjHash::_hash(int node, bool object, const char* key, size_t length) const {
    // Node and kind share one number: node 3 gives 6 for a text and 7 for an object. The length is
    // mixed in because the last bytes are padded with zeros below, which would make "a" and "a\0"
    // alike.
    uint64_t h = seed() ^
                 ((static_cast<uint64_t>(static_cast<uint32_t>(node)) << 1 | (object ? 1 : 0)) * kMul) ^
                 (length * kMul2);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        // Copied because a key may start at any alignment.
        std::memcpy(&w, key + i, 8);
        h = mix(h ^ w) * kMul;
    }
    if (i < length) {
        uint64_t w = 0;
        std::memcpy(&w, key + i, length - i);
        h = mix(h ^ w) * kMul;
    }
    return static_cast<uint32_t>(mix(h) >> 32);
}

int VxPackObjHash::_index(uint32_t hash, int node, bool object, const char* key, size_t length) const {
    if (_slots.empty()) return -1;
    const uint32_t mask = static_cast<uint32_t>(_slots.size()) - 1;
    // Ends because at least half the slots are empty. As nothing is removed, an empty slot proves
    // the key absent.
    for (uint32_t s = hash & mask;; s = (s + 1) & mask) {
        const int32_t i = _slots[s];
        if (i < 0) return -1;
        const Member& m = _members[static_cast<size_t>(i)];
        if (m.hash == hash && m.node == node && m.object == object && m.keyLength == length &&
            std::memcmp(_bytes.data() + m.keyAt, key, length) == 0)
            return i;
    }
}

const VxPackObjHash::Member* VxPackObjHash::find(int node, bool object, const char* key,
                                                 size_t length) const {
    const int i = _index(_hash(node, object, key, length), node, object, key, length);
    // The pointer lasts only until another member is filed, which may move the array.
    return i < 0 ? nullptr : &_members[static_cast<size_t>(i)];
}

uint32_t VxPackObjHash::_append(const char* p, size_t n) {
    const size_t at = _bytes.size();
    // Written as a subtraction so that the test itself cannot overflow.
    if (n > UINT32_MAX - at) throw std::bad_alloc();
    _bytes.append(p, n);
    return static_cast<uint32_t>(at);
}

void VxPackObjHash::reserve(size_t inputBytes) {
    // 6400 bytes give 200 members, and slots double from 64 to 512, the first power of two not
    // below 400.
    const size_t members = inputBytes / 32;
    size_t slots = 64;
    while (slots < 2 * members && slots < (size_t{1} << 31))
        slots <<= 1;
    try {
        _bytes.reserve(inputBytes);
        _members.reserve(members);
        if (slots > _slots.size()) _grow(slots);
    } catch (const std::bad_alloc&) {
        // Only a head start: the table grows as members come.
    }
}

void VxPackObjHash::_grow(size_t size) {
    if (size > (size_t{1} << 31)) throw std::bad_alloc();
    // Slots are refilled from the stored hashes; keys are unique, so none are compared.
    _slots.assign(size, -1);
    const uint32_t mask = static_cast<uint32_t>(size) - 1;
    for (size_t i = 0; i < _members.size(); ++i) {
        uint32_t s = _members[i].hash & mask;
        while (_slots[s] >= 0)
            s = (s + 1) & mask;
        _slots[s] = static_cast<int32_t>(i);
    }
}

void VxPackObjHash::_add(uint32_t hash, int node, bool object, const char* key, size_t length,
                         uint32_t valueAt, uint32_t valueLength) {
    // Grows before the mask is taken: with 64 slots, the 33rd member makes 66 > 64 and doubles
    // them to 128.
    if (2 * (_members.size() + 1) > _slots.size()) _grow(_slots.empty() ? 64 : 2 * _slots.size());
    const uint32_t keyAt = _append(key, length);
    _members.push_back(
        Member{hash, node, keyAt, static_cast<uint32_t>(length), valueAt, valueLength, 1, object});
    const uint32_t mask = static_cast<uint32_t>(_slots.size()) - 1;
    uint32_t s = hash & mask;
    while (_slots[s] >= 0)
        s = (s + 1) & mask;
    _slots[s] = static_cast<int32_t>(_members.size() - 1);
}

void VxPackObjHash::_file(int node, bool object, const char* base, size_t baseLength, uint32_t valueAt,
                          uint32_t valueLength) {
    const uint32_t hash = _hash(node, object, base, baseLength);
    const int taken = _index(hash, node, object, base, baseLength);
    if (taken < 0) return _add(hash, node, object, base, baseLength, valueAt, valueLength);
    // Three elements named a become a, a1 and a2. If an element's own name had already taken a1,
    // the second a would become a2.
    int32_t n = _members[static_cast<size_t>(taken)].nextSuffix;
    uint32_t candidate;
    for (;; ++n) {
        if (n == INT32_MAX) throw std::bad_alloc();  // more members than the table can hold
        _key.assign(base, baseLength);
        appendDecimal(_key, n);
        candidate = _hash(node, object, _key.data(), _key.size());
        if (_index(candidate, node, object, _key.data(), _key.size()) < 0) break;
    }
    _add(candidate, node, object, _key.data(), _key.size(), valueAt, valueLength);
    // Indexed afresh because _add may have moved the members.
    _members[static_cast<size_t>(taken)].nextSuffix = n + 1;
}

void VxPackObjHash::fileText(int node, const char* base, size_t baseLength, const char* text, size_t length) {
    const uint32_t at = _append(text, length);
    _file(node, false, base, baseLength, at, static_cast<uint32_t>(length));
}

void VxPackObjHash::fileObject(int node, const char* base, size_t baseLength, int child) {
    // The child's number travels in valueAt, and no bytes but the key are stored.
    _file(node, true, base, baseLength, static_cast<uint32_t>(child), 0);
}
