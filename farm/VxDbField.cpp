/*
 * Copies one database column value and ties its name, type code and text to field numbers 1 to 3
 * and to their element names, so a change to the table changes the wire form.
 */
#include "farm/VxDbField.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxDbField& VxDbField::copy(const VxDbField& other) {
    if (this == &other) return *this;
    _name = other._name;
    _datatype = other._datatype;
    _data = other._data;
    return *this;
}

int VxDbField::type() { return vxtype::VxDbField; }

VxString VxDbField::typeXML() { return VxString(vxxml::VxDbField); }

const VxFieldTable& VxDbField::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxDbField::_name>(1, "name"),
        vxfield<&VxDbField::_datatype>(2, "datatype"),
        vxfield<&VxDbField::_data>(3, "data"),
    };
    return table;
}
