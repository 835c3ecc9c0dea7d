/*
 * Holds, copies and describes one agenda item. Copy construction and assignment both go through
 * copy(), and fieldTable() lists the members that go into a record. A member added to the class
 * needs its line in copy() and in the table, or its value is lost on that path.
 */
#include "job/VxWork.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"

VxWork::VxWork()
    : _subid(-1),
      _pid(-1),
      _id(-1),
      _retry(0),
      _retrydelay(0),
      _seq(0),
      _count(0),
      _percent(0),
      _timecumulative(0) {}

VxWork::VxWork(const VxWork& other) : VxWork() { copy(other); }

VxWork& VxWork::copy(const VxWork& other) {
    _name = other._name;
    _status = other._status;
    _subid = other._subid;
    _host = other._host;
    _data = other._data;
    _result = other._result;
    _dependency = other._dependency;
    _address = other._address;
    _macaddress = other._macaddress;
    _pid = other._pid;
    _id = other._id;
    _retry = other._retry;
    _retrydelay = other._retrydelay;
    _seq = other._seq;
    _count = other._count;
    _percent = other._percent;
    _lastupdate = other._lastupdate;
    _timestart = other._timestart;
    _timecomplete = other._timecomplete;
    _timecumulative = other._timecumulative;
    return *this;
}

VxString VxWork::workid() const {
    // The int constructor writes the id as decimal text, so job 12 and name "frame7" give
    // "12:frame7".
    VxString key(_pid);
    key += ':';
    key += _name;
    return key;
}

// Uses the job id, not the item's own, so all items of one job get the same value for one n; job
// 12 with n 5 gives 2.
int VxWork::sid(int n) const { return vx_job_sid(_pid, n); }

int VxWork::type() { return vxtype::VxWork; }

VxString VxWork::typeXML() { return VxString(vxxml::VxWork); }

// The retry delay (field 19, element "retrydelay") follows the retry number in both forms.
const VxFieldTable& VxWork::fieldTable() const {
    // An entry's place, not its number, sets where it is written: 19 stands between 10 and 11.
    // Sorting the entries by number would change the record.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxWork::_name>(1, "name"),
        vxfield<&VxWork::_subid>(2, "sub_id"),
        vxfield<&VxWork::_host>(3, "host"),
        vxfield<&VxWork::_status>(4, "status"),
        vxfield<&VxWork::_address>(5, "address"),
        vxfield<&VxWork::_pid>(6, "pid"),
        vxfield<&VxWork::_data>(7, "data"),
        vxfield<&VxWork::_id>(8, "id"),
        vxfield<&VxWork::_result>(9, "result"),
        vxfield<&VxWork::_retry>(10, "retry"),
        vxfield<&VxWork::_retrydelay>(19, "retrydelay"),
        vxfield<&VxWork::_count>(11, "count"),
        vxfield<&VxWork::_dependency>(12, "dependency"),
        vxfield<&VxWork::_percent>(13, "percent"),
        vxfield<&VxWork::_lastupdate>(14, "last_update"),
        vxfield<&VxWork::_seq>(15, "seq"),
        vxfield<&VxWork::_timestart>(16, "time_start"),
        vxfield<&VxWork::_timecomplete>(17, "time_complete"),
        vxfield<&VxWork::_macaddress>(18, "mac_address"),
        vxfield<&VxWork::_timecumulative>(20, "time_cumulative"),
    };
    return table;
}
