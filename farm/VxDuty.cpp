/*
 * Copies a dispatch and describes what of it travels: the subjob, job and host. The preempt flag
 * is copied but has no table entry, so a decoded duty keeps the flag it had before.
 */
#include "farm/VxDuty.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxDuty& VxDuty::copy(const VxDuty& other) {
    if (this == &other) return *this;
    _subjob = other._subjob;
    _job = other._job;
    _host = other._host;
    _preempt = other._preempt;
    return *this;
}

int VxDuty::type() { return vxtype::VxDuty; }

VxString VxDuty::typeXML() { return VxString(vxxml::VxDuty); }

// The instance travels first, though the job is the duty's first member.
const VxFieldTable& VxDuty::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxDuty::_subjob>(2, "subjob"),
        vxfield<&VxDuty::_job>(1, "job"),
        vxfield<&VxDuty::_host>(3, "host"),
    };
    return table;
}
