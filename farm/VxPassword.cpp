/*
 * Copies a password record and lists its six members for the record forms.
 */
#include "farm/VxPassword.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxPassword& VxPassword::copy(const VxPassword& other) {
    if (this == &other) return *this;
    _user = other._user;
    _domain = other._domain;
    // Goes through the setter, which takes bytes and length only, so this text's secure mark, set
    // in both constructors, does not depend on the other string.
    password(other._password);
    _verified = other._verified;
    _valid = other._valid;
    _lastupdate = other._lastupdate;
    return *this;
}

int VxPassword::type() { return vxtype::VxPassword; }

VxString VxPassword::typeXML() { return VxString(vxxml::VxPassword); }

const VxFieldTable& VxPassword::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxPassword::_user>(1, "user"),         vxfield<&VxPassword::_domain>(2, "domain"),
        vxfield<&VxPassword::_password>(3, "password"), vxfield<&VxPassword::_verified>(4, "verified"),
        vxfield<&VxPassword::_valid>(5, "valid"),       vxfield<&VxPassword::_lastupdate>(6, "lastupdate"),
    };
    return table;
}
