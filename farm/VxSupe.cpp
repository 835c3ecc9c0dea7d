/*
 * Copies a supervisor's description and maps its members to numbered, named record fields.
 */
#include "farm/VxSupe.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

// The copy constructor and operator= both come here, so a member left out would keep its default
// in a new object and its old value in an assigned one.
VxSupe& VxSupe::copy(const VxSupe& other) {
    if (this == &other) return *this;
    _name = other._name;
    _domain = other._domain;
    _region = other._region;
    _address = other._address;
    _state = other._state;
    _flags = other._flags;
    _id = other._id;
    _total = other._total;
    _lastsync = other._lastsync;
    return *this;
}

int VxSupe::type() { return vxtype::VxSupe; }

VxString VxSupe::typeXML() { return VxString(vxxml::VxSupe); }

const VxFieldTable& VxSupe::fieldTable() const {
    // The numbers do not follow the declaration order: domain and region are declared second and
    // third but carry 8 and 9.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxSupe::_name>(1, "name"),     vxfield<&VxSupe::_address>(2, "address"),
        vxfield<&VxSupe::_state>(3, "state"),   vxfield<&VxSupe::_flags>(4, "flags"),
        vxfield<&VxSupe::_id>(5, "id"),         vxfield<&VxSupe::_lastsync>(6, "lastsync"),
        vxfield<&VxSupe::_total>(7, "total"),   vxfield<&VxSupe::_domain>(8, "domain"),
        vxfield<&VxSupe::_region>(9, "region"),
    };
    return table;
}
