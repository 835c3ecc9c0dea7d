/*
 * Keeps the usage record of a job instance, folds the peaks of another record into it, and renders
 * it as a line of text.
 */
#include "job/VxJobStats.h"

#include <cstdint>

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxJobStats& VxJobStats::copy(const VxJobStats& other) {
    _jobid = other._jobid;
    _subid = other._subid;
    _maxthreads = other._maxthreads;
    _start = other._start;
    _end = other._end;
    _maxmemory = other._maxmemory;
    _maxswap = other._maxswap;
    _host = other._host;
    return *this;
}

// The line is built from the stored values as they are: an end earlier than the start gives a
// negative number of seconds, and an unset subid shows as -1, as in "12.-1".
VxString VxJobStats::data() const {
    // Two 32-bit times can lie further apart than a 32-bit number reaches.
    const int64_t seconds = static_cast<int64_t>(_end.value()) - _start.value();
    VxString line;
    line += _jobid;
    line += ".";
    line += _subid;
    line += "\tstart: [";
    line += _start.ascii();
    line += "] ";
    line += _start.value();
    line += "\tend: [";
    line += _end.ascii();
    line += "] ";
    line += _end.value();
    line += "\ttime: [";
    line += vx_time_counter(seconds);
    line += "] ";
    // The cast picks the long long form of +=, whichever built-in type int64_t is on the platform.
    line += static_cast<long long>(seconds);
    line += "\thost: ";
    line += _host;
    line += "\tthread: ";
    line += _maxthreads;
    line += "\tmem: ";
    line += _maxmemory;
    line += "\tswap: ";
    line += _maxswap;
    line += "\n";
    return line;
}

// Each peak is compared on its own, so the result can mix both records: 4 threads and 100 memory
// tallied with 2 and 300 give 4 and 300. Ids, times and host stay this record's own.
void VxJobStats::tally(const VxJobStats& other) {
    if (_maxthreads < other._maxthreads) _maxthreads = other._maxthreads;
    if (_maxswap < other._maxswap) _maxswap = other._maxswap;
    if (_maxmemory < other._maxmemory) _maxmemory = other._maxmemory;
}

int VxJobStats::type() { return vxtype::VxJobStats; }

VxString VxJobStats::typeXML() { return VxString(vxxml::VxJobStats); }

const VxFieldTable& VxJobStats::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJobStats::_jobid>(1, "job_id"),
        vxfield<&VxJobStats::_subid>(2, "sub_id"),
        vxfield<&VxJobStats::_maxthreads>(3, "threads"),
        vxfield<&VxJobStats::_start>(4, "start"),
        vxfield<&VxJobStats::_end>(5, "end"),
        vxfield<&VxJobStats::_maxmemory>(6, "max_memory"),
        vxfield<&VxJobStats::_maxswap>(7, "max_swap"),
        vxfield<&VxJobStats::_host>(8, "host"),
    };
    return table;
}
