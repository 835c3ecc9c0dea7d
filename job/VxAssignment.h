#ifndef VX_JOB_VXASSIGNMENT_H
#define VX_JOB_VXASSIGNMENT_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxJob.h"
#include "job/VxJobStats.h"
#include "job/VxSubjob.h"
#include "job/VxVariableHash.h"
#include "job/VxWorkHash.h"

class VxFieldTable;

// One job instance running on a worker: the job, the subjob that is the instance, its
// process and thread, statistics, stream positions, work and variables, start time, a
// server address and the path map it converts paths through. The worker hands it to the
// instance in the binary form when the instance starts.
//
// Both forms carry seventeen members, every one every time, in field order 1 to 17.
// verified, missing, started, port, host, sid and lastpost are memory only: a decoded
// assignment keeps its own, so its host (the worker host name the instance stamps on the
// subjobs it reports) stays empty until the receiver sets it.
class VxAssignment : public VxPack {
public:
    VxAssignment();
    // Every member as a default assignment has it, then copy(other).
    VxAssignment(const VxAssignment& other);
    VxAssignment& operator=(const VxAssignment& other) { return copy(other); }
    // Copies the job, subjob, process and thread ids, statistics, the four stream
    // positions, develop, the server address, path map, automounted and order. The work
    // and variable hashes, the start time and the memory-only members stay.
    VxAssignment& copy(const VxAssignment& other);

    VxJob& job() { return _job; }
    void job(const VxJob& v) { _job.copy(v); }
    VxSubjob& subjob() { return _subjob; }
    void subjob(const VxSubjob& v) { _subjob.copy(v); }
    VxJobStats& jobstats() { return _jobstats; }
    void jobstats(const VxJobStats& v) { _jobstats.copy(v); }

    VxPathMap& pathmap() { return _pathmap; }
    VxWorkHash& work() { return _work; }
    VxVariableHash& variable() { return _variable; }
    VxTime& lastpost() { return _lastpost; }
    VxTime& timestart() { return _timestart; }

    VxAddress serveraddress() const { return _serveraddress; }
    void serveraddress(const VxAddress& v) { _serveraddress.copy(v); }
    VxString automounted() const { return _automounted; }
    void automounted(const VxString& v) { _automounted = v; }
    const VxString& host() const { return _host; }
    void host(const VxString& v) { _host = v; }
    const VxString& sid() const { return _sid; }
    void sid(const VxString& v) { _sid = v; }

    int procid() const { return _procid; }
    int procid(int v) { return _procid = v; }
    int threadid() const { return _threadid; }
    int threadid(int v) { return _threadid = v; }
    int order() const { return _order; }
    int order(int v) { return _order = v; }
    int outpos() const { return _outpos; }
    int outpos(int v) { return _outpos = v; }
    int errpos() const { return _errpos; }
    int errpos(int v) { return _errpos = v; }
    int outstartpos() const { return _outstartpos; }
    int outstartpos(int v) { return _outstartpos = v; }
    int errstartpos() const { return _errstartpos; }
    int errstartpos(int v) { return _errstartpos = v; }
    int port() const { return _port; }
    int port(int v) { return _port = v; }

    unsigned char verified() const { return _verified; }
    unsigned char verified(unsigned char v) { return _verified = v; }
    unsigned char develop() const { return _develop; }
    unsigned char develop(unsigned char v) { return _develop = v; }
    unsigned char started() const { return _started; }
    unsigned char started(unsigned char v) { return _started = v; }
    unsigned char missing() const { return _missing; }
    unsigned char missing(unsigned char v) { return _missing = v; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    unsigned char _verified;
    VxJob _job;
    VxSubjob _subjob;
    VxJobStats _jobstats;
    int _procid;
    int _threadid;
    unsigned char _missing;
    unsigned char _started;
    int _order;
    int _outpos;
    int _errpos;
    int _outstartpos;
    int _errstartpos;
    VxString _host;
    int _port;
    VxWorkHash _work;
    VxVariableHash _variable;
    VxTime _lastpost;
    VxTime _timestart;
    unsigned char _develop;
    VxAddress _serveraddress;
    VxString _sid;
    VxPathMap _pathmap;
    VxString _automounted;
};

// A worker's running instances, in order: its answer to a request for all of them.
VX_CONTAINER(VxAssignmentList, VxList, VxAssignment){};

#endif
