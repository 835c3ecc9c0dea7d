/*
 * Copies, moves and describes the parts of a command's answer. A new member needs a line in
 * copy(), in steal() and in the field table, or it is lost on that path.
 */
#include "farm/VxResult.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxResult::~VxResult() = default;

void VxResult::copy(const VxResult& other) {
    if (this == &other) return;
    _faults.copy(other._faults);
    _jobids.copy(other._jobids);
    _workids.copy(other._workids);
    _callbackids.copy(other._callbackids);
    _error.copy(other._error);
    _hostnames.copy(other._hostnames);
}

void VxResult::steal(VxResult& other) {
    // Stealing empties the source lists, so a result stealing from itself would lose its contents.
    if (this == &other) return;
    _faults.steal(other._faults);
    _jobids.steal(other._jobids);
    _workids.steal(other._workids);
    _callbackids.steal(other._callbackids);
    _hostnames.steal(other._hostnames);
    _error.copy(other._error);
}

int VxResult::type() { return vxtype::VxResult; }

VxString VxResult::typeXML() { return VxString(vxxml::VxResult); }

// The host names are declared first but travel fifth, under an element name of their
// own ("hostname_list", not the list's "host_name_list").
const VxFieldTable& VxResult::fieldTable() const {
    // Built on the first call and kept for the life of the process, so it stays usable during
    // static destruction. Entries stand in writing order, not number order: faults (3) go before
    // job ids (1), and sorting them would change the record's bytes.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxResult::_faults>(3, "fault_list"),
        vxfield<&VxResult::_jobids>(1, "job_id_list"),
        vxfield<&VxResult::_workids>(2, "work_id_list"),
        vxfield<&VxResult::_error>(4, "error"),
        vxfield<&VxResult::_hostnames>(5, "hostname_list"),
        vxfield<&VxResult::_callbackids>(6, "callback_id_list"),
    };
    return table;
}
