/*
 * Copies a job report member by member and lists its four nested records for the field table.
 */
#include "job/VxReport.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxReport& VxReport::copy(const VxReport& other) {
    _subjob.copy(other._subjob);
    _jobstats.copy(other._jobstats);
    _outlog.copy(other._outlog);
    _errlog.copy(other._errlog);
    return *this;
}

int VxReport::type() { return vxtype::VxReport; }

VxString VxReport::typeXML() { return VxString(vxxml::VxReport); }

const VxFieldTable& VxReport::fieldTable() const {
    // Built on the first call and never deleted, so the reference stays valid even while other
    // statics are destroyed at exit.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxReport::_subjob>(2, "subjob"),
        vxfield<&VxReport::_jobstats>(1, "job_stats"),
        vxfield<&VxReport::_outlog>(3, "out_log"),
        vxfield<&VxReport::_errlog>(4, "err_log"),
    };
    return table;
}
