#ifndef VX_FARM_VXDUTY_H
#define VX_FARM_VXDUTY_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "farm/VxHost.h"
#include "farm/VxInstanceType.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"

class VxFieldTable;

// One dispatch: a job, the instance of it that is to run and the host it runs on. Whether
// the dispatch preempts and what kind of instance it starts are known in memory only; a
// copy carries the first, not the second.
class VxDuty : public VxPack {
public:
    VxDuty() : _preempt(0), _instance_type(VxInstanceType(0)) {}
    // The defaults, then copy(other).
    VxDuty(const VxDuty& other) : VxDuty() { copy(other); }
    VxDuty& operator=(const VxDuty& other) { return copy(other); }
    // Subjob, job, host and the preempt flag; the instance type stays.
    VxDuty& copy(const VxDuty& other);

    const VxJob& job() const { return _job; }
    VxJob& job() { return _job; }
    VxJob& job(const VxJob& v) { return _job = v; }
    const VxSubjob& subjob() const { return _subjob; }
    VxSubjob& subjob() { return _subjob; }
    VxSubjob& subjob(const VxSubjob& v) { return _subjob = v; }
    const VxHost& host() const { return _host; }
    VxHost& host() { return _host; }
    VxHost& host(const VxHost& v) { return _host = v; }
    unsigned char preempt() const { return _preempt; }
    unsigned char preempt(unsigned char v) { return _preempt = v; }
    VxInstanceType instance_type() const { return _instance_type; }
    VxInstanceType instance_type(VxInstanceType v) { return _instance_type = v; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxJob _job;
    VxSubjob _subjob;
    VxHost _host;
    unsigned char _preempt;
    VxInstanceType _instance_type;
};

// Dispatches in order: the supervisor's answer to a request for its duties.
VX_CONTAINER(VxDutyList, VxList, VxDuty) {
public:
    VxDutyList() = default;
};

#endif
