#ifndef VX_API_VXAPI_H
#define VX_API_VXAPI_H

#include "api/VxFlightCheckType.h"
#include "api/VxPackageDecode.h"
#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxError.h"
#include "core/VxFile.h"
#include "core/VxHostname.h"
#include "core/VxLimits.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "farm/VxAccess.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxDuty.h"
#include "farm/VxHost.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxOrder.h"
#include "farm/VxPreference.h"
#include "farm/VxQuery.h"
#include "farm/VxResourceList.h"
#include "farm/VxResult.h"
#include "farm/VxSupe.h"
#include "job/VxAssignment.h"
#include "job/VxCallbackList.h"
#include "job/VxCommand.h"
#include "job/VxFilter.h"
#include "job/VxHistory.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "job/VxLogList.h"
#include "job/VxPost.h"
#include "job/VxStatus.h"
#include "job/VxSubjob.h"
#include "job/VxVariable.h"
#include "job/VxVariableId.h"
#include "job/VxWork.h"

// The client library's surface: one function per operation. Functions that talk to the
// farm hold one conversation with the supervisor or a worker and answer 1 on success and
// 0 on failure; the reason of a failure is left in vxerror(), and some also print a line
// beginning "ERROR: " on standard error.
//
// Threads: the library makes none, but calls from several threads are safe. A function
// that reads or changes the client state or talks to the farm holds one process-wide lock
// while it works, but not while it waits: a wait for the farm (a connection, a send, a
// reply, a pause before a retry, vxwaitfor's listener) lets the lock go and takes it back
// after, so the calls of other threads go on meanwhile, and the work of the calls between
// their waits is done one after the other. A call reads the settings (supervisor,
// time-out, client log path, debug switch) once, when it starts, so a setter of another
// thread takes effect at its next call, and it writes the reason of its failure once, when
// it ends. vxsleep and the functions that touch no state do not take the lock.
//
// What a thread may rely on of the references and pointers the library hands out:
// - vxerror() and vxgetsupervisor() refer to objects of the calling thread's own, which no
//   other thread writes, so it reads them whole at any time. Each is one object for the
//   thread's life, brought up to date from the process-wide reason and supervisor by
//   these two functions, the reason also at the end of each of the thread's calls that
//   records a failure, and the supervisor by the thread's own vxsetsupervisor: it then
//   shows the last failure of any thread that recorded one and the supervisor last set.
//   A call that records nothing leaves them as they are, so a failure or a setter of
//   another thread shows at this thread's next vxerror() or vxgetsupervisor(), and a long
//   reason is copied only into the threads that read it. What a thread writes through
//   them is its own: its calls start from it, other threads do not see it, and it holds
//   until a failing call or a setter of some thread changes the process-wide value. A
//   thread's objects are deleted when it ends.
// - vxjobobj() and vxsubjobobj() point into the current assignment, which every thread
//   shares: they end when a call of any thread installs another assignment
//   (_vx_init_assign, _vx_set_assign, _vx_set_job). Until then the library only reads
//   them, so threads may read them together; a caller that changes them changes what the
//   calls of every thread read of the assignment, and keeps those calls and the other
//   readers away while it does.
// - Every other result is the caller's own: a value, or the caller's objects filled in.
//
// Signals: a wait of a call (a connection, a send, a reply, a poll, a pause before a
// retry, a listener) that a signal interrupts goes on with the time it has left, unless
// the question set with VxInterrupt (core/VxInterrupt.h) says to give up. Then the call
// ends as when that wait runs out of time, sending nothing more.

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

// ---- pings (the answering peer's address and what it says of itself; a failed
// conversation leaves the client's reason in vxerror(), or, where the client has none, the
// library's: no host given, no supervisor set or configured, no answer, a rejection) ----

// The supervisor; host, when not null, instead of the supervisor override for this call.
int vxping(VxString& out, const VxString* host);
// A worker on the configured worker port.
int vxworkerping(const VxString& host, VxString& out);
// Any peer on any port; a port outside 0-65535 is refused, vxerror() naming it.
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

// ---- configuration queries (out changes only on success; a failed conversation leaves
// the client's reason in vxerror()) ----

int vxsupervisorconfig(VxConfig& out);
int vxworkerconfig(const VxString& host, VxConfig& out);

// ---- farm queries (lists are appended behind what they hold; out changes only on
// success, except the preference rows, emptied before asking) ----

// The hosts the query selects, as the supervisor sees them, and in dispatch order.
int vxhostinfo(VxQuery& query, VxHostList& out);
int vxhostorder(VxQuery& query, VxHostList& out);
// A worker's own account of itself.
int vxworkerinfo(const VxString& host, VxHost& out);
// The supervisors of the farm.
int vxsupervisorinfo(VxSupeList& out);
// The farm's global resources.
int vxresource(VxResourceList& out);
// The users and their rights.
int vxusers(VxAccessList& out);
// The assignments running on a worker: vxworkerassign answers 1 for a worker that
// answers without a list; vxassignmentinfo prints "Could not talk to worker" on standard
// output when the worker cannot be reached.
int vxworkerassign(const VxString& host, VxAssignmentList& out);
int vxassignmentinfo(const VxString& host, VxAssignmentList& out);
// The farm's duties.
int vxdutyinfo(VxDutyList& out);
// The farm's information under key.
int vxfarminfo(const VxString& key, VxStringList& out);
// The stored preference rows matching preference; rows is emptied first, so after a
// failure it holds nothing.
int vx_get_preferences(const VxPreference& preference, VxDbRows& rows);
// The files of the given names that the supervisor offers, and the names it offers.
int vxgetfiles(VxStringList& names, VxFileList& out);
int vxlistfiles(VxStringList& out);

// ---- logs, history and queue counts (results appended behind what out holds) ----

// The standard output (class 1) or standard error (class 2) logs of the jobs command
// names. Read from the log tree when one of its job ids has a directory under the log
// root (vxgetclientlogpath(), unless it is "USE_SUPERVISOR"); else fetched from the
// supervisor. Without a "len" filter the supervisor sends the logs in chunks from the
// "pos" filter's position (0 when absent or negative) until a chunk brings no text; both
// filters are then left in command, "pos" holding the position reached, so that calling
// again with command asks once for what came since. 0 on failure (the logs of earlier
// chunks stay in out), also when one call has gathered more than the library takes
// (about 1 GiB); another class prints "ERROR: unknown logtype: <class>".
int vxstdout(VxCommand& command, VxLogList& out);
int vxstderr(VxCommand& command, VxLogList& out);
int _vx_get_log(VxCommand& command, VxLogList& out, int cls);
// The statistics logs: from the log tree as above, else asked of the supervisor once.
int vxstats(VxCommand& command, VxLogList& out);
// The bytes of one instance's output (class 1) or error (class 2) log file under the
// configuration's worker_logpath, from offset (0 when negative) to the end of the file or
// a NUL byte, into out (emptied first). The position after the last byte read (the
// offset itself past the end), or -1 when the file cannot be opened or is no regular
// file.
int vxstdoutstream(int jobid, int subid, int offset, VxString& out);
int vxstderrstream(int jobid, int subid, int offset, VxString& out);
int _vx_logstream(int jobid, int subid, int offset, VxString& out, int cls);
// The history of the jobs command names; the queue counts of the named queues; the tally
// of the whole queue.
int vxhist(VxCommand& command, VxHistoryList& out);
int vxqueuesummary(VxStringList& names, VxDataTableList& out);
int vxqueuetally(VxDataTableList& out);
// ---- job, work and callback commands ----
//
// A command is sent to the supervisor with its action as the request tag (the top and
// bottom actions 290 and 291 travel as a bump, tag 223). Accepted actions: 201, 207 to
// 211, 215 to 217, 219 to 221, 223 to 227, 231, 290, 291, 604 to 615 and 802; any other
// is logged on the process log and answers 0 without contact. An error, a refusal or a
// redirect from the supervisor answers 0 and is left in vxerror(); a failed conversation
// answers 0 without a line and leaves the client's reason in vxerror(). Id lists given by
// the caller keep what they held; the ids the supervisor names are appended behind.

// Codes 200 to 299 are job commands, 600 to 699 work commands.
bool _vx_is_job_command(int code);
bool _vx_is_work_command(int code);

// Id texts, appended to ids (always 0). Job ids "12", "10-12", "12.0-3", "12.*"; work ids
// "12:frame.0001" (all after the ":" is the name); callback ids "7^2". The part before
// the separator is a frame range of job (callback) ids, the part after it one of subjob
// (call) numbers; a text holding another kind's separator before its own names nothing.
// A list holds at most vxlimit::CommandIds ids: a text that would take it past that
// names nothing and leaves the reason in vxerror(). So does a text with a part the range
// reader stops at vxlimit::RangeFrames frames, which names more than any list may hold,
// and a work id text whose ids' copies of its name would pass vxlimit::CallTextBytes.
int _vx_interprit_jobids(const VxString& text, VxJobIdList& ids);
int _vx_interprit_workids(const VxString& text, VxWorkIdList& ids);
int _vx_interprit_callbackids(const VxString& text, VxCallbackIdList& ids);
// The id texts of one call: the work ids and then the job ids of each text, in order,
// appended to the command's lists. 1, with the bytes of the names the work ids copy put
// in *nameBytes when given; or 0, appending nothing and leaving the reason in vxerror(),
// when the two lists together would pass vxlimit::CommandIds ids, the texts would name
// more than room ids or their work ids copy more than nameRoom bytes of names (what a
// caller's own bounds have left). All texts are counted before any id is made. reason,
// when given, takes the text of the refusal too: vxerror() may already tell another
// thread's call's by the time the caller reads it.
int _vx_interprit_commandids(const VxStringList& texts, VxCommand& command,
                             long long room = vxlimit::CommandIds,
                             long long nameRoom = vxlimit::CallTextBytes, long long* nameBytes = nullptr,
                             VxString* reason = nullptr);

// The command with its own action; the lists of the supervisor's result replace result's.
int _vx_api_command(VxCommand& command, VxResult& result);
int vxcommand(VxCommand& command, VxResult& result);
int vxcommandwork(VxCommand& command, VxResult& result);
// The command with action code (the command keeps it); the ids it reached appended.
int _vx_api_command(int code, VxCommand& command, VxJobIdList& ids);
int _vx_api_work_command(int code, VxCommand& command, VxWorkIdList& ids);
int _vx_api_callback_command(int code, VxCommand& command, VxCallbackIdList& ids);
int vxcommand(int code, VxCommand& command, VxJobIdList& ids);
int vxcommandwork(int code, VxCommand& command, VxWorkIdList& ids);

// Commands by name: the command's action becomes theirs.
int vxremove(VxCommand& command, VxJobIdList& ids);
int vxkill(VxCommand& command, VxJobIdList& ids);
int vxinterrupt(VxCommand& command, VxJobIdList& ids);
int vxpreempt(VxCommand& command, VxJobIdList& ids);
int vxblock(VxCommand& command, VxJobIdList& ids);
int vxunblock(VxCommand& command, VxJobIdList& ids);
int vxsuspend(VxCommand& command, VxJobIdList& ids);
int vxresume(VxCommand& command, VxJobIdList& ids);
int vxrequeue(VxCommand& command, VxJobIdList& ids);
int vxretry(VxCommand& command, VxJobIdList& ids);
int vxmigrate(VxCommand& command, VxJobIdList& ids);
int vxshove(VxCommand& command, VxJobIdList& ids);
int vxretire(VxCommand& command, VxJobIdList& ids);
int vxreset(VxCommand& command, VxJobIdList& ids);
int vxretrywork(VxCommand& command, VxWorkIdList& ids);
int vxkillwork(VxCommand& command, VxWorkIdList& ids);
int vxblockwork(VxCommand& command, VxWorkIdList& ids);
int vxunblockwork(VxCommand& command, VxWorkIdList& ids);
int vxrequeuework(VxCommand& command, VxWorkIdList& ids);
int vxcompletework(VxCommand& command, VxWorkIdList& ids);
int vxretirework(VxCommand& command, VxWorkIdList& ids);
int vxremovecallback(VxCommand& command, VxCallbackIdList& ids);

// The selected jobs to the top or the bottom of the queue (the command itself is not
// changed), or their attributes changed; the jobs reached appended to ids.
int vxtop(VxCommand& command, VxJobIdList& ids);
int vxbottom(VxCommand& command, VxJobIdList& ids);
int vxmodify(VxModifyCommand& command, VxJobIdList& ids);
// ---- administration (the supervisor answers only administrators) ----
//
// A failed conversation of vxupdatepassword, vxcheckpassword, vxadmincommand, vxisadmin,
// vxupdateresource, vxworkerlock, vxworkerupdateresources, vxworkerupdateproperties and
// the preference functions leaves the client's reason in vxerror(); the others leave it
// as it was.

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
// contact when the text names no flag, the reason left in vxerror().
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
// ---- submission ----

// Completes each job and sends it; the jobs the supervisor accepted, with their ids, are
// appended to out. The caller's jobs stay the caller's and stay completed and divided
// even when the send fails. Completing a job: parent and group from VXJOBID and
// VXPGRPID when unset; a job whose agenda has items to run first (the "p_agenda" flag,
// or a p-agenda) is divided with a companion job sent just before it (dropped, with a
// line, when its p-agenda is longer than the supervisor allows); then the defaults of
// _vx_jobinit. flag not 0 sends the flagged request. With a debug text set (vx_debug),
// the jobs are completed but nothing is sent, and the answer is 1.
int vxsubmit(VxJobList& jobs, VxJobList& out, unsigned char flag);
// Completes job and its children: the client configuration's, then the job type's
// defaults where the job has none, then the submitter's environment under the job's own
// variables ("export_environment" keeps the whole environment, "auto_mount" the drive
// mounts). path (the job-type search path) is taken by a job without one.
void _vx_jobinit(VxJob* job, VxString& path);
// A graph's jobs completed (no companions) and sent; the graph the supervisor returns is
// assigned into out.
int vxsubmitgraph(VxJobGraph& graph, VxJobGraph& out);
// Posts sent; 1 when the supervisor took them.
int vxsubmitpost(VxPostList& posts);
// Callbacks sent; those the supervisor returns are moved into out.
int vxsubmitcallback(VxCallbackList& callbacks, VxCallbackList& out);
// A non-empty text switches submission to debug mode: nothing is sent.
void vx_debug(const VxString& text);
// Gives the job the next debug id; 1.
int _vx_debug_init_job(VxJob* job);
// The send of debug mode: nothing; the debug ids start again at 1; 1.
int _vx_debug_submit(VxJobList& jobs, VxJobList& out);
// A key of the job type's "job.conf" (empty when absent), made a full path against the
// type's directory when resolve is not 0.
VxString vxjobconfig(const VxString& type, const VxString& key, unsigned char resolve);
// Appends the valid job types along VXPATH, extra and the configured directories; the
// number listed, modulo 256.
unsigned char vxjobtypeavailable(VxString& extra, VxStringList& list);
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

// ---- the job instance's runtime ----
//
// A job instance is the process a worker starts for one subjob: it fetches its assignment
// once, then requests work items and reports each until an item comes back complete (the
// agenda is done) or pending (the instance is preempted), and reports its own status at
// the end. In development mode (_vx_set_job, or an assignment whose develop flag is set)
// the items come from the assignment's own agenda and nothing is sent.

// The assignment of the instance named by VXJOBID and VXSUBID, from the local worker
// (tried 1440 times, 5 to 10 s apart, while it cannot be reached or answers with an
// error). Without an answer, or when the answer holds no assignment, there is none.
void _vx_init_assign();
// Makes a (may be null) the current assignment; the caller keeps owning it. A non-null
// one switches development mode to its develop flag.
void _vx_set_assign(VxAssignment* a);
// Kept for scripts that set them; nothing reads them.
void _vx_set_jobid(int job, int subjob);
// The assignment's job id and subjob id, job and subjob; 0 or null, with "ERROR:
// couldn't obtain assignment" on standard error, without an assignment.
int vxjobid();
int vxsubid();
VxJob* vxjobobj();
VxSubjob* vxsubjobobj();
// The next work item into work, 1; its frames are exported (VX_FRAME_NUMBER, _START,
// _END, _STEP, _RANGE, _PADDING and the four VX_PADDED_FRAME_ ones, zero-padded to
// VX_FRAME_PADDING, at most 1024 wide) and the agenda pre-flight checks run: when one
// fails, work gets the item's name and status failed, and nothing is sent about it. An
// item with a retry delay is waited for (at most an hour). 0 with status complete when
// the sub-supervisor cannot be reached or sends no work item: the instance should end.
int vxrequestwork(VxWork& work);
// Reports work (VX_FRAME_STATUS set to its status; a done item whose agenda post-flight
// check fails becomes failed first) with the next sequence number, tried 1440 times while
// the sub-supervisor cannot be reached or answers with an error. 1 reported; 0 refused
// or not reported.
int vxreportwork(VxWork& work);
// Reports the instance's status to the local worker: 1 when it confirms. The worker's
// order to shut down, or 64 tries without an answer, end the process with status 1; a
// wait that gave up to a signal ends the report with 0 instead.
int vxreportjob(VxSubjob& subjob);
int vxreportjob(const VxStatus& status);
// Job and global variables (classes 1 and 2) at the supervisor, host and scoped ones (256
// and 257) at the local worker; an owner id below 0 becomes vxjobid(). Any other class
// answers 0 without contact (vxsetvariable prints "unidentified type!!!"). Deleting
// always asks the supervisor. 1 done; vxgetvariable copies the variable into out.
int vxsetvariable(VxVariable& variable);
int vxgetvariable(VxVariableId& id, VxVariable& out);
int vxdeletevariable(VxVariableId& id);

// ---- events on the supervisor ----

// Hands the supervisor an event text to run the callbacks it triggers: 1 when the
// supervisor executed it; any other answer prints "ERROR: couldn't execute event(s)." and
// gives 0 (an error, a refusal or a redirect recorded in vxerror()); a failed
// conversation gives 0 without a line and leaves the client's reason in vxerror().
int vxtrigger(const VxString& event);
// Waits until the supervisor reports that triggers fired: registers a post (the running
// job's id, or -1 outside a job instance, a UDP port of this process, triggers) and
// listens on that port until the post comes back, or, when seconds is greater than 0,
// until more than that many seconds have passed (tested between passes of the listener,
// so the wait may last one pass longer); with 0 or less it has no limit. The post held
// then (empty when none came) is handed back to the supervisor. 1 when both conversations
// succeeded, also when the time ran out; 0 when the port cannot be opened (nothing sent),
// the registration fails or is refused (nothing handed back), or listening fails; a
// failed conversation leaves the client's reason in vxerror(). The
// client lock is not held while listening, so other threads may call in meanwhile
// (vxtrigger to fire the awaited event among them).
int vxwaitfor(const VxString& triggers, int seconds);

#endif
