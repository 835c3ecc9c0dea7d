/*
 * Copies an order and lists its three members for the record and XML forms.
 */
#include "farm/VxOrder.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxOrder& VxOrder::copy(const VxOrder& other) {
    if (this == &other) return *this;
    _filters.copy(other._filters);
    _lock = other._lock;
    _action = other._action;
    return *this;
}

int VxOrder::type() { return vxtype::VxOrder; }

VxString VxOrder::typeXML() { return VxString(vxxml::VxOrder); }

const VxFieldTable& VxOrder::fieldTable() const {
    // A function-local static is initialised once, even under concurrent first calls, and this
    // table is never deleted.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxOrder::_filters>(1, "filter_list"),
        vxfield<&VxOrder::_lock>(2, "2"),
        vxfield<&VxOrder::_action>(3, "action"),
    };
    return table;
}
