#include "core/VxStringIndex.h"

#include <cstring>
#include <functional>
#include <new>
#include <string_view>

namespace {

// Up to this many elements a walk costs no more than hashing, and no table is made: most
// lists looked up this way (a job's own variables) are short, and many are kept at once.
constexpr int kWalkUpTo = 16;
constexpr int kFewestSlots = 64;

// Consistent with VxString's equality: the same length and the same bytes up to the
// first NUL, whatever follows it.
uint32_t hashOf(const VxString& s) {
    const size_t n = static_cast<size_t>(s.length() > 0 ? s.length() : 0);
    const size_t text = strnlen(s.value(), n);
    const size_t h = std::hash<std::string_view>()(std::string_view(s.value(), text));
    return static_cast<uint32_t>(h ^ (h >> 32) ^ (n * 0x9e3779b9u));
}

}  // namespace

VxStringIndex::VxStringIndex() : _mask(0), _used(0), _indexed(0), _edits(0) {}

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
    const uint32_t h = hashOf(s);
    for (uint32_t i = h & _mask;; i = (i + 1) & _mask) {
        const Slot& slot = _slots[i];
        if (slot.position < 0) return -1;
        if (slot.hash != h) continue;
        const VxString* e = list.get(slot.position);
        if (e != nullptr && *e == s) return slot.position;
    }
}

// Brings the table in step with the list: rebuilt after any change but appends, then
// the appended elements taken in. False, with the table let go, when it cannot grow.
bool VxStringIndex::_follow(const VxStringList& list) {
    if (!_slots || list.edits() != _edits || list.length() < _indexed) {
        clear();
        if (!_reserve(list.length())) return false;
        _edits = list.edits();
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
    const uint32_t h = hashOf(*s);
    uint32_t i = h & _mask;
    for (; _slots[i].position >= 0; i = (i + 1) & _mask) {
        if (_slots[i].hash != h) continue;
        const VxString* e = list.get(_slots[i].position);
        if (e != nullptr && *e == *s) return true;
    }
    _slots[i] = Slot{position, h};
    ++_used;
    return true;
}
