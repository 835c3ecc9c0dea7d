/*
 * Builds, copies and describes a named selection condition that holds its comparison values in a
 * list of fields.
 */
#include "job/VxFilter.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxFilter::VxFilter(const VxString& name, char sign, const VxString& value)
    : _name(name), _neg(0), _sign(sign) {
    // The list takes ownership of the new field. With the value ">5" the field gets the sign '>',
    // apart from the filter's own sign.
    _fields.pushOwned(new VxField(value));
}

VxFilter& VxFilter::copy(const VxFilter& other) {
    if (this == &other) return *this;
    _name = other._name;
    _neg = other._neg;
    _fields.copy(other._fields);
    _sign = other._sign;
    return *this;
}

int VxFilter::type() { return vxtype::VxFilter; }

VxString VxFilter::typeXML() { return VxString(vxxml::VxFilter); }

const VxFieldTable& VxFilter::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxFilter::_name>(1, "name"),
        vxfield<&VxFilter::_neg>(3, "neg"),
        vxfield<&VxFilter::_fields>(4, "fields"),
        vxfield<&VxFilter::_sign>(5, "sign"),
    };
    return table;
}
