#ifndef VX_CORE_VXBASEHASH_H
#define VX_CORE_VXBASEHASH_H

#include "core/VxBaseList.h"
#include "core/VxHashOverflow.h"
#include "core/VxHashSlots.h"
#include "core/VxString.h"

// Table from VxString keys to owned elements of type T, the storage under every hash
// class of the library: the slot table of VxHashSlots (slot layout, key hash, probe path,
// growth, overflow list) holding owned element pointers, possibly null. On top of it come
// removal, the listings and deep copying.
//
// T needs a virtual destructor, a default constructor and a member copy(const T&).
template <class T>
class VxBaseHash : public VxHashSlots<T*, true> {
public:
    VxBaseHash() {}
    VxBaseHash(const VxBaseHash<T>& other) : VxBaseHash() { copy(other); }
    virtual ~VxBaseHash() {}

    VxBaseHash<T>& operator=(const VxBaseHash<T>& other) {
        copy(other);
        return *this;
    }

    // Takes the entry out: the key string is deleted and the element handed to the
    // caller. Null when absent.
    T* remove(const VxString& key) {
        if (this->_count > 0) {
            const int i = this->_find(key);
            if (i >= 0) {
                T* value = this->_values[i];
                delete this->_keys[i];
                this->_keys[i] = &this->_marker;
                this->_values[i] = nullptr;
                --this->_count;
                return value;
            }
        }
        if (!this->_overflow.empty()) {
            typename VxHashOverflow<T*>::Entry e;
            if (this->_overflow.take(key, e)) {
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
        this->forEach([&list](VxString* k, T*) { list.push(k); });
    }

    // Clears list, then gives it a copy of every key in order.
    void copykeys(VxBaseList<VxString>& list) const {
        list.clear();
        this->forEach([&list](VxString* k, T*) { list.pushOwned(new VxString(*k)); });
    }

    // Clears list, then lends it the hash's own elements in order (null ones included).
    void values(VxBaseList<T>& list) const {
        list.clear();
        this->forEach([&list](VxString*, T* v) { list.push(v); });
    }

    // Deletes every key but forgets the elements, which belong to whoever took them.
    void release() { this->_empty(false); }

    // Makes this hash a deep copy of other, slot for slot: same capacity, same layout,
    // same listing order. Copying a hash onto itself leaves it unchanged.
    void copy(const VxBaseHash<T>& other) {
        if (&other == this) return;
        this->clear();
        this->_free();
        this->_capacity = other._capacity;
        if (other._keys != nullptr) {
            // Out of memory: the copy stays empty rather than writing through null slots.
            if (!this->_alloc(this->_capacity)) return;
            for (int i = 0; i < this->_capacity; ++i) {
                const VxString* k = other._keys[i];
                if (other._values[i] != nullptr) this->_values[i] = _copyValue(other._values[i]);
                if (k == &this->_marker) {
                    this->_keys[i] = &this->_marker;
                } else if (k != nullptr) {
                    this->_keys[i] = _copyKey(k);
                }
            }
            this->_count = other._count;
        }
        other._overflow.forEach([this](const VxString* k, T* v) {
            this->_overflow.append(_copyKey(k), v != nullptr ? _copyValue(v) : nullptr);
        });
    }

protected:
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
};

#endif
