#ifndef VX_CORE_VXSIMPLEHASH_H
#define VX_CORE_VXSIMPLEHASH_H

#include <cstdint>
#include <new>
#include <vector>

#include "core/VxHashOverflow.h"
#include "core/VxHashProbe.h"
#include "core/VxString.h"

// Table from VxString keys to values held by value (the library uses it for int). The
// same slots, key hash, probe path, growth and overflow list as VxBaseHash; it owns its
// key strings only, and has no removal, listing or copying.
template <class T>
class VxSimpleHash {
public:
    VxSimpleHash() : _keys(nullptr), _values(nullptr), _capacity(17), _count(0) {}
    VxSimpleHash(const VxSimpleHash<T>&) = delete;
    VxSimpleHash<T>& operator=(const VxSimpleHash<T>&) = delete;
    virtual ~VxSimpleHash() {
        clear();
        _free();
    }

    int length() const { return _count + _overflow.length(); }

    // The value stored under key; T() (0 for int) when absent.
    T get(const VxString& key) const {
        if (_count > 0) {
            const int i = _find(key);
            if (i >= 0) return _values[i];
        }
        if (!_overflow.empty()) {
            const auto* e = _overflow.find(key);
            if (e != nullptr) return e->value;
        }
        return T();
    }

    // Stores value under key and owns the key. An equal key's value is overwritten and its
    // key string replaced (the old one deleted). 0 (nothing taken) for a null key.
    int set(T value, VxString* key) {
        if (key == nullptr || _capacity <= 0) return 0;
        if (!_overflow.empty()) {
            auto* e = _overflow.find(*key);
            if (e != nullptr) {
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

    int set(T value, const VxString& key) {
        if (_capacity <= 0) return 0;
        VxString* k = new VxString(key);
        if (set(value, k)) return 1;
        delete k;
        return 0;
    }

    // Deletes every key; the capacity and the slot arrays stay.
    void clear() {
        if (_keys != nullptr) {
            for (int i = 0; i < _capacity; ++i) {
                if (_live(i)) delete _keys[i];
                _keys[i] = nullptr;
            }
        }
        _count = 0;
        for (auto& e : _overflow.detach()) delete e.key;
    }

    // Calls f(key, value) for every entry: the slots in index order, then the overflow
    // entries in insertion order (the order of the entries in both record forms).
    template <class F>
    void forEach(F&& f) const {
        if (_keys != nullptr && _count > 0) {
            for (int i = 0; i < _capacity; ++i)
                if (_live(i)) f(_keys[i], _values[i]);
        }
        _overflow.forEach(f);
    }

    uint32_t _key(const VxString& key) const { return VxHashProbe::hash(key); }

    // One insertion attempt without growth: 1 stored, 0 no usable slot on the path,
    // -1 the slot arrays could not be allocated.
    int _set(T value, VxString* key) {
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

    // Growth, as VxBaseHash::resize.
    void resize() {
        const int64_t n0 = _capacity;
        if (n0 <= 0 || n0 * 4 + 100 > INT32_MAX) return;
        VxString** oldKeys = _keys;
        T* oldValues = _values;
        const int oldCount = _count;
        std::vector<typename VxHashOverflow<T>::Entry> unplaced;
        int64_t n = n0;
        for (;;) {
            n = VxHashProbe::grown(n);
            const bool last = !VxHashProbe::mayGrow(n, oldCount);
            _keys = nullptr;
            _values = nullptr;
            _count = 0;
            _capacity = static_cast<int>(n);
            if (!_alloc(_capacity)) {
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

    // Value slots of slots that are not live are never read, so they stay as allocated.
    bool _alloc(int n) {
        _keys = new (std::nothrow) VxString*[static_cast<size_t>(n)]();
        _values = new (std::nothrow) T[static_cast<size_t>(n)];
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

    VxString** _keys;
    VxString _marker;  // the removed-slot mark of the shared layout; this table never removes
    T* _values;
    int _capacity;
    int _count;
    VxHashOverflow<T> _overflow;
};

#endif
