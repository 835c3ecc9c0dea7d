// Farm queries: hosts, supervisors, resources, users, assignments, duties, farm
// information, preferences and the supervisor's files. Each reads; none changes the farm.
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"

namespace {

// One conversation of row lending content (may be null), handed into out.
template <class T>
int query(const VxCall::Row& row, VxPack* content, T& out) {
    VxApiLock lock;
    VxCall call(row, content);
    return call.run(out);
}

template <class T>
int askWorker(const VxCall::Row& row, const VxString& host, T& out) {
    VxApiLock lock;
    VxCall call(row);
    call.host(host);
    return call.run(out);
}

}  // namespace

int vxhostinfo(VxQuery& q, VxHostList& out) { return query(vxrow::hostinfo, &q, out); }
int vxhostorder(VxQuery& q, VxHostList& out) { return query(vxrow::hostorder, &q, out); }
int vxworkerinfo(const VxString& host, VxHost& out) { return askWorker(vxrow::workerinfo, host, out); }
int vxsupervisorinfo(VxSupeList& out) { return query(vxrow::supervisorinfo, nullptr, out); }
int vxresource(VxResourceList& out) { return query(vxrow::resource, nullptr, out); }
int vxusers(VxAccessList& out) { return query(vxrow::users, nullptr, out); }
int vxworkerassign(const VxString& host, VxAssignmentList& out) {
    return askWorker(vxrow::workerassign, host, out);
}
int vxassignmentinfo(const VxString& host, VxAssignmentList& out) {
    return askWorker(vxrow::assignmentinfo, host, out);
}
int vxdutyinfo(VxDutyList& out) { return query(vxrow::dutyinfo, nullptr, out); }

int vxfarminfo(const VxString& key, VxStringList& out) {
    // The key goes out as a one-element list of its own, an empty key too.
    VxStringList keys;
    if (!keys.pushOwned(new VxString(key))) return 0;
    return query(vxrow::farminfo, &keys, out);
}

int vx_get_preferences(const VxPreference& preference, VxDbRows& rows) {
    // The rows hold only this answer: what they held goes first, whatever the answer.
    VxApiLock lock;
    rows.clear();
    VxPreference sent(preference);
    VxCall call(vxrow::preferences, &sent);
    return call.run(rows);
}

int vxgetfiles(VxStringList& names, VxFileList& out) { return query(vxrow::getfiles, &names, out); }
int vxlistfiles(VxStringList& out) { return query(vxrow::listfiles, nullptr, out); }
