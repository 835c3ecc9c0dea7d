/*
 * Supplies the type code, the XML name and the two-entry field table behind a subscription's
 * record; the table is built on first use and never destroyed.
 */
#include "job/VxSubscription.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxSubscription::~VxSubscription() {}

int VxSubscription::type() { return vxtype::VxSubscription; }

VxString VxSubscription::typeXML() { return VxString(vxxml::VxSubscription); }

const VxFieldTable& VxSubscription::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxSubscription::_address>(2, "address"),
        vxfield<&VxSubscription::_port>(1, "port"),
    };
    return table;
}
