#ifndef VX_CORE_VXDATAHASH_H
#define VX_CORE_VXDATAHASH_H

#include "core/VxPack.h"
#include "core/VxPackObj.h"
#include "core/VxSimpleHash.h"
#include "core/VxString.h"

// A hash of values held by value (the library uses int) that is also a record: the
// layout of VxHash with the element as a plain value (field 30, type 1 for int; its
// decimal text in XML). It cannot be copied.
template <class T>
class VxDataHash : public VxSimpleHash<T>, public VxPack {
public:
    VxDataHash() {}
    ~VxDataHash() override {}

    int type() override = 0;
    VxString typeXML() override = 0;

    void encode() override {
        store(1, this->length());
        this->forEach([this](VxString* key, T value) {
            store(10, *key);
            store(30, value);
        });
    }

    // As VxHash::decode; a missing or mistyped element field stores T() (0).
    void decode() override {
        int count = 0;
        restore(1, count);
        for (int read = 0; read < count && _readtag(); ++read) {
            VxString* key = new VxString();
            restore(10, *key);
            _yank();
            _readtag();
            T value = T();
            restore(30, value);
            if (!this->set(value, key)) delete key;
            _yank();
        }
    }

    void encodeXML() override {
        const VxString keyName("key");
        const VxString elementName("element");
        this->forEach([&](VxString* key, T value) {
            storeXML(keyName, *key);
            storeXML(elementName, value);
        });
    }

    void decodeXML() override {
        if (_xml_node == nullptr) return;
        VxString keyName("key");
        VxString elementName("element");
        for (int n = 1;
             _xml_node->elements().get(keyName) != nullptr || _xml_node->variables().get(keyName) != nullptr;
             ++n) {
            VxString* key = new VxString();
            restoreXML(keyName, *key);
            T value = T();
            restoreXML(elementName, value);
            if (!this->set(value, key)) delete key;
            keyName = "key";
            keyName += n;
            elementName = "element";
            elementName += n;
        }
    }
};

#endif
