#ifndef VX_JOB_VXSUBJOB_H
#define VX_JOB_VXSUBJOB_H

#include "core/VxAddress.h"
#include "core/VxMacAddress.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxStatus.h"

class VxFieldTable;

// One instance of a job: its number within the job, the job it belongs to, the host
// that runs it, its status, the data it was given and the result it returned, its
// counters and times, and the farm resources it holds (its allocations, a comma list of
// reservation texts such as "host.processors=2").
class VxSubjob : public VxPack {
public:
    VxSubjob();
    VxSubjob(const VxSubjob& other);
    VxSubjob& operator=(const VxSubjob& other) { return copy(other); }
    VxSubjob& copy(const VxSubjob& other);

    int id() const { return _id; }
    void id(int v) { _id = v; }
    int pid() const { return _pid; }
    void pid(int v) { _pid = v; }
    int retry() const { return _retry; }
    void retry(int v) { _retry = v; }
    int count() const { return _count; }
    void count(int v) { _count = v; }
    int seq() const { return _seq; }
    void seq(int v) { _seq = v; }
    int timecumulative() const { return _timecumulative; }
    void timecumulative(int v) { _timecumulative = v; }

    const VxString& host() const { return _host; }
    void host(const VxString& v) { _host = v; }
    void host(const char* bytes, int length) { _host.copy(bytes, length); }
    const VxString& data() const { return _data; }
    void data(const VxString& v) { _data = v; }
    void data(const char* bytes, int length) { _data.copy(bytes, length); }
    const VxString& result() const { return _result; }
    void result(const VxString& v) { _result = v; }
    void result(const char* bytes, int length) { _result.copy(bytes, length); }
    const VxString& allocations() const { return _allocations; }
    void allocations(const VxString& v) { _allocations = v; }
    void allocations(const char* bytes, int length) { _allocations.copy(bytes, length); }

    const VxStatus& status() const { return _status; }
    void status(const VxStatus& v) { _status = v; }
    const VxAddress& address() const { return _address; }
    void address(const VxAddress& v) { _address = v; }
    const VxMacAddress& macaddress() const { return _macaddress; }
    void macaddress(const VxMacAddress& v) { _macaddress = v; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }
    const VxTime& timestart() const { return _timestart; }
    void timestart(const VxTime& v) { _timestart = v; }
    const VxTime& timecomplete() const { return _timecomplete; }
    void timecomplete(const VxTime& v) { _timecomplete = v; }

    bool active() const { return _status.active(); }
    bool done() const { return _status.done(); }
    bool assigned() const { return _status.assigned(); }
    bool none() const { return _status.none(); }
    bool pending() const { return _status.pending(); }
    bool suspended() const { return _status.suspended(); }
    bool badlogin() const { return _status.badlogin(); }
    bool waiting() const { return _status.waiting(); }
    bool running() const { return _status.running(); }
    bool complete() const { return _status.complete(); }
    bool warning() const { return _status.warning(); }
    bool blocked() const { return _status.blocked(); }
    bool failed() const { return _status.failed(); }
    bool killed() const { return _status.killed(); }

    // The owning job's id modulo n, with its sign; 0 for n == 0.
    int sid(int n) const;
    // The processors the instance holds: the count of its "host.processors" allocation,
    // 0 without one.
    int slots() const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _id;
    int _pid;  // the owning job; -1 until someone sets it, like every unset job id
    VxAddress _address;
    VxMacAddress _macaddress;
    VxTime _lastupdate;
    VxString _host;
    VxStatus _status;
    VxString _data;
    VxString _result;
    int _retry;
    int _count;
    int _seq;
    VxTime _timestart;
    VxTime _timecomplete;
    int _timecumulative;
    VxString _allocations;
};

#endif
