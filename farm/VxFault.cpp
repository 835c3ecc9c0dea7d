#include "farm/VxFault.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxFault::~VxFault() = default;

void VxFault::copy(const VxFault& other) {
    if (this == &other) return;
    _error.copy(other._error);
    _jobids.copy(other._jobids);
    _workids.copy(other._workids);
    _hostnames.copy(other._hostnames);
}

int VxFault::type() { return vxtype::VxFault; }

VxString VxFault::typeXML() { return VxString(vxxml::VxFault); }

// The error travels first, though it is the last member. Work ids and host names share
// field 3; the decoder gives each to the member whose class code it carries.
const VxFieldTable& VxFault::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxFault::_error>(1, "error"),
        vxfield<&VxFault::_jobids>(2, "job_id_list"),
        vxfield<&VxFault::_workids>(3, "work_id_list"),
        vxfield<&VxFault::_hostnames>(3, "hostname_list"),
    };
    return table;
}
