/*
 * Deep-copies a command's selectors and options and lists its nine members for packing; a new
 * member has to be added to both copy() and the table to survive copying and transport.
 */
#include "job/VxCommand.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxCommand& VxCommand::copy(const VxCommand& other) {
    // Copying a list replaces its elements with clones and deletes the old ones, so a copy onto
    // itself must stop here, before its own source is touched.
    if (this == &other) return *this;
    _filters.copy(other._filters);
    _jobids.copy(other._jobids);
    _workids.copy(other._workids);
    _callbackids.copy(other._callbackids);
    _groups.copy(other._groups);
    _restrictions = other._restrictions;
    _background = other._background;
    _limit = other._limit;
    _action = other._action;
    return *this;
}

int VxCommand::type() { return vxtype::VxCommand; }

VxString VxCommand::typeXML() { return VxString(vxxml::VxCommand); }

const VxFieldTable& VxCommand::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxCommand::_filters>(1, "filter_list"),
        vxfield<&VxCommand::_jobids>(2, "job_id_list"),
        vxfield<&VxCommand::_workids>(3, "work_id_list"),
        vxfield<&VxCommand::_groups>(4, "group_list"),
        vxfield<&VxCommand::_restrictions>(5, "restrictions"),
        vxfield<&VxCommand::_limit>(6, "limit"),
        vxfield<&VxCommand::_background>(7, "background"),
        vxfield<&VxCommand::_action>(8, "action"),
        vxfield<&VxCommand::_callbackids>(9, "callback_id_list"),
    };
    return table;
}
