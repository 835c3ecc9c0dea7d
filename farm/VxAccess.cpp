#include "farm/VxAccess.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxAccess& VxAccess::copy(const VxAccess& other) {
    if (this == &other) return *this;
    _name = other._name;
    _access = other._access;
    _groups = other._groups;
    _sudojobfilter = other._sudojobfilter;
    _sudouserfilter = other._sudouserfilter;
    _groupaccess.VxBaseList<VxGroupAccess>::copy(other._groupaccess);
    _lastupdate = other._lastupdate;
    _valid = other._valid;
    return *this;
}

int VxAccess::type() { return vxtype::VxAccess; }

VxString VxAccess::typeXML() { return VxString(vxxml::VxAccess); }

// Field 8 carries two members: the sudo job filter as a string near the front and the
// valid flag as an integer at the end; the decoder tells them apart by value type.
const VxFieldTable& VxAccess::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxAccess::_groups>(5, "groups"),
        vxfield<&VxAccess::_sudojobfilter>(8, "sudo_job_filter"),
        vxfield<&VxAccess::_sudouserfilter>(6, "sudo_user_filter"),
        vxfield<&VxAccess::_name>(1, "name"),
        vxfield<&VxAccess::_access>(2, "access"),
        vxfield<&VxAccess::_groupaccess>(7, "group_access"),
        vxfield<&VxAccess::_lastupdate>(9, "lastupdate"),
        vxfield<&VxAccess::_valid>(8, "valid"),
    };
    return table;
}
