/*
 * Gives a modify command its deep copy, type identity and field table, which appends the job and
 * the field list to the base command's fields.
 */
#include "farm/VxModifyCommand.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxModifyCommand::~VxModifyCommand() = default;

VxModifyCommand& VxModifyCommand::copy(const VxModifyCommand& other) {
    if (this == &other) return *this;
    VxCommand::copy(other);
    _job.copy(other._job);
    _fields.copy(other._fields);
    return *this;
}

int VxModifyCommand::type() { return vxtype::VxModifyCommand; }

VxString VxModifyCommand::typeXML() { return VxString(vxxml::VxModifyCommand); }

const VxFieldTable& VxModifyCommand::fieldTable() const {
    // Built on the first call and never deleted, so references handed out stay valid until the
    // process ends.
    static const VxFieldTable& table =
        *new VxFieldTable(VxCommand::fieldTable(), {
                                                       vxfield<&VxModifyCommand::_job>(10, "job"),
                                                       vxfield<&VxModifyCommand::_fields>(11, "fields"),
                                                   });
    return table;
}
