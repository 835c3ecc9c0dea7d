#ifndef VX_JOB_VXHISTORY_H
#define VX_JOB_VXHISTORY_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxFieldTable;
class VxHistoryList;

// One entry of a job's or a host's history, and the history lines themselves.
//
// A history file holds one line per event in a job's life, kept in the job log tree
// (root/job/base/id/id.hst; a host's in root/host/host/host.hst). A line is six fields
// separated by TABs and ended by a line feed:
//
//   [<time text>] TAB <seconds> TAB <kind> TAB <job id> TAB <-1 | subid | work name> TAB <text> (<detail>)
//
// where the kind is "job", "subjob" or "work" and the seconds are the time's own value.
// The composers return a line and the caller appends it; the queries read a file back
// into records, appended to the caller's list in file order.
//
// Record: binary fields jobid 1, subid 2, stamp 4 (nested), comment 3, workid 5, written
// in that order; the XML form writes "job_id", "sub_id", "stamp", "comment", "work_id".
class VxHistory : public VxPack {
public:
    VxHistory() : _jobid(-1), _subid(-1) {}
    VxHistory(const VxHistory& other) : VxHistory() { copy(other); }
    VxHistory& operator=(const VxHistory& other) { return copy(other); }
    ~VxHistory() override;

    VxHistory& copy(const VxHistory& other);

    int jobid() const { return _jobid; }
    int jobid(int jobid) { return _jobid = jobid; }
    int subid() const { return _subid; }
    int subid(int subid) { return _subid = subid; }
    const VxTime& stamp() const { return _stamp; }
    void stamp(const VxTime& stamp) { _stamp = stamp; }
    const VxString& comment() const { return _comment; }
    void comment(const VxString& comment) { _comment = comment; }
    const VxString& workid() const { return _workid; }
    void workid(const VxString& workid) { _workid = workid; }

    // The history line of a job, of one of its subjobs and of one of its work items, at
    // the current time. A line feed in the texts or the work name, and a TAB in the work
    // name, become blanks: the line stays one line with every field in its place.
    static VxString data(int jobid, const VxString& text, const VxString& detail);
    static VxString data(int jobid, int subid, const VxString& text, const VxString& detail);
    static VxString data(int jobid, const VxString& workname, const VxString& text, const VxString& detail);

    // Append the job's entries: all of them, those of one subjob (its subjob and work
    // lines), those of one work item. The job id only picks the file; a missing file, or
    // anything that is no regular file, adds nothing.
    static void query(const VxString& root, int jobid, VxHistoryList& list);
    static void query(const VxString& root, int jobid, int subid, VxHistoryList& list);
    static void query(const VxString& root, int jobid, const VxString& workname, VxHistoryList& list);
    // Appends every entry of the host's history; nothing for a host name that cannot be
    // one path component (VxPath::component), so a name cannot lead out of the host tree.
    static void queryHost(const VxString& root, const VxString& host, VxHistoryList& list);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _jobid;
    int _subid;
    VxTime _stamp;
    VxString _comment;
    VxString _workid;
};

VX_CONTAINER(VxHistoryList, VxList, VxHistory){};

#endif
