/*
 * Ties a load sample to its record form, giving its type code, XML name and the numbered fields.
 */
#include "core/VxHostStats.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

int VxHostStats::type() { return vxtype::VxHostStats; }

VxString VxHostStats::typeXML() { return VxString(vxxml::VxHostStats); }

const VxFieldTable& VxHostStats::fieldTable() const {
    // Built on the first call and never deleted, so the reference outlives static destruction.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxHostStats::_macaddress>(1, "mac_address"),
        vxfield<&VxHostStats::_user_load>(2, "user_load"),
        vxfield<&VxHostStats::_system_load>(3, "system_load"),
        vxfield<&VxHostStats::_user_memory>(4, "user_memory"),
        vxfield<&VxHostStats::_system_memory>(5, "system_memory"),
        vxfield<&VxHostStats::_user_swap>(6, "user_swap"),
        vxfield<&VxHostStats::_system_swap>(7, "system_swap"),
    };
    return table;
}

// The copy constructor leaves the integers unset until this runs, so a field missed here would be
// indeterminate in the copy.
void VxHostStats::copy(const VxHostStats& other) {
    _macaddress = other._macaddress;
    _user_load = other._user_load;
    _system_load = other._system_load;
    _user_memory = other._user_memory;
    _system_memory = other._system_memory;
    _user_swap = other._user_swap;
    _system_swap = other._system_swap;
}
