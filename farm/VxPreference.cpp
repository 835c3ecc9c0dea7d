/*
 * Copies a preference, answers its type code and lists its seven members for the record forms.
 */
#include "farm/VxPreference.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

// The copy constructor initialises no member itself: _mandate gets its first value here, so a
// plain member added to the class needs a line here too.
VxPreference& VxPreference::copy(const VxPreference& other) {
    if (this == &other) return *this;
    _type = other._type;
    _entity_path = other._entity_path;
    _entity_value = other._entity_value;
    _tier = other._tier;
    _preset = other._preset;
    _user = other._user;
    _mandate = other._mandate;
    return *this;
}

int VxPreference::type() { return vxtype::VxPreference; }

VxString VxPreference::typeXML() { return VxString(vxxml::VxPreference); }

const VxFieldTable& VxPreference::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxPreference::_type>(1, "type"),
        vxfield<&VxPreference::_entity_path>(2, "entity_path"),
        vxfield<&VxPreference::_entity_value>(3, "entity_value"),
        vxfield<&VxPreference::_tier>(4, "tier"),
        vxfield<&VxPreference::_preset>(5, "preset"),
        vxfield<&VxPreference::_user>(6, "user"),
        vxfield<&VxPreference::_mandate>(7, "mandate"),
    };
    return table;
}
