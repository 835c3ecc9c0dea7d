#include "core/VxPathMap.h"

#include "core/VxTypeCodes.h"

VxPathMap::VxPathMap() = default;

VxPathMap::VxPathMap(const VxPathMap& other)
    : VxPack(other), _directmap(other._directmap), _directmap_keys(other._directmap_keys) {}

VxPathMap& VxPathMap::operator=(const VxPathMap& other) {
    if (this != &other) {
        VxPack::operator=(other);
        _directmap = other._directmap;
        _directmap_keys = other._directmap_keys;
    }
    return *this;
}

VxPathMap::~VxPathMap() = default;

void VxPathMap::copy(const VxPathMap& other) {
    if (this != &other) {
        _directmap = other._directmap;
        _directmap_keys = other._directmap_keys;
    }
}

int VxPathMap::addToDirectMap(const VxString& from, const VxString& to) {
    const int before = _directmap.length();
    _directmap.set(new VxString(to), from);
    // Only a from-path the table did not hold yet joins the key order, so a key is listed
    // once and a replaced translation keeps its turn.
    if (_directmap.length() > before) _directmap_keys.pushOwned(new VxString(from));
    return 1;
}

int VxPathMap::type() { return vxtype::VxPathMap; }

VxString VxPathMap::typeXML() { return VxString(vxxml::VxPathMap); }

// Binary form: field 1 the table (nested string hash), field 2 the key order (nested
// string list).
void VxPathMap::encode() {
    store(1, _directmap);
    store(2, _directmap_keys);
}

void VxPathMap::decode() {
    switch (_field_id) {
    case 1: restore(1, _directmap); break;
    case 2: restore(2, _directmap_keys); break;
    default: break;
    }
}

// XML form: "direct_map", then "direct_list".
void VxPathMap::encodeXML() {
    storeXML(VxString("direct_map"), _directmap);
    storeXML(VxString("direct_list"), _directmap_keys);
}

void VxPathMap::decodeXML() {
    restoreXML(VxString("direct_map"), _directmap);
    restoreXML(VxString("direct_list"), _directmap_keys);
}
