/*
 * Extends a command with two fields, diff and direction, and gives the direction code as a word.
 */
#include "farm/VxBumpCommand.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxBumpCommand::~VxBumpCommand() = default;

VxString VxBumpCommand::directionstring() const {
    switch (_direction) {
    case 1: return VxString("top");
    case 2: return VxString("bottom");
    // Codes other than 1 and 2 give an empty text, not an error.
    default: return VxString();
    }
}

int VxBumpCommand::type() { return vxtype::VxBumpCommand; }

VxString VxBumpCommand::typeXML() { return VxString(vxxml::VxBumpCommand); }

const VxFieldTable& VxBumpCommand::fieldTable() const {
    // Starts from the command's own fields, so those are encoded along with 10 and 11.
    static const VxFieldTable& table =
        *new VxFieldTable(VxCommand::fieldTable(), {
                                                       vxfield<&VxBumpCommand::_diff>(10, "diff"),
                                                       vxfield<&VxBumpCommand::_direction>(11, "direction"),
                                                   });
    return table;
}
