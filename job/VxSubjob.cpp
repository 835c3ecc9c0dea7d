/*
 * Holds the record of one job instance and derives two values from it on demand: sid() from the
 * owning job's id and slots() from the allocations text. Neither is stored, so a changed
 * allocations text shows in the next slots() call.
 */
#include "job/VxSubjob.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"
#include "job/VxReservationHash.h"

// Only the plain integers need values here; the other members use their own default constructors,
// and the status starts as None.
VxSubjob::VxSubjob() : _id(0), _pid(-1), _retry(0), _count(0), _seq(0), _timecumulative(0) {}

// The default constructor runs first, so copy() assigns to members that are already initialised.
VxSubjob::VxSubjob(const VxSubjob& other) : VxSubjob() { copy(other); }

// Members are listed by hand, so a new one has to be added here or copies will lose it.
VxSubjob& VxSubjob::copy(const VxSubjob& other) {
    _id = other._id;
    _pid = other._pid;
    _address = other._address;
    _macaddress = other._macaddress;
    _lastupdate = other._lastupdate;
    _host = other._host;
    _status = other._status;
    _data = other._data;
    _result = other._result;
    _retry = other._retry;
    _count = other._count;
    _seq = other._seq;
    _timestart = other._timestart;
    _timecomplete = other._timecomplete;
    _timecumulative = other._timecumulative;
    _allocations = other._allocations;
    return *this;
}

// An unset _pid of -1 gives -1 for n = 4.
int VxSubjob::sid(int n) const { return vx_job_sid(_pid, n); }

int VxSubjob::slots() const {
    VxReservationHash held;
    // Parsed anew on each call. A later item for the same resource wins:
    // "host.processors=2,host.processors=4" gives 4.
    held.revert(_allocations);
    const VxReservation* processors = held.get(VxString("host.processors"));
    // Only the count is used, so "host.processors=2+8" gives 2 and "host.processors=all" gives 1.
    return processors != nullptr ? processors->count() : 0;
}

int VxSubjob::type() { return vxtype::VxSubjob; }

VxString VxSubjob::typeXML() { return VxString(vxxml::VxSubjob); }

// Field 6 (the last update) follows field 11 in both forms.
const VxFieldTable& VxSubjob::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxSubjob::_id>(1, "id"),
        vxfield<&VxSubjob::_pid>(2, "pid"),
        vxfield<&VxSubjob::_host>(3, "host"),
        vxfield<&VxSubjob::_status>(4, "status"),
        vxfield<&VxSubjob::_address>(5, "address"),
        vxfield<&VxSubjob::_data>(7, "data"),
        vxfield<&VxSubjob::_result>(8, "result"),
        vxfield<&VxSubjob::_macaddress>(9, "mac_address"),
        vxfield<&VxSubjob::_retry>(10, "retry"),
        vxfield<&VxSubjob::_count>(11, "count"),
        vxfield<&VxSubjob::_lastupdate>(6, "last_update"),
        vxfield<&VxSubjob::_seq>(12, "seq"),
        vxfield<&VxSubjob::_timestart>(13, "time_start"),
        vxfield<&VxSubjob::_timecomplete>(14, "time_complete"),
        vxfield<&VxSubjob::_allocations>(15, "allocations"),
        vxfield<&VxSubjob::_timecumulative>(16, "time_cumulative"),
    };
    return table;
}
