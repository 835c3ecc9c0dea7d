#ifndef VX_FARM_VXSYNC_H
#define VX_FARM_VXSYNC_H

#include "config/VxConfig.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "farm/VxAccess.h"
#include "farm/VxGroupAccess.h"
#include "farm/VxHost.h"
#include "farm/VxPassword.h"
#include "job/VxJob.h"
#include "job/VxJobId.h"

class VxFieldTable;

// A bundle of a supervisor's state as supervisors exchange it: jobs and job ids, hosts
// and their configurations, access, group-access and password records, with the time
// of the update, the server id, the highest job id, a content word and a mode. The
// client only ever receives one, and a peer may send one whatever was asked, so its
// jobs (nesting through their children) and hosts (carrying subjobs) are read under the
// record format's nesting bound like any other record.
class VxSync : public VxPack {
public:
    VxSync() : _serverid(0), _maxjobid(0), _content(0), _mode(0) {}
    VxSync(const VxSync& other) : VxSync() { copy(other); }
    VxSync& operator=(const VxSync& other) { return copy(other); }
    // Every list and the hash become deep copies of other's; the words and time copied.
    VxSync& copy(const VxSync& other);

    VxJobList& jobs() { return _jobs; }
    VxJobIdHash& jobids() { return _jobids; }
    VxHostList& hosts() { return _hosts; }
    VxConfigList& hostconfigs() { return _hostconfigs; }
    VxAccessList& access() { return _access; }
    VxPasswordList& passwords() { return _passwords; }
    VxGroupAccessList& groupaccess() { return _groupaccess; }

    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& time) { _lastupdate = time; }
    int serverid() const { return _serverid; }
    void serverid(int id) { _serverid = id; }
    int maxjobid() const { return _maxjobid; }
    void maxjobid(int id) { _maxjobid = id; }
    int content() const { return _content; }
    void content(int word) { _content = word; }
    int mode() const { return _mode; }
    void mode(int word) { _mode = word; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxJobList _jobs;
    VxJobIdHash _jobids;
    VxHostList _hosts;
    VxConfigList _hostconfigs;
    VxAccessList _access;
    VxPasswordList _passwords;
    VxGroupAccessList _groupaccess;
    VxTime _lastupdate;
    int _serverid;
    int _maxjobid;
    int _content;
    int _mode;
};

#endif
