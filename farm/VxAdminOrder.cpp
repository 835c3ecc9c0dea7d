/*
 * Supplies what the codec needs to carry an administration order: its type code, its XML name and
 * a field table that puts nine members after those of the plain order. It also replaces the worker
 * list.
 */
#include "farm/VxAdminOrder.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxAdminOrder::~VxAdminOrder() = default;

VxStringList& VxAdminOrder::workers(const VxStringList& workers) {
    // Returns the order's own list, not the argument, so changes made through the result reach the
    // order.
    _workers = workers;
    return _workers;
}

int VxAdminOrder::type() { return vxtype::VxAdminOrder; }

VxString VxAdminOrder::typeXML() { return VxString(vxxml::VxAdminOrder); }

// Value and user name reuse the numbers of the order's lock and action; the decoder tells
// each pair apart by value type.
const VxFieldTable& VxAdminOrder::fieldTable() const {
    // The base table is named with its class because a plain fieldTable() call would come back
    // here. A new member travels only once it has an entry, and may share a number only with a
    // field of another value type.
    static const VxFieldTable& table =
        *new VxFieldTable(VxOrder::fieldTable(), {
                                                     vxfield<&VxAdminOrder::_value>(2, "value"),
                                                     vxfield<&VxAdminOrder::_username>(3, "user_name"),
                                                     vxfield<&VxAdminOrder::_userdomain>(4, "user_domain"),
                                                     vxfield<&VxAdminOrder::_userlist>(5, "user_list"),
                                                     vxfield<&VxAdminOrder::_method>(6, "method"),
                                                     vxfield<&VxAdminOrder::_group>(7, "group"),
                                                     vxfield<&VxAdminOrder::_config>(8, "config"),
                                                     vxfield<&VxAdminOrder::_password>(9, "password"),
                                                     vxfield<&VxAdminOrder::_workers>(10, "workers"),
                                                 });
    return table;
}
