/*
 * Splits a selection text into an optional leading comparison sign and the value after it.
 */
#include "job/VxField.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

bool VxField::issign(char c) { return c == '~' || c == '=' || c == '>' || c == '<' || c == '%' || c == '*'; }

void VxField::value(const VxString& text) {
    // The length test guards the read of byte 0. One sign is taken: "=>x" gives '=' and ">x", and
    // "=" alone gives an empty value.
    if (text.length() > 0 && issign(text.get(0))) {
        _sign = text.get(0);
        _value.copy(text.value() + 1, text.length() - 1);
    } else {
        _value = text;
    }
}

int VxField::type() { return vxtype::VxField; }

VxString VxField::typeXML() { return VxString(vxxml::VxField); }

const VxFieldTable& VxField::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxField::_value>(1, "name"),
        vxfield<&VxField::_sign>(2, "sign"),
    };
    return table;
}
