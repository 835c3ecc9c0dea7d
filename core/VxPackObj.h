#ifndef VX_CORE_VXPACKOBJ_H
#define VX_CORE_VXPACKOBJ_H

#include <cstring>

#include "core/VxBase.h"
#include "core/VxPackObjHash.h"

class VxPackObjList;

// One node of a parsed XML record: the document's top level (the root) or one "object"
// element. Nested records found inside it are its objects, text values its texts, both
// by element name; a name that repeats is filed as name, name1, name2, ... in document
// order. An element enclosing an object is filed as both: the object, and the white
// space around it as a text. The members live in the document (VxPackObjList), which
// owns its nodes; a node made on its own belongs to no document and holds nothing.
class VxPackObj : public VxBase {
public:
    VxPackObj() = default;
    VxPackObj(VxPackObjList* document, int number) : _document(document), _number(number) {}
    VxPackObj(const VxPackObj&) = delete;
    // Assigning a node changes nothing.
    VxPackObj& operator=(const VxPackObj& other) {
        copy(other);
        return *this;
    }

    int type() override;
    void copy(const VxPackObj&) {}

    // The object filed under key, null when none.
    VxPackObj* object(const char* key, int length) const;
    // The text filed under key (not NUL-terminated; its length in length), null when
    // none. It lasts as long as the document.
    const char* text(const char* key, int keyLength, int& length) const;
    // Whether anything (a text or an object) is filed under key.
    bool has(const char* key, int length) const;

    // Every member of the node in the order filed: f(key, keyLength, object, text,
    // textLength), object null for a text. It walks the whole document: for inspection,
    // not for decoding.
    template <class F>
    void forEach(F f) const;

private:
    const VxPackObjHash::Member* _find(bool object, const char* key, int length) const;

    VxPackObjList* _document = nullptr;
    int _number = 0;  // the node's number in its document
};

#endif
