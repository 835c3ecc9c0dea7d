/*
 * Copies a query and lists its field and filter lists for the record forms.
 */
#include "farm/VxQuery.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxQuery& VxQuery::copy(const VxQuery& other) {
    // Without this test a self-copy would replace each list from itself.
    if (this == &other) return *this;
    _fields.copy(other._fields);
    _filters.copy(other._filters);
    return *this;
}

int VxQuery::type() { return vxtype::VxQuery; }

VxString VxQuery::typeXML() { return VxString(vxxml::VxQuery); }

// The fields travel first, under the higher number.
const VxFieldTable& VxQuery::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxQuery::_fields>(2, "field_list"),
        vxfield<&VxQuery::_filters>(1, "filter_list"),
    };
    return table;
}
