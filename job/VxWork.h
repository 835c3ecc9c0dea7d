#ifndef VX_JOB_VXWORK_H
#define VX_JOB_VXWORK_H

#include "core/VxAddress.h"
#include "core/VxMacAddress.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxStatus.h"

class VxFieldTable;

// One item of a job's agenda, often a frame or a frame range named by its name: the job
// it belongs to, its own id number, the instance and host processing it, its status, the
// data it carries and the result it returns, its retry settings, counters and times.
class VxWork : public VxPack {
public:
    VxWork();
    VxWork(const VxWork& other);
    VxWork& operator=(const VxWork& other) { return copy(other); }
    VxWork& copy(const VxWork& other);

    int subid() const { return _subid; }
    void subid(int v) { _subid = v; }
    int pid() const { return _pid; }
    void pid(int v) { _pid = v; }
    int id() const { return _id; }
    void id(int v) { _id = v; }
    int retry() const { return _retry; }
    void retry(int v) { _retry = v; }
    // Seconds an automatically retried item waits before it runs.
    int retrydelay() const { return _retrydelay; }
    void retrydelay(int v) { _retrydelay = v; }
    int seq() const { return _seq; }
    void seq(int v) { _seq = v; }
    // Automatic retries: while positive, the instance waits retrydelay() seconds first.
    int count() const { return _count; }
    void count(int v) { _count = v; }
    int percent() const { return _percent; }
    void percent(int v) { _percent = v; }
    int timecumulative() const { return _timecumulative; }
    void timecumulative(int v) { _timecumulative = v; }

    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    void name(const char* bytes, int length) { _name.copy(bytes, length); }
    const VxString& host() const { return _host; }
    void host(const VxString& v) { _host = v; }
    void host(const char* bytes, int length) { _host.copy(bytes, length); }
    const VxString& data() const { return _data; }
    void data(const VxString& v) { _data = v; }
    void data(const char* bytes, int length) { _data.copy(bytes, length); }
    const VxString& result() const { return _result; }
    void result(const VxString& v) { _result = v; }
    void result(const char* bytes, int length) { _result.copy(bytes, length); }
    const VxString& dependency() const { return _dependency; }
    void dependency(const VxString& v) { _dependency = v; }
    void dependency(const char* bytes, int length) { _dependency.copy(bytes, length); }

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

    // The item's key text: the job id, ":" and the name. The ":" is written also for an
    // empty name ("-1:" for a fresh item), unlike in a work id's text.
    VxString workid() const;

    bool active() const { return _status.active(); }
    bool assigned() const { return _status.assigned(); }
    bool killed() const { return _status.killed(); }
    bool running() const { return _status.running(); }
    bool failed() const { return _status.failed(); }
    bool suspended() const { return _status.suspended(); }
    bool complete() const { return _status.complete(); }
    bool warning() const { return _status.warning(); }
    bool done() const { return _status.done(); }
    bool pending() const { return _status.pending(); }
    bool blocked() const { return _status.blocked(); }
    bool waiting() const { return _status.waiting(); }
    bool none() const { return _status.none(); }

    // The owning job's id modulo n, with its sign; 0 for n == 0.
    int sid(int n) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxStatus _status;
    int _subid;
    VxString _host;
    VxString _data;
    VxString _result;
    VxString _dependency;
    VxAddress _address;
    VxMacAddress _macaddress;
    int _pid;
    int _id;
    int _retry;
    int _retrydelay;
    int _seq;
    int _count;
    int _percent;
    VxTime _lastupdate;
    VxTime _timestart;
    VxTime _timecomplete;
    int _timecumulative;
};

#endif
