/*
 * Supplies the type code, XML name and field table of the domain record.
 */
#include "net/VxDomain.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxDomain::~VxDomain() {}

int VxDomain::type() { return vxtype::VxDomain; }

VxString VxDomain::typeXML() { return VxString(vxxml::VxDomain); }

const VxFieldTable& VxDomain::fieldTable() const {
    // Built once and never freed, so it remains valid during static destruction.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxDomain::_name>(1, "name"),
        vxfield<&VxDomain::_id>(2, "id"),
        vxfield<&VxDomain::_region>(3, "region"),
    };
    return table;
}
