/*
 * Keeps path translations in a hash for lookup and a separate list for their order. Adding a pair
 * updates both, copying carries both across, and the field table names both as the map's record
 * fields.
 */
#include "core/VxPathMap.h"

#include "core/VxFieldTable.h"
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

// Replaces the table and the key order only; unlike assignment, it leaves the VxPack part alone.
void VxPathMap::copy(const VxPathMap& other) {
    if (this != &other) {
        _directmap = other._directmap;
        _directmap_keys = other._directmap_keys;
    }
}

int VxPathMap::addToDirectMap(const VxString& from, const VxString& to) {
    // The length before the store tells a new key from a replaced one: 2 growing to 3 is new, 2
    // staying 2 is not.
    const int before = _directmap.length();
    _directmap.set(new VxString(to), from);
    // Only a from-path the table did not hold yet joins the key order, so a key is listed
    // once and a replaced translation keeps its turn.
    if (_directmap.length() > before) _directmap_keys.pushOwned(new VxString(from));
    return 1;
}

int VxPathMap::type() { return vxtype::VxPathMap; }

VxString VxPathMap::typeXML() { return VxString(vxxml::VxPathMap); }

const VxFieldTable& VxPathMap::fieldTable() const {
    // Built on the first call and never deleted, so the reference stays valid even during program
    // exit.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxPathMap::_directmap>(1, "direct_map"),
        vxfield<&VxPathMap::_directmap_keys>(2, "direct_list"),
    };
    return table;
}
