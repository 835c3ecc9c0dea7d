#ifndef VX_JOB_VXREPORT_H
#define VX_JOB_VXREPORT_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxJobStats.h"
#include "job/VxLog.h"
#include "job/VxSubjob.h"

class VxFieldTable;

// One job instance with its statistics and its standard-output and standard-error logs.
//
// Record: binary fields subjob 2, jobstats 1, outlog 3, errlog 4 (nested records), in
// that order; XML elements "subjob", "job_stats", "out_log", "err_log" likewise.
class VxReport : public VxPack {
public:
    VxReport() {}
    VxReport(const VxReport& other) : VxReport() { copy(other); }
    VxReport& operator=(const VxReport& other) { return copy(other); }
    VxReport& copy(const VxReport& other);

    VxSubjob& subjob() { return _subjob; }
    const VxSubjob& subjob() const { return _subjob; }
    void subjob(const VxSubjob& s) { _subjob = s; }
    VxJobStats& jobstats() { return _jobstats; }
    const VxJobStats& jobstats() const { return _jobstats; }
    void jobstats(const VxJobStats& s) { _jobstats = s; }
    VxLog& outlog() { return _outlog; }
    const VxLog& outlog() const { return _outlog; }
    VxLog& errlog() { return _errlog; }
    const VxLog& errlog() const { return _errlog; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxSubjob _subjob;
    VxJobStats _jobstats;
    VxLog _outlog;
    VxLog _errlog;
};

#endif
