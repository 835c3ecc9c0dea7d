#ifndef VX_CORE_VXHASHSLOTS_H
#define VX_CORE_VXHASHSLOTS_H

#include <cstdint>
#include <new>
#include <vector>

#include "core/VxHashOverflow.h"
#include "core/VxHashProbe.h"
#include "core/VxString.h"

// The slot table under VxBaseHash and VxSimpleHash: open addressing from VxString keys
// to values of type V over two parallel slot arrays, plus the overflow list.
//
// A key slot is empty (null), removed (the address of the shared _marker) or live
// (a key string the table owns); the value slot beside it holds the value. Two keys are
// the same key only when all their bytes are (VxHashProbe::same), so the same key always
// has the same hash and path and at most one entry holds it. Where an entry lands
// follows from the key hash, the probe path and the growth history (VxHashProbe), and
// keys are listed, and entries written, in slot order; the table therefore has no load
// factor and grows only when an insertion finds no usable slot on its path. Entries
// that cannot be placed even so sit in an overflow list after the slots (see
// VxHashOverflow); every operation covers them.
//
// Owns says whether V is a pointer to an element the table owns (VxBaseHash) or a value
// held as is (VxSimpleHash). An owned element is deleted when its entry is replaced or
// cleared, and a value slot that is not live holds null; plain value slots of slots that
// are not live are never read, so they stay as allocated.
//
// The slot arrays are allocated on the first insertion: most records own hashes that
// stay empty.
template <class V, bool Owns>
class VxHashSlots {
public:
    VxHashSlots(const VxHashSlots&) = delete;
    VxHashSlots& operator=(const VxHashSlots&) = delete;

    int length() const { return _count + _overflow.length(); }

    // The value stored under key: an owned element is lent. V() (null, or 0 for int)
    // when absent.
    V get(const VxString& key) const {
        if (_count > 0) {
            const int i = _find(key);
            if (i >= 0) return _values[i];
        }
        if (!_overflow.empty()) {
            const auto* e = _overflow.find(key);
            if (e != nullptr) return e->value;
        }
        return V();
    }

    // Stores value under key and owns the key (and an owned element). An entry of an
    // equal key is replaced where it is: its value is overwritten (an owned element
    // deleted) and its key string deleted. 0 (nothing taken) for a null key.
    int set(V value, VxString* key) {
        if (key == nullptr || _capacity <= 0) return 0;
        if (!_overflow.empty()) {
            auto* e = _overflow.find(*key);
            if (e != nullptr) {
                _replace(e->value, value);
                if (e->key != key) {
                    VxString* old = e->key;
                    _overflow.rekey(e, key);
                    delete old;
                }
                return 1;
            }
        }
        for (;;) {
            const int r = _set(value, key);
            if (r != 0) return r > 0 ? 1 : 0;
            const int before = _capacity;
            if (VxHashProbe::mayGrow(_capacity, _count)) resize();
            if (_capacity == before) {
                _overflow.append(key, value);
                return 1;
            }
        }
    }

    // As above, under a new copy of key.
    int set(V value, const VxString& key) {
        if (_capacity <= 0) return 0;
        VxString* k = new VxString(key);
        if (set(value, k)) return 1;
        delete k;
        return 0;
    }

    // Calls f(key, value) for every entry: the slots in index order, then the overflow
    // entries in insertion order. This is the order of every listing and of the entries
    // in both record forms.
    template <class F>
    void forEach(F&& f) const {
        if (_keys != nullptr && _count > 0) {
            for (int i = 0; i < _capacity; ++i)
                if (_live(i)) f(_keys[i], _values[i]);
        }
        _overflow.forEach(f);
    }

    // Deletes every key and owned element; the capacity and the slot arrays stay.
    void clear() { _empty(true); }

    // The key hash.
    uint32_t _key(const VxString& key) const { return VxHashProbe::hash(key); }

    // One insertion attempt without growth: 1 stored, 0 no usable slot on the path,
    // -1 the slot arrays could not be allocated.
    int _set(V value, VxString* key) {
        if (key == nullptr || _capacity <= 0) return 0;
        if (_keys == nullptr && !_alloc(_capacity)) return -1;
        const uint32_t h = _key(*key);
        const uint32_t n = static_cast<uint32_t>(_capacity);
        const int probes = VxHashProbe::probes(_capacity);
        int removed = -1;
        int empty = -1;
        for (int k = 0; k < probes; ++k) {
            const int i = static_cast<int>(VxHashProbe::slot(h, n, k));
            VxString* s = _keys[i];
            if (s == nullptr) {
                empty = i;
                break;
            }
            if (s == &_marker) {
                if (removed < 0) removed = i;
            } else if (VxHashProbe::same(*s, *key)) {
                _replace(_values[i], value);
                if (s != key) delete s;
                _keys[i] = key;
                return 1;
            }
        }
        const int at = removed >= 0 ? removed : empty;
        if (at < 0) return 0;
        _keys[at] = key;
        _values[at] = value;
        ++_count;
        return 1;
    }

    // Grows the table about fourfold and files every entry anew (the same objects move).
    // An attempt only places entries: it replaces and deletes nothing, so an attempt in
    // which an entry finds no slot is thrown away with every entry intact, and a larger
    // one is made while VxHashProbe::mayGrow allows; past it the entries that do not fit
    // join the overflow list in slot order. Overflow entries then get a chance at the new
    // slots. The old slot arrays are freed only once an attempt is kept.
    void resize() {
        const int64_t n0 = _capacity;
        if (n0 <= 0 || n0 * 4 + 100 > INT32_MAX) return;
        VxString** oldKeys = _keys;
        V* oldValues = _values;
        const int oldCount = _count;
        std::vector<typename VxHashOverflow<V>::Entry> unplaced;
        int64_t n = n0;
        for (;;) {
            n = VxHashProbe::grown(n);
            const bool last = !VxHashProbe::mayGrow(n, oldCount);
            _keys = nullptr;
            _values = nullptr;
            _count = 0;
            _capacity = static_cast<int>(n);
            if (!_alloc(_capacity)) {
                // Out of memory: keep the table as it was.
                _keys = oldKeys;
                _values = oldValues;
                _count = oldCount;
                _capacity = static_cast<int>(n0);
                return;
            }
            bool placed = true;
            if (oldKeys != nullptr) {
                for (int64_t i = 0; i < n0; ++i) {
                    VxString* k = oldKeys[i];
                    if (k == nullptr || k == &_marker) continue;
                    if (_place(oldValues[i], k)) continue;
                    if (!last) {
                        placed = false;
                        break;
                    }
                    unplaced.push_back({k, oldValues[i]});
                }
            }
            if (placed) break;
            _free();
        }
        delete[] oldKeys;
        delete[] oldValues;
        if (!_overflow.empty()) {
            for (auto& e : _overflow.detach())
                if (!_place(e.value, e.key)) _overflow.append(e.key, e.value);
        }
        for (auto& e : unplaced)
            _overflow.append(e.key, e.value);
    }

protected:
    VxHashSlots() : _keys(nullptr), _values(nullptr), _capacity(17), _count(0) {}
    ~VxHashSlots() {
        clear();
        _free();
    }

    bool _live(int i) const { return _keys[i] != nullptr && _keys[i] != &_marker; }

    int _find(const VxString& key) const {
        const uint32_t h = _key(key);
        const uint32_t n = static_cast<uint32_t>(_capacity);
        const int probes = VxHashProbe::probes(_capacity);
        for (int k = 0; k < probes; ++k) {
            const int i = static_cast<int>(VxHashProbe::slot(h, n, k));
            const VxString* s = _keys[i];
            if (s == nullptr) return -1;
            if (s != &_marker && VxHashProbe::same(*s, key)) return i;
        }
        return -1;
    }

    // Puts an entry in the first empty slot of its path, comparing no keys: the filing step
    // of growth, whose new table has no removed slots and whose entries are all distinct
    // keys, so it lands where an insertion attempt would put it. False when the path has
    // no empty slot.
    bool _place(V value, VxString* key) {
        const uint32_t h = _key(*key);
        const uint32_t n = static_cast<uint32_t>(_capacity);
        const int probes = VxHashProbe::probes(_capacity);
        for (int k = 0; k < probes; ++k) {
            const int i = static_cast<int>(VxHashProbe::slot(h, n, k));
            if (_keys[i] == nullptr) {
                _keys[i] = key;
                _values[i] = value;
                ++_count;
                return true;
            }
        }
        return false;
    }

    bool _alloc(int n) {
        _keys = new (std::nothrow) VxString*[static_cast<size_t>(n)]();
        if constexpr (Owns) {
            _values = new (std::nothrow) V[static_cast<size_t>(n)]();
        } else {
            _values = new (std::nothrow) V[static_cast<size_t>(n)];
        }
        if (_keys != nullptr && _values != nullptr) return true;
        _free();
        return false;
    }

    void _free() {
        delete[] _keys;
        delete[] _values;
        _keys = nullptr;
        _values = nullptr;
        _count = 0;
    }

    // Deletes every key and, when deleteValues is set, every owned element (otherwise
    // they belong to whoever took them); the capacity and the slot arrays stay.
    void _empty(bool deleteValues) {
        if (_keys != nullptr) {
            for (int i = 0; i < _capacity; ++i) {
                if constexpr (Owns) {
                    if (deleteValues) delete _values[i];
                }
                if (_live(i)) delete _keys[i];
                _keys[i] = nullptr;
                if constexpr (Owns) _values[i] = nullptr;
            }
        }
        _count = 0;
        for (auto& e : _overflow.detach()) {
            if constexpr (Owns) {
                if (deleteValues) delete e.value;
            }
            delete e.key;
        }
    }

    // Puts value in an entry's value slot; the owned element there before is deleted
    // unless it is the same one.
    static void _replace(V& slot, V value) {
        if constexpr (Owns) {
            if (slot != value) delete slot;
        }
        slot = value;
    }

    VxString** _keys;
    // Only its address is used: it marks removed slots. One for all tables, so that an
    // empty table costs no string.
    static inline VxString _marker;
    V* _values;
    int _capacity;
    int _count;
    VxHashOverflow<V> _overflow;
};

#endif
