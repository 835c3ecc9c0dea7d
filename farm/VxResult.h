#ifndef VX_FARM_VXRESULT_H
#define VX_FARM_VXRESULT_H

#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxPack.h"
#include "farm/VxFault.h"
#include "job/VxCallbackId.h"
#include "job/VxJobId.h"
#include "job/VxWorkId.h"

class VxFieldTable;

// The supervisor's answer to a command: the jobs, work items, callbacks and hosts the
// command reached, the faults that stopped it for some of them, and an overall error.
//
// Record: binary fields faults 3, job ids 1, work ids 2, error 4, host names 5, callback
// ids 6, in that order and always all six; XML elements "fault_list", "job_id_list",
// "work_id_list", "error", "hostname_list", "callback_id_list". A record derived from it
// writes its own fields after these.
class VxResult : public VxPack {
public:
    VxResult() = default;
    VxResult(const VxResult& other) : VxPack() { copy(other); }
    VxResult& operator=(const VxResult& other) {
        copy(other);
        return *this;
    }
    ~VxResult() override;

    // Deep copies of the faults, job ids, work ids and callback ids, the error, then deep
    // copies of the host names, each replacing what this result held.
    void copy(const VxResult& other);
    // Takes over other's faults, job ids, work ids, callback ids and host names, in that
    // order, each replacing what this result held (other's lists are left empty), then
    // copies its error (other keeps it). Only this part of a derived record moves.
    void steal(VxResult& other);

    VxFaultList& faults() { return _faults; }
    const VxFaultList& faults() const { return _faults; }
    VxJobIdList& jobids() { return _jobids; }
    const VxJobIdList& jobids() const { return _jobids; }
    VxWorkIdList& workids() { return _workids; }
    const VxWorkIdList& workids() const { return _workids; }
    VxCallbackIdList& callbackids() { return _callbackids; }
    const VxCallbackIdList& callbackids() const { return _callbackids; }
    VxHostnameList& hostnames() { return _hostnames; }
    const VxHostnameList& hostnames() const { return _hostnames; }
    VxError& error() { return _error; }
    const VxError& error() const { return _error; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxHostnameList _hostnames;
    VxFaultList _faults;
    VxJobIdList _jobids;
    VxWorkIdList _workids;
    VxCallbackIdList _callbackids;
    VxError _error;
};

#endif
