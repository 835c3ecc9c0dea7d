/*
 * Answers lookups on one node by passing its number, the wanted kind and the key to the table
 * shared by the whole document.
 */
#include "core/VxPackObj.h"

#include "core/VxPackObjList.h"
#include "core/VxTypeCodes.h"

int VxPackObj::type() { return vxtype::VxPackObj; }

const VxPackObjHash::Member* VxPackObj::_find(bool object, const char* key, int length) const {
    // A node with no document, or a negative length, finds nothing.
    if (_document == nullptr || length < 0) return nullptr;
    if (key == nullptr) key = "";
    return _document->members().find(_number, object, key, static_cast<size_t>(length));
}

VxPackObj* VxPackObj::object(const char* key, int length) const {
    const VxPackObjHash::Member* m = _find(true, key, length);
    // For an object, valueAt is a node number, not an offset.
    return m != nullptr ? _document->node(static_cast<int>(m->valueAt)) : nullptr;
}

const char* VxPackObj::text(const char* key, int keyLength, int& length) const {
    const VxPackObjHash::Member* m = _find(false, key, keyLength);
    if (m == nullptr) return nullptr;
    // On a miss, length keeps the caller's value.
    length = static_cast<int>(m->valueLength);
    return _document->members().bytes(m->valueAt);
}

bool VxPackObj::has(const char* key, int length) const {
    return _find(true, key, length) != nullptr || _find(false, key, length) != nullptr;
}
