#include "core/VxStringIndex.h"

#include <cstring>
#include <new>

#include "core/VxLimits.h"

namespace {

// Up to this many elements a walk costs no more than hashing, and no table is made: most
// lists looked up this way (a job's own variables) are short, and many are kept at once.
constexpr int kWalkUpTo = 16;
constexpr int kFewestSlots = 64;

// What _walk returns when the walk grew too long and the index may take a fresh key.
constexpr int kTooLong = -2;

}  // namespace

VxStringIndex::VxStringIndex()
    : _mask(0), _used(0), _indexed(0), _edits(0), _key{0, 0}, _keyed(false), _rekeyAt(0) {}

VxStringIndex::VxStringIndex(const VxStringIndex&) : VxStringIndex() {}

VxStringIndex& VxStringIndex::operator=(const VxStringIndex& other) {
    if (&other != this) clear();
    return *this;
}

VxStringIndex::~VxStringIndex() {}

void VxStringIndex::clear() {
    _slots.reset();
    _mask = 0;
    _used = 0;
    _indexed = 0;
}

int VxStringIndex::find(const VxStringList& list, const VxString& s) {
    if (list.length() <= kWalkUpTo || !_follow(list)) return list.find(s);
    for (;;) {
        uint32_t end;
        const int position = _walk(list, s, _hash(s), end);
        if (position != kTooLong) return position;
        _rekey(list);
    }
}

// Consistent with VxString's equality: the same length and the same bytes up to the
// first NUL, whatever follows it. A string holding a NUL hashes its length ahead of the
// bytes before the NUL: as eight bytes of which some are NUL, they set it apart from
// every string without one, which hashes its bytes alone.
uint32_t VxStringIndex::_hash(const VxString& s) const {
    const size_t n = static_cast<size_t>(s.length() > 0 ? s.length() : 0);
    const size_t text = strnlen(s.value(), n);
    const uint64_t h =
        text == n ? VxKeyedHash::hash(_key, s.value(), n) : VxKeyedHash::hash(_key, n, s.value(), text);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Walks the path of hash h: the position of the element equal to s, or -1 with end set
// to the empty slot where the walk stopped. kTooLong, before the end, when the walk has
// taken vxlimit::IndexWalk steps and the index may take a fresh key.
int VxStringIndex::_walk(const VxStringList& list, const VxString& s, uint32_t h, uint32_t& end) const {
    const bool mayRekey = _used >= _rekeyAt;
    int steps = 0;
    for (uint32_t i = h & _mask;; i = (i + 1) & _mask) {
        const Slot& slot = _slots[i];
        if (slot.position < 0) {
            end = i;
            return -1;
        }
        if (slot.hash == h) {
            const VxString* e = list.get(slot.position);
            if (e != nullptr && *e == s) return slot.position;
        }
        if (++steps >= vxlimit::IndexWalk && mayRekey) return kTooLong;
    }
}

// Brings the table in step with the list: rebuilt after any change but appends, then
// the appended elements taken in. False, with the table let go, when it cannot grow.
bool VxStringIndex::_follow(const VxStringList& list) {
    if (!_slots || list.edits() != _edits || list.length() < _indexed) {
        clear();
        if (!_reserve(list.length())) return false;
        _edits = list.edits();
        if (!_keyed) {
            _key = VxKeyedHash::processKey();
            _keyed = true;
        }
    }
    for (; _indexed < list.length(); ++_indexed) {
        if (!_add(list, _indexed)) {
            clear();
            return false;
        }
    }
    return true;
}

// Makes room for entries positions at most half filling the table, moving what it holds.
bool VxStringIndex::_reserve(int entries) {
    uint64_t slots = _slots ? static_cast<uint64_t>(_mask) + 1 : 0;
    if (slots >= 2 * static_cast<uint64_t>(entries) && slots > 0) return true;
    uint64_t grown = kFewestSlots;
    while (grown < 2 * static_cast<uint64_t>(entries))
        grown *= 2;
    std::unique_ptr<Slot[]> table(new (std::nothrow) Slot[grown]);
    if (!table) return false;
    const uint32_t mask = static_cast<uint32_t>(grown - 1);
    for (uint64_t i = 0; i < grown; ++i)
        table[i].position = -1;
    for (uint64_t i = 0; i < slots; ++i) {
        const Slot& old = _slots[i];
        if (old.position < 0) continue;
        uint32_t at = old.hash & mask;
        while (table[at].position >= 0)
            at = (at + 1) & mask;
        table[at] = old;
    }
    _slots = std::move(table);
    _mask = mask;
    return true;
}

// Takes in the element at position unless an earlier equal one is there already.
bool VxStringIndex::_add(const VxStringList& list, int position) {
    const VxString* s = list.get(position);
    if (s == nullptr) return true;
    if (!_reserve(_used + 1)) return false;
    for (;;) {
        const uint32_t h = _hash(*s);
        uint32_t end;
        const int found = _walk(list, *s, h, end);
        if (found == kTooLong) {
            _rekey(list);
            continue;
        }
        if (found < 0) {
            _slots[end] = Slot{position, h};
            ++_used;
        }
        return true;
    }
}

// Takes a fresh key and files the positions taken in so far anew, in the table as it is:
// it is already large enough, so nothing is allocated. The next fresh key waits until the
// table holds twice as many positions, which also keeps the refiling below from asking for
// one.
void VxStringIndex::_rekey(const VxStringList& list) {
    _rekeyAt = 2 * static_cast<int64_t>(_used > kFewestSlots ? _used : kFewestSlots);
    _key = VxKeyedHash::freshKey();
    const uint64_t slots = static_cast<uint64_t>(_mask) + 1;
    for (uint64_t i = 0; i < slots; ++i)
        _slots[i].position = -1;
    _used = 0;
    for (int p = 0; p < _indexed; ++p)
        _add(list, p);
}
