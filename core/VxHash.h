#ifndef VX_CORE_VXHASH_H
#define VX_CORE_VXHASH_H

#include "core/VxBaseHash.h"
#include "core/VxPack.h"
#include "core/VxPackObj.h"
#include "core/VxString.h"

// A hash of owned elements that is also a record. One implementation serves string
// elements (T = VxString) and record elements (T derived from VxPack, read back only into
// an element of the same class); concrete hashes add only type() and typeXML().
//
// Binary body, entries in slot order (the table's listing order):
//   field 1,  type 1: int32 number of entries (entries holding null count, but are not written)
//   field 10, type 3: the key
//   field 30, type 3 or 4: the element, right after its key
// XML: a "key" and an "element" element per entry; the reader files repeats as key1,
// element1, key2, element2, ...
template <class T>
class VxHash : public VxBaseHash<T>, public VxPack {
public:
    VxHash() {}
    // The entries are deep-copied; the record state starts afresh.
    VxHash(const VxHash<T>& other) : VxBaseHash<T>(), VxPack() { VxBaseHash<T>::copy(other); }
    ~VxHash() override {}

    VxHash<T>& operator=(const VxHash<T>& other) {
        VxBaseHash<T>::operator=(other);
        VxPack::operator=(other);
        return *this;
    }

    int type() override = 0;
    VxString typeXML() override = 0;

    void encode() override {
        store(1, this->length());
        this->forEach([this](VxString* key, T* element) {
            if (element == nullptr) return;
            store(10, *key);
            store(30, *element);
        });
    }

    // Called with the first field header already read. The count field pulls in the pairs
    // that follow it; a key or element that is missing or of another type stays empty and
    // the pair is stored all the same. Nothing is reserved from the count: every pair
    // needs a field header of its own, so a forged count ends where the bytes end.
    void decode() override {
        int count = 0;
        restore(1, count);
        for (int read = 0; read < count && _readtag(); ++read) {
            VxString* key = new VxString();
            restore(10, *key);
            _yank();
            _readtag();  // the element's header; with none left the key's stays current
            T* element = new T();
            restore(30, *element);
            if (!this->set(element, key)) {
                delete element;
                delete key;
            }
            _yank();
        }
    }

    void encodeXML() override {
        const VxString keyName("key");
        const VxString elementName("element");
        this->forEach([&](VxString* key, T* element) {
            if (element == nullptr) return;
            storeXML(keyName, *key);
            storeXML(elementName, *element);
        });
    }

    // Reads key/element, key1/element1, ... until the first key name the node lacks.
    void decodeXML() override {
        if (_xml_node == nullptr) return;
        VxString keyName("key");
        VxString elementName("element");
        for (int n = 1;
             _xml_node->elements().get(keyName) != nullptr || _xml_node->variables().get(keyName) != nullptr;
             ++n) {
            VxString* key = new VxString();
            restoreXML(keyName, *key);
            T* element = new T();
            restoreXML(elementName, *element);
            if (!this->set(element, key)) {
                delete element;
                delete key;
            }
            keyName = "key";
            keyName += n;
            elementName = "element";
            elementName += n;
        }
    }
};

#endif
