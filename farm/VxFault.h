#ifndef VX_FARM_VXFAULT_H
#define VX_FARM_VXFAULT_H

#include "core/VxContainer.h"
#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "job/VxJobId.h"
#include "job/VxWorkId.h"

class VxFieldTable;

// One failure of a command: what went wrong and the jobs, work items and hosts it
// concerns. Faults travel only inside a result.
//
// Record: binary fields error 1, job ids 2, then work ids and host names both as field 3,
// told apart by the class code of the nested list (work ids 60, host names 64); each is
// read into its own member, in whichever order they come. XML elements "error",
// "job_id_list", "work_id_list", "hostname_list".
class VxFault : public VxPack {
public:
    VxFault() = default;
    VxFault(const VxFault& other) : VxPack() { copy(other); }
    VxFault& operator=(const VxFault& other) {
        copy(other);
        return *this;
    }
    ~VxFault() override;

    // The error, then deep copies of the job ids, work ids and host names, each replacing
    // what this fault held.
    void copy(const VxFault& other);

    VxError& error() { return _error; }
    const VxError& error() const { return _error; }
    VxJobIdList& jobids() { return _jobids; }
    const VxJobIdList& jobids() const { return _jobids; }
    VxWorkIdList& workids() { return _workids; }
    const VxWorkIdList& workids() const { return _workids; }
    VxHostnameList& hostnames() { return _hostnames; }
    const VxHostnameList& hostnames() const { return _hostnames; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxJobIdList _jobids;
    VxWorkIdList _workids;
    VxHostnameList _hostnames;
    VxError _error;
};

// The faults of one result, in order.
VX_CONTAINER(VxFaultList, VxList, VxFault){};

#endif
