#ifndef VX_JOB_VXJOBSTATS_H
#define VX_JOB_VXJOBSTATS_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxFieldTable;

// What one job instance used while it ran: its peak thread count, memory and swap, its
// start and end, and the host it ran on.
//
// Record: binary fields jobid 1, subid 2, maxthreads 3, start 4, end 5 (nested times),
// maxmemory 6, maxswap 7, host 8; XML elements "job_id", "sub_id", "threads", "start",
// "end", "max_memory", "max_swap", "host" in the same order.
class VxJobStats : public VxPack {
public:
    VxJobStats() : _jobid(-1), _subid(-1), _maxthreads(0), _maxmemory(0), _maxswap(0) {}
    VxJobStats(const VxJobStats& other) : VxJobStats() { copy(other); }
    VxJobStats& operator=(const VxJobStats& other) { return copy(other); }
    VxJobStats& copy(const VxJobStats& other);

    int jobid() const { return _jobid; }
    int jobid(int v) { return _jobid = v; }
    int subid() const { return _subid; }
    int subid(int v) { return _subid = v; }
    int maxthreads() const { return _maxthreads; }
    int maxthreads(int v) { return _maxthreads = v; }
    int maxmemory() const { return _maxmemory; }
    int maxmemory(int v) { return _maxmemory = v; }
    int maxswap() const { return _maxswap; }
    int maxswap(int v) { return _maxswap = v; }
    const VxTime& start() const { return _start; }
    void start(const VxTime& v) { _start = v; }
    const VxTime& end() const { return _end; }
    void end(const VxTime& v) { _end = v; }
    const VxString& host() const { return _host; }
    void host(const VxString& v) { _host = v; }

    // One TAB-separated line ending in a line feed: "<jobid>.<subid>", "start: [<time>]
    // <value>", "end: [<time>] <value>", "time: [<duration>] <seconds>", "host: <host>",
    // "thread: <n>", "mem: <n>", "swap: <n>". The duration is end minus start.
    VxString data() const;
    // Takes each of the other's peaks (threads, swap, memory) that is larger than this
    // record's own.
    void tally(const VxJobStats& other);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _jobid;
    int _subid;
    int _maxthreads;
    VxTime _start;
    VxTime _end;
    int _maxmemory;
    int _maxswap;
    VxString _host;
};

#endif
