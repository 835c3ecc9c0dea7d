#ifndef VX_CORE_VXHASHOVERFLOW_H
#define VX_CORE_VXHASHOVERFLOW_H

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/VxHashProbe.h"
#include "core/VxKeyedHash.h"
#include "core/VxString.h"

// Entries a hash table could not place in its slots, in insertion order, indexed by key.
//
// Only keys that collide far beyond chance end up here (see VxHashProbe::mayGrow), for
// instance many keys of one 32-bit hash sent by a peer; the index keeps each of them at
// constant cost, so such input cannot make the table quadratic. Those keys are chosen by
// the sender, so the index hashes them with a secret key (VxKeyedHash), taken when the
// first entry comes. The list holds the pointers only: the owning hash creates and
// deletes keys and values.
template <class V>
class VxHashOverflow {
public:
    struct Entry {
        VxString* key;  // null for a hole left by take()
        V value;
    };

    VxHashOverflow() : _index(0, KeyHash{&_key}) {}
    VxHashOverflow(const VxHashOverflow&) = delete;
    VxHashOverflow& operator=(const VxHashOverflow&) = delete;

    bool empty() const { return _live == 0; }
    int length() const { return static_cast<int>(_live); }

    Entry* find(const VxString& key) {
        auto it = _index.find(&key);
        return it == _index.end() ? nullptr : &_entries[it->second];
    }
    const Entry* find(const VxString& key) const {
        auto it = _index.find(&key);
        return it == _index.end() ? nullptr : &_entries[it->second];
    }

    // Appends an entry; no equal key may be present.
    void append(VxString* key, V value) {
        if (!_keyed) {
            _key = VxKeyedHash::processKey();
            _keyed = true;
        }
        _entries.push_back(Entry{key, value});
        _index.emplace(key, _entries.size() - 1);
        ++_live;
    }

    // Puts a new key object in place of the entry's equal one (which the caller deletes).
    void rekey(Entry* e, VxString* key) {
        const size_t at = static_cast<size_t>(e - _entries.data());
        _index.erase(e->key);
        e->key = key;
        _index.emplace(key, at);
    }

    // Takes the entry of key out into out; false when absent.
    bool take(const VxString& key, Entry& out) {
        auto it = _index.find(&key);
        if (it == _index.end()) return false;
        Entry& e = _entries[it->second];
        out = e;
        _index.erase(it);
        e.key = nullptr;
        --_live;
        if (_live == 0) {
            _entries.clear();
        } else if (_entries.size() > 32 && _entries.size() > 2 * _live) {
            _compact();
        }
        return true;
    }

    // Calls f(key, value) for every entry in insertion order.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : _entries)
            if (e.key != nullptr) f(e.key, e.value);
    }

    // Hands every entry out, in order, and leaves the list empty.
    std::vector<Entry> detach() {
        std::vector<Entry> out;
        out.reserve(_live);
        for (const Entry& e : _entries)
            if (e.key != nullptr) out.push_back(e);
        _entries.clear();
        _entries.shrink_to_fit();
        _index.clear();
        _live = 0;
        return out;
    }

private:
    // Keys are the same as the slots compare them (VxHashProbe::same): every byte counts.
    struct KeyHash {
        const VxKeyedHash::Key* key;
        size_t operator()(const VxString* k) const {
            const int n = k->length();
            return static_cast<size_t>(
                VxKeyedHash::hash(*key, k->value(), n > 0 ? static_cast<size_t>(n) : 0));
        }
    };
    struct KeyEq {
        bool operator()(const VxString* a, const VxString* b) const { return VxHashProbe::same(*a, *b); }
    };

    void _compact() {
        size_t w = 0;
        for (size_t r = 0; r < _entries.size(); ++r) {
            if (_entries[r].key == nullptr) continue;
            _entries[w] = _entries[r];
            _index[_entries[w].key] = w;
            ++w;
        }
        _entries.resize(w);
    }

    // Declared before the index, whose hash reads it; it stays all zero, and unused, while
    // the list is empty.
    VxKeyedHash::Key _key{0, 0};
    bool _keyed = false;
    std::vector<Entry> _entries;
    std::unordered_map<const VxString*, size_t, KeyHash, KeyEq> _index;
    size_t _live = 0;
};

#endif
