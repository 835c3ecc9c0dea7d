/*
 * Copies a variable selection, names its type and lists the members that its record and XML forms
 * carry.
 */
#include "farm/VxOperation.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxOperation& VxOperation::copy(const VxOperation& other) {
    // A self-copy ends here, before any list would be replaced from itself.
    if (this == &other) return *this;
    _filters.copy(other._filters);
    _jobids.copy(other._jobids);
    _variableids.copy(other._variableids);
    _restrictions = other._restrictions;
    _limit = other._limit;
    return *this;
}

int VxOperation::type() { return vxtype::VxOperation; }

VxString VxOperation::typeXML() { return VxString(vxxml::VxOperation); }

// The job ids travel before the variable ids, under the higher number.
const VxFieldTable& VxOperation::fieldTable() const {
    // Entries stand in writing order, so moving one alters the record that is sent, even with its
    // number kept.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxOperation::_filters>(1, "filter_list"),
        vxfield<&VxOperation::_jobids>(3, "job_id_list"),
        vxfield<&VxOperation::_variableids>(2, "variable_id_list"),
        vxfield<&VxOperation::_restrictions>(5, "restrictions"),
        vxfield<&VxOperation::_limit>(6, "limit"),
    };
    return table;
}
