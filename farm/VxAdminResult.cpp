/*
 * Extends the result's field table with the user list, so that both travel in one record under
 * this class's own type code.
 */
#include "farm/VxAdminResult.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxAdminResult::~VxAdminResult() = default;

int VxAdminResult::type() { return vxtype::VxAdminResult; }

VxString VxAdminResult::typeXML() { return VxString(vxxml::VxAdminResult); }

const VxFieldTable& VxAdminResult::fieldTable() const {
    static const VxFieldTable& table =
        *new VxFieldTable(VxResult::fieldTable(), {vxfield<&VxAdminResult::_userlist>(5, "user_list")});
    return table;
}
