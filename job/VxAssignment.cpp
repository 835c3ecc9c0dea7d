/*
 * Builds and copies the state of one running job instance and describes it to the packer. The
 * constructor gives the scalars their starting values, copy() carries a chosen part of the state
 * from one object to another, and the field table decides what the packed forms hold. The last two
 * differ: the work and variable hashes and the start time are packed but not copied, so a copy
 * packs its own values for those three.
 */
#include "job/VxAssignment.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

// verified and port are the worker's to set; they start at 0 so that nothing reads an
// undefined value before it does.
VxAssignment::VxAssignment()
    : _verified(0),
      _procid(0),
      _threadid(0),
      _missing(1),
      _started(0),
      _order(0),
      _outpos(0),
      _errpos(0),
      _outstartpos(0),
      _errstartpos(0),
      _port(0),
      _develop(0) {}

// Runs the default constructor first because copy() skips verified, missing, started and port,
// which would otherwise hold indeterminate values.
VxAssignment::VxAssignment(const VxAssignment& other) : VxAssignment() { copy(other); }

VxAssignment& VxAssignment::copy(const VxAssignment& other) {
    if (this == &other) return *this;
    _job.copy(other._job);
    _subjob.copy(other._subjob);
    _procid = other._procid;
    _threadid = other._threadid;
    _jobstats.copy(other._jobstats);
    _outpos = other._outpos;
    _errpos = other._errpos;
    _outstartpos = other._outstartpos;
    _errstartpos = other._errstartpos;
    _develop = other._develop;
    _serveraddress.copy(other._serveraddress);
    _pathmap.copy(other._pathmap);
    _automounted = other._automounted;
    _order = other._order;
    return *this;
}

int VxAssignment::type() { return vxtype::VxAssignment; }

VxString VxAssignment::typeXML() { return VxString(vxxml::VxAssignment); }

const VxFieldTable& VxAssignment::fieldTable() const {
    // Built on the first call and never deleted, so the reference stays valid even while other
    // static objects are destroyed at exit.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxAssignment::_job>(1, "job"),
        vxfield<&VxAssignment::_subjob>(2, "subjob"),
        vxfield<&VxAssignment::_procid>(3, "proc_id"),
        vxfield<&VxAssignment::_threadid>(4, "thread_id"),
        vxfield<&VxAssignment::_jobstats>(5, "stats"),
        vxfield<&VxAssignment::_outpos>(6, "outpos"),
        vxfield<&VxAssignment::_errpos>(7, "errpos"),
        vxfield<&VxAssignment::_work>(8, "work"),
        vxfield<&VxAssignment::_develop>(9, "develop"),
        vxfield<&VxAssignment::_timestart>(10, "time_start"),
        vxfield<&VxAssignment::_variable>(11, "variable"),
        vxfield<&VxAssignment::_serveraddress>(12, "server_address"),
        vxfield<&VxAssignment::_outstartpos>(13, "outstartpos"),
        vxfield<&VxAssignment::_errstartpos>(14, "errstartpos"),
        vxfield<&VxAssignment::_pathmap>(15, "pathmap"),
        vxfield<&VxAssignment::_automounted>(16, "automounted"),
        vxfield<&VxAssignment::_order>(17, "order"),
    };
    return table;
}
