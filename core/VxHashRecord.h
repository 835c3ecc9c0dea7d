#ifndef VX_CORE_VXHASHRECORD_H
#define VX_CORE_VXHASHRECORD_H

#include <memory>
#include <type_traits>

#include "core/VxBaseHash.h"
#include "core/VxDecodeBudget.h"
#include "core/VxPack.h"
#include "core/VxPackObj.h"
#include "core/VxSimpleHash.h"
#include "core/VxString.h"

// A hash that is also a record: the record forms shared by VxHash (Owns: owned elements
// in a VxBaseHash<T>) and VxDataHash (values held by value in a VxSimpleHash<T>). An
// element is a string (T = VxString), a record (T derived from VxPack, read back only
// into an element of the same class) or a plain value (the library uses int: type 1 in
// binary, its decimal text in XML).
//
// Binary body, entries in slot order (the table's listing order):
//   field 1,  type 1: int32 number of entries (entries holding null count, but are not written)
//   field 10, type 3: the key
//   field 30:         the element, right after its key
// XML: a "key" and an "element" element per entry; the reader files repeats as key1,
// element1, key2, element2, ...
template <class T, bool Owns>
class VxHashRecord : public std::conditional_t<Owns, VxBaseHash<T>, VxSimpleHash<T>>, public VxPack {
public:
    VxHashRecord() {}

    void encode() override {
        store(1, this->length());
        this->forEach([this](VxString* key, Value element) {
            if (!_present(element)) return;
            store(10, *key);
            store(30, _ref(element));
        });
    }

    // Called with the first field header already read. The count field pulls in the pairs
    // that follow it; a key or element that is missing or of another type stays empty
    // (T(), 0 for int) and the pair is stored all the same. Nothing is reserved from the
    // count: every pair needs a field header of its own, so a forged count ends where the
    // bytes end. A pair past the decode's budget is not made, and the hash ends there as
    // at a forged field.
    void decode() override {
        int count = 0;
        restore(1, count);
        for (int read = 0; read < count && _readtag(); ++read) {
            if (!VxDecodeBudget::charge(EntryBytes)) return _skiprest();
            std::unique_ptr<VxString> key(new VxString());
            restore(10, *key);
            _yank();
            _readtag();  // the element's header; with none left the key's stays current
            Value element = _fresh();
            std::unique_ptr<T> owned(_owned(element));  // freed if the element's decode throws
            restore(30, _ref(element));
            owned.release();
            _file(element, key.release());
            if (VxDecodeBudget::passed()) return _skiprest();
            _yank();
        }
    }

    void encodeXML() override {
        const VxString keyName("key");
        const VxString elementName("element");
        this->forEach([&](VxString* key, Value element) {
            if (!_present(element)) return;
            storeXML(keyName, *key);
            storeXML(elementName, _ref(element));
        });
    }

    // Reads key/element, key1/element1, ... until the first key name the node lacks.
    void decodeXML() override {
        if (_xml_node == nullptr) return;
        VxString keyName("key");
        VxString elementName("element");
        for (int n = 1; _xml_node->has(keyName.value(), keyName.length()); ++n) {
            if (!VxDecodeBudget::charge(EntryBytes)) return;
            std::unique_ptr<VxString> key(new VxString());
            restoreXML(keyName, *key);
            Value element = _fresh();
            std::unique_ptr<T> owned(_owned(element));
            restoreXML(elementName, _ref(element));
            owned.release();
            _file(element, key.release());
            if (VxDecodeBudget::passed()) return;
            keyName = "key";
            keyName += n;
            elementName = "element";
            elementName += n;
        }
    }

private:
    // What the table holds per entry: an owned element pointer or the value itself.
    typedef std::conditional_t<Owns, T*, T> Value;

    static Value _fresh() {
        if constexpr (Owns) {
            return new T();
        } else {
            return T();
        }
    }
    // What one decoded pair makes: its key, its element and its slot.
    static constexpr int64_t EntryBytes =
        static_cast<int64_t>(sizeof(VxString) + sizeof(T) + 2 * sizeof(void*));
    // The element as an owned pointer, or null when the table holds values.
    static T* _owned(Value element) {
        if constexpr (Owns) {
            return element;
        } else {
            return nullptr;
        }
    }
    static bool _present(Value element) {
        if constexpr (Owns) {
            return element != nullptr;
        } else {
            return true;
        }
    }
    static T& _ref(Value& element) {
        if constexpr (Owns) {
            return *element;
        } else {
            return element;
        }
    }
    // Stores a decoded pair; what the table does not take is deleted.
    void _file(Value element, VxString* key) {
        if (this->set(element, key)) return;
        if constexpr (Owns) delete element;
        delete key;
    }
};

#endif
