#ifndef VX_CORE_VXLIST_H
#define VX_CORE_VXLIST_H

#include "core/VxBaseList.h"
#include "core/VxDecodeBudget.h"
#include "core/VxPack.h"
#include "core/VxPackObj.h"
#include "core/VxString.h"

// A list that is also a record: the storage of VxBaseList<T> with both record formats.
// One implementation serves strings (T = VxString) and records (T derived from VxPack);
// the overloads of store/restore/storeXML/restoreXML pick the form per element type.
// Concrete lists add only type() and typeXML().
//
// Binary body:
//   field 1,  type 1: int32 number of elements
//   field 10, type 3: one per element, its text            (string lists)
//   field 10, type 4: one per element, its nested record   (record lists)
// XML: one "item" element per element; the reader files repeats as item, item1, item2...
template <class T>
class VxList : public VxBaseList<T>, public VxPack {
public:
    VxList() {}
    // The elements are deep-copied; the record state starts afresh.
    VxList(const VxList<T>& other) : VxBaseList<T>(), VxPack() { VxBaseList<T>::copy(other); }
    ~VxList() override {}

    VxList<T>& operator=(const VxList<T>& other) {
        VxBaseList<T>::operator=(other);
        VxPack::operator=(other);
        return *this;
    }

    int type() override = 0;
    VxString typeXML() override = 0;

    void encode() override {
        // Only present elements are written, and the count says how many follow.
        int count = 0;
        for (int i = 0; i < this->length(); ++i)
            if (this->get(i) != nullptr) ++count;
        store(1, count);
        for (int i = 0; i < this->length(); ++i) {
            T* element = this->get(i);
            if (element != nullptr) store(10, *element);
        }
    }

    // Called with the first field header already read. The count field pulls in the next
    // count fields itself, one element each. A field that is not an item of the element's
    // kind (another field, another class, a value cut short) ends the list: its element
    // is appended default-constructed and the rest of the list's bytes is passed over, so
    // a forged body cannot make every small field cost a whole default element. Nothing
    // is reserved from the count: every element needs a field header of its own, so a
    // forged count ends where the bytes end. An element past the decode's budget is not
    // made, and the list ends there as at a forged field.
    void decode() override {
        int count = 0;
        restore(1, count);
        for (int read = 0; read < count && _readtag(); ++read) {
            T* element = _make();
            if (element == nullptr) return _skiprest();
            restore(10, *element);
            if (!_consumed) return _skiprest();
        }
    }

    void encodeXML() override {
        const VxString item("item");
        for (int i = 0; i < this->length(); ++i) {
            T* element = this->get(i);
            if (element != nullptr) storeXML(item, *element);
        }
    }

    // Reads item, item1, item2, ... until the first name the node has neither as a text
    // nor as an object. An element of the other kind stays default-constructed.
    void decodeXML() override {
        if (_xml_node == nullptr) return;
        VxString name("item");
        for (int n = 1; _xml_node->has(name.value(), name.length()); ++n) {
            T* element = _make();
            if (element == nullptr) return;
            restoreXML(name, *element);
            if (VxDecodeBudget::passed()) return;
            name = "item";
            name += n;
        }
    }

private:
    // A new default element, already the list's (so that nothing is lost when its decode
    // runs out of memory), counted against the decode's budget; null past the budget or
    // when the list cannot grow.
    T* _make() {
        if (!VxDecodeBudget::charge(static_cast<int64_t>(sizeof(T) + sizeof(T*)))) return nullptr;
        T* element = new T();
        return this->pushOwned(element) ? element : nullptr;
    }
};

#endif
