#ifndef VX_API_VXAPI_H
#define VX_API_VXAPI_H

#include "api/VxFlightCheckType.h"
#include "config/VxConfig.h"
#include "core/VxError.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "farm/VxQuery.h"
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

// ---- shell commands, flight checks, development mode ----

// Runs command with shell ("/bin/sh" when empty; its name with "-" in front, a login
// shell, when login is set) and "-c", waits for it, prints how it ended and leaves the
// result in VX_SYSTEM_EXIT_CODE. The result: the exit status, or -1 when the command
// could not be forked or waited for, was ended by a signal or was stopped. A shell that
// cannot be run ends the child with status 1.
int vxsystem(VxString shell, unsigned char login, VxString command);
int vxsystem(VxString shell, VxString command);
int vxsystem(VxString command);
// vxsystem without the environment variable; the second always -1.
int _vxsystem_unix(VxString shell, unsigned char login, VxString command);
int _vxsystem_win32(VxString shell, unsigned char login, VxString command);
// The local worker's flight-check files of a kind: each entry (but ".", ".." and ".txt"
// in any case) of every worker_flight_check_path directory's subdirectory of the kind.
VxStringList _vx_get_worker_flight_checks(VxFlightCheckType kind);
// The job's commands of a kind, then the worker's files of that kind, until the first
// that fails: 0 when all succeeded or there were none, else that one's result.
int _vx_run_flight_checks(const VxJob& job, VxFlightCheckType kind);
// Development mode: the job archive at path (a default job when it cannot be read)
// becomes the current assignment's job, every item pending, and the assignment hands out
// the job's own agenda without a farm. The client owns the assignments it makes here and
// deletes one when another replaces it, so what the current assignment gave out (the job
// and subjob objects) stays valid only until the next call that installs an assignment.
void _vx_set_job(const VxString& path);
// The current assignment's path map, else the local worker's worker_path_map (empty when
// the worker does not answer).
VxPathMap vxworkerpathmap();

#endif
