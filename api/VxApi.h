#ifndef VX_API_VXAPI_H
#define VX_API_VXAPI_H

#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxOrder.h"
#include "farm/VxPreference.h"
#include "farm/VxQuery.h"
#include "farm/VxResourceList.h"
#include "job/VxFilter.h"
#include "job/VxJob.h"

// The client library's surface: one function per operation. Functions that talk to the
// farm hold one conversation with the supervisor or a worker and answer 1 on success and
// 0 on failure; the reason of a failure is left in vxerror(), and some also print a line
// beginning "ERROR: " on standard error.
//
// Threads: the library makes none, but calls from several threads are safe and run one
// after the other. A function that reads or changes the client state or talks to the farm
// holds one process-wide lock for its whole call, so a long wait (a conversation with a
// stalled peer, a retrying loop) holds up every other such call until it ends. vxsleep
// and the functions that touch no state do not take it. vxerror() and vxgetsupervisor()
// return references to the shared state: what they refer to may change with another
// thread's next call.

// ---- settings and small functions ----

// Sleeps that many seconds; what sleep() returns.
unsigned int vxsleep(int seconds);
// The library's version text, "6.10-1".
VxString vxversion();
// The reason of the last failure that recorded one.
VxError& vxerror();
// The conversation time-out in milliseconds; 0 or less means the configuration's
// client_timeout. Returns ms.
int vxsettimeout(int ms);
// The time-out in force: the one set when it is greater than 0, else client_timeout.
int vxgettimeout();
// A host that every supervisor conversation goes to alone; empty: the normal selection.
void vxsetsupervisor(const VxString& host);
VxString& vxgetsupervisor();
// The root of the job logs; empty: the configuration's client_logpath. "USE_SUPERVISOR"
// makes the log readers ask the supervisor.
void vxsetclientlogpath(const VxString& path);
VxString vxgetclientlogpath();
// The login name (empty when there is none), the host's domain, and the machine's name
// ("127.0.0.1" when the system cannot tell).
VxString vxcurrentuser();
VxString vxcurrentdomain();
VxString vxthishostname();
// Measures the clock's offset against the supervisor (and keeps it), then answers now in
// seconds since 2000-01-01 05:00:00 UTC with the offset applied.
int vxcurrenttime();
// Writes a job to a file: format 2 the XML form, any other the binary form. The bytes
// written, 0 when the file cannot be written.
int vxarchivejob(const VxString& path, VxJob& job, int format);
// Reads a job from a file: format 1 the binary form, 2 the XML form, 0 either (an XML
// file may hold a job list, whose first job is taken), any other the binary form. The
// bytes or characters read, 0 when nothing could be read.
int vxrecoverjob(const VxString& path, VxJob& job, int format);
// A path through a path map (unchanged by an empty map), or through the path map of the
// running job instance's assignment when there is one.
VxString vxconvertpath(const VxString& path, VxPathMap& map);
VxString vxconvertpath(const VxString& path);
// The client configuration file into section (always 1; a missing file leaves it
// invalid), and section's options written back into that file over its own text as a
// template (1 written, 0 when it cannot be written).
int vxlocalconfig(VxConfig& section);
int vxlocalupdateconfig(VxConfig& section);
// The install directory: path without its last count components, above what the
// configuration and the environment say.
void _vx_init_api(const VxString& path, int count);
// Do nothing; answer 1.
int vxsupervisorlock();
int vxsupervisorunlock();

// ---- pings (the answering peer's address and what it says of itself) ----

// The supervisor; host, when not null, instead of the supervisor override for this call.
int vxping(VxString& out, const VxString* host);
// A worker on the configured worker port.
int vxworkerping(const VxString& host, VxString& out);
// Any peer on any port.
int vxhostping(const VxString& host, int port, VxString& out);

// ---- job queries ----

// The jobs the query selects, appended behind what list holds.
int vxjobinfo(VxQuery& query, VxJobList& list);
// The same in the order the supervisor would dispatch them.
int vxjoborder(VxQuery& query, VxJobList& list);
// A filter named name with one field per token of text (tab, comma and line feed end a
// token; blanks stay; empty tokens add nothing); null for an empty text. The caller owns
// it.
VxFilter* vxfilterparam(const VxString& name, const VxString& text);

// ---- configuration queries (out changes only on success) ----

int vxsupervisorconfig(VxConfig& out);
int vxworkerconfig(const VxString& host, VxConfig& out);

// ---- administration (the supervisor answers only administrators) ----

// The password encrypted with the farm's password key: the only form a password travels
// in.
VxString vxencryptpassword(const VxString& password);
// A new password for user in domain (empty: the current user, the host's domain).
int vxupdatepassword(const VxString& user, const VxString& domain, const VxString& password);
// Whether the supervisor accepts the current user's password.
int vxcheckpassword();
// Permissions of the listed users, or of the group; 0 without contact for no users.
int vxadminuserperm(const VxString& method, int value, VxStringList& users);
int vxadmingroupperm(const VxString& method, int value, const VxString& group, VxStringList& users);
inline int vxuserpermissions(const VxString& method, int value, VxStringList& users) {
    return vxadminuserperm(method, value, users);
}
inline int vxgrouppermissions(const VxString& method, int value, const VxString& group, VxStringList& users) {
    return vxadmingroupperm(method, value, group, users);
}
// A generic order; on success the reply's lists replace result's.
int vxadmincommand(VxAdminOrder& order, VxAdminResult& result);
// One of the supervisor's own commands, by its word.
int vxadmincommand(const VxString& word);
int vxbackup();
int vxreset();
int vxresync();
int vxconfigworkers();
int vxcapturehosts();
// Sets or clears supervisor mode flags (names joined by commas, or a number); 0 without
// contact when the text names no flag.
int vxsupervisorsetmode(const VxString& names);
int vxsupervisorunsetmode(const VxString& names);
// True exactly when the supervisor answers "1" for user.
bool vxisadmin(const VxString& user);
int vxsendworkerconfig(VxConfigHash& configs);
// Worker records by name: removed, admitted again.
int vxworkerdelete(VxStringList& names);
inline int vxremovehost(VxStringList& names) { return vxworkerdelete(names); }
int vxworkerundelete(VxStringList& names);
// The supervisor's global resources.
int vxupdateresource(VxResourceList& resources);
// Orders to the workers the order's filters select; the host names reached are appended
// to hosts.
int vxworkerqueue(VxOrder& order, VxHostnameList& hosts);
int vxworkerlock(VxOrder& order, VxHostnameList& hosts);
int vxworkerreboot(VxOrder& order, VxHostnameList& hosts);
int vxworkershutdown(VxOrder& order, VxHostnameList& hosts);
// Locks the worker named by host (a dotted address or a name) with lock.
int vxworkerlock(VxString& lock, const VxString& host);
// Resources, properties and variables a worker holds; the updates only for administrators.
int vxworkerupdateresources(VxString& text, const VxString& host);
inline int vxupdateworkerresources(const VxString& host, VxString& text) {
    return vxworkerupdateresources(text, host);
}
int vxworkerupdateproperties(VxString& text, const VxString& host);
inline int vxupdateworkerproperties(const VxString& host, VxString& text) {
    return vxworkerupdateproperties(text, host);
}
int vxdeleteworkerresources(const VxString& host, VxStringList& names);
int vxdeleteworkerproperties(const VxString& host, VxStringList& names);
int vxworkerupdatevars(VxStringHash& vars, const VxString& host);
// Central preferences.
int vx_set_preference(const VxPreference& preference);
int vx_delete_preference(const VxPreference& preference);

#endif
