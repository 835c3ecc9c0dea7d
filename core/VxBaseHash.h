#ifndef VX_CORE_VXBASEHASH_H
#define VX_CORE_VXBASEHASH_H

#include <cstdint>
#include <new>
#include <vector>

#include "core/VxBaseList.h"
#include "core/VxHashOverflow.h"
#include "core/VxHashProbe.h"
#include "core/VxString.h"

// Table from VxString keys to owned elements of type T: open addressing over two
// parallel slot arrays, the storage under every hash class of the library.
//
// A key slot is empty (null), removed (the address of this hash's own _marker) or live
// (a key string the hash owns); the value slot beside it holds the element (possibly
// null). Where an entry lands follows from the key hash, the probe path and the growth
// history (VxHashProbe), and keys are listed, and entries written, in slot order; the
// table therefore has no load factor and grows only when an insertion finds no usable
// slot on its path. Entries that cannot be placed even so sit in an overflow list after
// the slots (see VxHashOverflow); every operation covers them.
//
// The slot arrays are allocated on the first insertion: most records own hashes that
// stay empty.
//
// T needs a virtual destructor, a default constructor and a member copy(const T&).
template <class T>
class VxBaseHash {
public:
    VxBaseHash() : _keys(nullptr), _values(nullptr), _capacity(17), _count(0) {}
    VxBaseHash(const VxBaseHash<T>& other) : VxBaseHash() { copy(other); }
    virtual ~VxBaseHash() {
        clear();
        _free();
    }

    VxBaseHash<T>& operator=(const VxBaseHash<T>& other) {
        copy(other);
        return *this;
    }

    int length() const { return _count + _overflow.length(); }

    // The element stored under key, lent; null when absent (or stored as null).
    T* get(const VxString& key) const {
        if (_count > 0) {
            const int i = _find(key);
            if (i >= 0) return _values[i];
        }
        if (!_overflow.empty()) {
            const auto* e = _overflow.find(key);
            if (e != nullptr) return e->value;
        }
        return nullptr;
    }

    // Stores value under key and owns both. An entry of an equal key is replaced where it
    // is: its element and key string are deleted. 0 (nothing taken) for a null key.
    int set(T* value, VxString* key) {
        if (key == nullptr || _capacity <= 0) return 0;
        if (!_overflow.empty()) {
            auto* e = _overflow.find(*key);
            if (e != nullptr) {
                if (e->value != value) delete e->value;
                e->value = value;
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
    int set(T* value, const VxString& key) {
        if (_capacity <= 0) return 0;
        VxString* k = new VxString(key);
        if (set(value, k)) return 1;
        delete k;
        return 0;
    }

    // Takes the entry out: the key string is deleted and the element handed to the
    // caller. Null when absent.
    T* remove(const VxString& key) {
        if (_count > 0) {
            const int i = _find(key);
            if (i >= 0) {
                T* value = _values[i];
                delete _keys[i];
                _keys[i] = &_marker;
                _values[i] = nullptr;
                --_count;
                return value;
            }
        }
        if (!_overflow.empty()) {
            typename VxHashOverflow<T*>::Entry e;
            if (_overflow.take(key, e)) {
                delete e.key;
                return e.value;
            }
        }
        return nullptr;
    }

    // Clears list, then lends it the hash's own key strings in order. The caller empties
    // the list with release(), never clear().
    void keys(VxBaseList<VxString>& list) const {
        list.clear();
        forEach([&list](VxString* k, T*) { list.push(k); });
    }

    // Clears list, then gives it a copy of every key in order.
    void copykeys(VxBaseList<VxString>& list) const {
        list.clear();
        forEach([&list](VxString* k, T*) { list.push(new VxString(*k)); });
    }

    // Clears list, then lends it the hash's own elements in order (null ones included).
    void values(VxBaseList<T>& list) const {
        list.clear();
        forEach([&list](VxString*, T* v) { list.push(v); });
    }

    // Calls f(key, element) for every entry: the slots in index order, then the overflow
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

    // Deletes every key and element; the capacity and the slot arrays stay.
    void clear() { _empty(true); }

    // Deletes every key but forgets the elements, which belong to whoever took them.
    void release() { _empty(false); }

    // Makes this hash a deep copy of other, slot for slot: same capacity, same layout,
    // same listing order. Copying a hash onto itself leaves it unchanged.
    void copy(const VxBaseHash<T>& other) {
        if (&other == this) return;
        clear();
        _free();
        _capacity = other._capacity;
        if (other._keys != nullptr) {
            _alloc(_capacity);
            for (int i = 0; i < _capacity; ++i) {
                const VxString* k = other._keys[i];
                if (other._values[i] != nullptr) _values[i] = _copyValue(other._values[i]);
                if (k == &other._marker) {
                    _keys[i] = &_marker;
                } else if (k != nullptr) {
                    _keys[i] = _copyKey(k);
                }
            }
            _count = other._count;
        }
        other._overflow.forEach([this](const VxString* k, T* v) {
            _overflow.append(_copyKey(k), v != nullptr ? _copyValue(v) : nullptr);
        });
    }

    // The key hash.
    uint32_t _key(const VxString& key) const { return VxHashProbe::hash(key); }

    // One insertion attempt without growth: 1 stored, 0 no usable slot on the path,
    // -1 the slot arrays could not be allocated.
    int _set(T* value, VxString* key) {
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
            } else if (*s == *key) {
                if (_values[i] != value) delete _values[i];
                if (s != key) delete s;
                _values[i] = value;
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

    // Grows the table about fourfold and re-inserts every entry (the same objects move).
    // An attempt in which an entry finds no slot is thrown away and a larger one made,
    // within the bound of VxHashProbe::mayGrow; past it the entries that do not fit join
    // the overflow list in slot order. Overflow entries then get a chance at the new slots.
    void resize() {
        const int64_t n0 = _capacity;
        if (n0 <= 0 || n0 * 4 + 100 > INT32_MAX) return;
        VxString** oldKeys = _keys;
        T** oldValues = _values;
        const int oldCount = _count;
        std::vector<typename VxHashOverflow<T*>::Entry> unplaced;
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
                    if (_set(oldValues[i], k) > 0) continue;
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
                if (_set(e.value, e.key) <= 0) _overflow.append(e.key, e.value);
        }
        for (auto& e : unplaced) _overflow.append(e.key, e.value);
    }

protected:
    bool _live(int i) const { return _keys[i] != nullptr && _keys[i] != &_marker; }

    int _find(const VxString& key) const {
        const uint32_t h = _key(key);
        const uint32_t n = static_cast<uint32_t>(_capacity);
        const int probes = VxHashProbe::probes(_capacity);
        for (int k = 0; k < probes; ++k) {
            const int i = static_cast<int>(VxHashProbe::slot(h, n, k));
            const VxString* s = _keys[i];
            if (s == nullptr) return -1;
            // The length test is the first step of VxString equality, done inline.
            if (s != &_marker && s->length() == key.length() && *s == key) return i;
        }
        return -1;
    }

    bool _alloc(int n) {
        _keys = new (std::nothrow) VxString*[static_cast<size_t>(n)]();
        _values = new (std::nothrow) T*[static_cast<size_t>(n)]();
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

    void _empty(bool deleteValues) {
        if (_keys != nullptr) {
            for (int i = 0; i < _capacity; ++i) {
                if (deleteValues) delete _values[i];
                if (_live(i)) delete _keys[i];
                _keys[i] = nullptr;
                _values[i] = nullptr;
            }
        }
        _count = 0;
        for (auto& e : _overflow.detach()) {
            if (deleteValues) delete e.value;
            delete e.key;
        }
    }

    static VxString* _copyKey(const VxString* k) {
        VxString* c = new VxString();
        c->copy(*k);
        return c;
    }
    static T* _copyValue(const T* v) {
        T* c = new T();
        c->copy(*v);
        return c;
    }

    VxString** _keys;
    VxString _marker;  // only its address is used: it marks removed slots
    T** _values;
    int _capacity;
    int _count;
    VxHashOverflow<T*> _overflow;
};

#endif
