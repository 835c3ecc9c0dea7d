#ifndef VX_JOB_VXJOB_H
#define VX_JOB_VXJOB_H

#include "config/VxEnv.h"
#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxPackage.h"
#include "core/VxPathMap.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxCallbackList.h"
#include "job/VxStatus.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjobList.h"
#include "job/VxVariable.h"
#include "job/VxWorkList.h"

class VxFieldTable;
class VxJob;

// Jobs in order: what a client submits and what job queries return; also the children of
// a job. Its constructor and destructor are defined where VxJob is complete.
VX_CONTAINER(VxJobList, VxList, VxJob) {
public:
    VxJobList();
    ~VxJobList() override;
};

// One job of the farm queue: its scheduling attributes, owner, times and statuses, its
// environment and path map, and the lists of its instances (subjobs), work items
// (agenda, and the p_agenda items submission moves into a companion job), child jobs,
// variables and callbacks. The job owns all of them; children are whole jobs.
//
// Both record forms carry every member but count, watch and subjobswaiting. Decoding
// writes members directly, past the setters' rules (a decoded cpus of 0 stays 0).
class VxJob : public VxPack {
public:
    VxJob();
    // Every member as a default job has it, then copy(other): count and watch are 0.
    VxJob(const VxJob& other);
    ~VxJob() override;
    VxJob& operator=(const VxJob& other);
    // Makes this job a copy of other, lists as deep copies; count and watch stay, as do
    // the aggregate status and tally of the subjob and agenda lists. Other may be this
    // job or any job inside it (one of its children, say): the copies of the lists are
    // made before this job's own lists are let go.
    VxJob& copy(const VxJob& other);
    // Copies the header of other: the ids and counters (but for the companion job's
    // priority and instance count, and subjobswaiting), the status (but not the mask,
    // agenda and subjob statuses), every text but reason and prototypepath, the times,
    // tallies, environment and path map. No list, no source host.
    VxJob& base(const VxJob& other);

    int id() const { return _id; }
    void id(int v) { _id = v; }
    int pid() const { return _pid; }
    void pid(int v) { _pid = v; }
    int pgrp() const { return _pgrp; }
    void pgrp(int v) { _pgrp = v; }
    int priority() const { return _priority; }
    void priority(int v) { _priority = v; }
    int p_agenda_priority() const { return _p_agenda_priority; }
    void p_agenda_priority(int v) { _p_agenda_priority = v; }
    int p_agenda_cpus() const { return _p_agenda_cpus; }
    void p_agenda_cpus(int v) { _p_agenda_cpus = v; }
    int globalorder() const { return _globalorder; }
    void globalorder(int v) { _globalorder = v; }
    int localorder() const { return _localorder; }
    void localorder(int v) { _localorder = v; }
    int flags() const { return _flags; }
    void flags(int v) { _flags = v; }
    const VxStatus& status() const { return _status; }
    void status(const VxStatus& v) { _status = v; }
    const VxStatus& maskstatus() const { return _maskstatus; }
    void maskstatus(const VxStatus& v) { _maskstatus = v; }
    const VxStatus& agendastatus() const { return _agendastatus; }
    void agendastatus(const VxStatus& v) { _agendastatus = v; }
    const VxStatus& subjobstatus() const { return _subjobstatus; }
    void subjobstatus(const VxStatus& v) { _subjobstatus = v; }
    const VxString& user() const { return _user; }
    void user(const VxString& v) { _user = v; }
    void user(const char* bytes, int length) { _user.copy(bytes, length); }
    const VxString& domain() const { return _domain; }
    void domain(const VxString& v) { _domain = v; }
    void domain(const char* bytes, int length) { _domain.copy(bytes, length); }
    const VxString& password() const { return _password; }
    void password(const VxString& v) { _password = v; }
    void password(const char* bytes, int length) { _password.copy(bytes, length); }
    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    void name(const char* bytes, int length) { _name.copy(bytes, length); }
    const VxString& label() const { return _label; }
    void label(const VxString& v) { _label = v; }
    void label(const char* bytes, int length) { _label.copy(bytes, length); }
    const VxString& cluster() const { return _cluster; }
    void cluster(const VxString& v) { _cluster = v; }
    void cluster(const char* bytes, int length) { _cluster.copy(bytes, length); }
    const VxTime& timesubmit() const { return _timesubmit; }
    void timesubmit(const VxTime& v) { _timesubmit = v; }
    const VxTime& timestart() const { return _timestart; }
    void timestart(const VxTime& v) { _timestart = v; }
    const VxTime& timecomplete() const { return _timecomplete; }
    void timecomplete(const VxTime& v) { _timecomplete = v; }
    const VxTime& eta() const { return _eta; }
    void eta(const VxTime& v) { _eta = v; }
    const VxString& data() const { return _data; }
    void data(const VxString& v) { _data = v; }
    void data(const char* bytes, int length) { _data.copy(bytes, length); }
    const VxString& queue() const { return _queue; }
    void queue(const VxString& v) { _queue = v; }
    void queue(const char* bytes, int length) { _queue.copy(bytes, length); }
    VxEnv& env() { return _env; }
    VxEnv env() const { return _env; }
    void env(const VxEnv& v) { _env = v; }
    // Adds what the environment's text form holds to the environment held.
    void env(const VxString& text) { _env.revert(text); }
    int cpus() const { return _cpus; }
    // An instance count below 1 is stored as 1 (decoding stores what it reads).
    void cpus(int v) { _cpus = v > 0 ? v : 1; }
    int immediatecpus() const { return _immediatecpus; }
    void immediatecpus(int v) { _immediatecpus = v; }
    int todo() const { return _todo; }
    void todo(int v) { _todo = v; }
    const VxString& prototype() const { return _prototype; }
    void prototype(const VxString& v) { _prototype = v; }
    void prototype(const char* bytes, int length) { _prototype.copy(bytes, length); }
    const VxString& kind() const { return _kind; }
    void kind(const VxString& v) { _kind = v; }
    void kind(const char* bytes, int length) { _kind.copy(bytes, length); }
    const VxString& path() const { return _path; }
    void path(const VxString& v) { _path = v; }
    void path(const char* bytes, int length) { _path.copy(bytes, length); }
    const VxString& reason() const { return _reason; }
    void reason(const VxString& v) { _reason = v; }
    void reason(const char* bytes, int length) { _reason.copy(bytes, length); }
    const VxString& account() const { return _account; }
    void account(const VxString& v) { _account = v; }
    void account(const char* bytes, int length) { _account.copy(bytes, length); }
    const VxString& notes() const { return _notes; }
    void notes(const VxString& v) { _notes = v; }
    void notes(const char* bytes, int length) { _notes.copy(bytes, length); }
    const VxString& groups() const { return _groups; }
    void groups(const VxString& v) { _groups = v; }
    void groups(const char* bytes, int length) { _groups.copy(bytes, length); }
    const VxString& hosts() const { return _hosts; }
    void hosts(const VxString& v) { _hosts = v; }
    void hosts(const char* bytes, int length) { _hosts.copy(bytes, length); }
    const VxString& omithosts() const { return _omithosts; }
    void omithosts(const VxString& v) { _omithosts = v; }
    void omithosts(const char* bytes, int length) { _omithosts.copy(bytes, length); }
    const VxString& omitgroups() const { return _omitgroups; }
    void omitgroups(const VxString& v) { _omitgroups = v; }
    void omitgroups(const char* bytes, int length) { _omitgroups.copy(bytes, length); }
    const VxString& hostorder() const { return _hostorder; }
    void hostorder(const VxString& v) { _hostorder = v; }
    void hostorder(const char* bytes, int length) { _hostorder.copy(bytes, length); }
    const VxString& logpath() const { return _logpath; }
    void logpath(const VxString& v) { _logpath = v; }
    void logpath(const char* bytes, int length) { _logpath.copy(bytes, length); }
    const VxString& restrictions() const { return _restrictions; }
    void restrictions(const VxString& v) { _restrictions = v; }
    void restrictions(const char* bytes, int length) { _restrictions.copy(bytes, length); }
    const VxString& requirements() const { return _requirements; }
    void requirements(const VxString& v) { _requirements = v; }
    void requirements(const char* bytes, int length) { _requirements.copy(bytes, length); }
    const VxString& reservations() const { return _reservations; }
    void reservations(const VxString& v) { _reservations = v; }
    void reservations(const char* bytes, int length) { _reservations.copy(bytes, length); }
    const VxString& dependency() const { return _dependency; }
    void dependency(const VxString& v) { _dependency = v; }
    void dependency(const char* bytes, int length) { _dependency.copy(bytes, length); }
    const VxString& mailaddress() const { return _mailaddress; }
    void mailaddress(const VxString& v) { _mailaddress = v; }
    void mailaddress(const char* bytes, int length) { _mailaddress.copy(bytes, length); }
    const VxString& prototypepath() const { return _prototypepath; }
    void prototypepath(const VxString& v) { _prototypepath = v; }
    void prototypepath(const char* bytes, int length) { _prototypepath.copy(bytes, length); }
    const VxString& range() const { return _range; }
    void range(const VxString& v) { _range = v; }
    void range(const char* bytes, int length) { _range.copy(bytes, length); }
    VxAddress sourcehost() const { return _sourcehost; }
    void sourcehost(const VxAddress& v) { _sourcehost = v; }
    VxStatusTally& cpustally() { return _cpustally; }
    const VxStatusTally& cpustally() const { return _cpustally; }
    VxStatusTally& todotally() { return _todotally; }
    const VxStatusTally& todotally() const { return _todotally; }
    VxPathMap& pathmap() { return _pathmap; }
    const VxString& prod_show() const { return _prod_show; }
    void prod_show(const VxString& v) { _prod_show = v; }
    void prod_show(const char* bytes, int length) { _prod_show.copy(bytes, length); }
    const VxString& prod_shot() const { return _prod_shot; }
    void prod_shot(const VxString& v) { _prod_shot = v; }
    void prod_shot(const char* bytes, int length) { _prod_shot.copy(bytes, length); }
    const VxString& prod_seq() const { return _prod_seq; }
    void prod_seq(const VxString& v) { _prod_seq = v; }
    void prod_seq(const char* bytes, int length) { _prod_seq.copy(bytes, length); }
    const VxString& prod_client() const { return _prod_client; }
    void prod_client(const VxString& v) { _prod_client = v; }
    void prod_client(const char* bytes, int length) { _prod_client.copy(bytes, length); }
    const VxString& prod_dept() const { return _prod_dept; }
    void prod_dept(const VxString& v) { _prod_dept = v; }
    void prod_dept(const char* bytes, int length) { _prod_dept.copy(bytes, length); }
    const VxString& prod_custom1() const { return _prod_custom1; }
    void prod_custom1(const VxString& v) { _prod_custom1 = v; }
    void prod_custom1(const char* bytes, int length) { _prod_custom1.copy(bytes, length); }
    const VxString& prod_custom2() const { return _prod_custom2; }
    void prod_custom2(const VxString& v) { _prod_custom2 = v; }
    void prod_custom2(const char* bytes, int length) { _prod_custom2.copy(bytes, length); }
    const VxString& prod_custom3() const { return _prod_custom3; }
    void prod_custom3(const VxString& v) { _prod_custom3 = v; }
    void prod_custom3(const char* bytes, int length) { _prod_custom3.copy(bytes, length); }
    const VxString& prod_custom4() const { return _prod_custom4; }
    void prod_custom4(const VxString& v) { _prod_custom4 = v; }
    void prod_custom4(const char* bytes, int length) { _prod_custom4.copy(bytes, length); }
    const VxString& prod_custom5() const { return _prod_custom5; }
    void prod_custom5(const VxString& v) { _prod_custom5 = v; }
    void prod_custom5(const char* bytes, int length) { _prod_custom5.copy(bytes, length); }
    const VxString& preflights() const { return _preflights; }
    void preflights(const VxString& v) { _preflights = v; }
    void preflights(const char* bytes, int length) { _preflights.copy(bytes, length); }
    const VxString& postflights() const { return _postflights; }
    void postflights(const VxString& v) { _postflights = v; }
    void postflights(const char* bytes, int length) { _postflights.copy(bytes, length); }
    const VxString& agenda_preflights() const { return _agenda_preflights; }
    void agenda_preflights(const VxString& v) { _agenda_preflights = v; }
    void agenda_preflights(const char* bytes, int length) { _agenda_preflights.copy(bytes, length); }
    const VxString& agenda_postflights() const { return _agenda_postflights; }
    void agenda_postflights(const VxString& v) { _agenda_postflights = v; }
    void agenda_postflights(const char* bytes, int length) { _agenda_postflights.copy(bytes, length); }
    VxSubjobList& subjobs() { return _subjobs; }
    VxVariableList& variables() { return _variables; }
    VxJobList& children() { return _children; }
    VxWorkList& agenda() { return _agenda; }
    VxWorkList& p_agenda() { return _p_agenda; }
    VxCallbackList& callbacks() { return _callbacks; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }
    const VxTime& deadline() const { return _deadline; }
    void deadline(const VxTime& v) { _deadline = v; }
    int timeout() const { return _timeout; }
    void timeout(int v) { _timeout = v; }
    int agenda_timeout() const { return _agenda_timeout; }
    void agenda_timeout(int v) { _agenda_timeout = v; }
    int auto_migrate_count() const { return _auto_migrate_count; }
    void auto_migrate_count(int v) { _auto_migrate_count = v; }
    int serverid() const { return _serverid; }
    void serverid(int v) { _serverid = v; }
    int count() const { return _count; }
    void count(int v) { _count = v; }
    int watch() const { return _watch; }
    void watch(int v) { _watch = v; }
    int subjobswaiting() const { return _subjobswaiting; }
    void subjobswaiting(int v) { _subjobswaiting = v; }
    int retrysubjob() const { return _retrysubjob; }
    void retrysubjob(int v) { _retrysubjob = v; }
    int retrywork() const { return _retrywork; }
    void retrywork(int v) { _retrywork = v; }
    int retrywork_delay() const { return _retrywork_delay; }
    void retrywork_delay(int v) { _retrywork_delay = v; }
    int max_cpus() const { return _max_cpus; }
    void max_cpus(int v) { _max_cpus = v; }

    // The flags as names, "grid,p_agenda", or "0"; reading replaces the flags by the
    // names' (or the integer text's) mask.
    VxString flagsstring() const;
    void flagsstring(const VxString& text);

    bool pending() const { return _status.pending(); }
    bool waiting() const { return _status.waiting(); }
    bool assigned() const { return _status.assigned(); }
    bool none() const { return _status.none(); }
    // A grid job runs as several instances at once.
    bool grid() const;
    bool elite() const;
    // The job id modulo n, with the sign of the id; 0 for n == 0.
    int sid(int n) const;

    // The scheduling key: jobs that agree in it can be scheduled alike. The cluster, the
    // priority, the reservations, restrictions, requirements, groups and hosts, the
    // flags, the local and global order, watch, the hosts and groups left out and the
    // deadline's seconds, in that order, with no separator.
    VxString stub() const;
    // Whether the reservations ask for at least two host processors.
    bool multiprocessor() const;
    // The package tree held as compact text in data; empty when data does not start
    // with "(".
    VxPackage package() const;
    void package(const VxPackage& pkg);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    void _copyFields(const VxJob& other);

    int _id;
    int _pid;
    int _pgrp;
    int _priority;
    int _p_agenda_priority;
    int _p_agenda_cpus;
    int _globalorder;
    int _localorder;
    int _flags;
    VxStatus _status;
    VxStatus _maskstatus;
    VxStatus _agendastatus;
    VxStatus _subjobstatus;
    VxString _user;
    VxString _domain;
    VxString _password;
    VxString _name;
    VxString _label;
    VxString _cluster;
    VxTime _timesubmit;
    VxTime _timestart;
    VxTime _timecomplete;
    VxTime _eta;
    VxString _data;
    VxString _queue;
    VxEnv _env;
    int _cpus;
    int _immediatecpus;
    int _todo;
    VxString _prototype;
    VxString _kind;
    VxString _path;
    VxString _reason;
    VxString _account;
    VxString _notes;
    VxString _groups;
    VxString _hosts;
    VxString _omithosts;
    VxString _omitgroups;
    VxString _hostorder;
    VxString _logpath;
    VxString _restrictions;
    VxString _requirements;
    VxString _reservations;
    VxString _dependency;
    VxString _mailaddress;
    VxString _prototypepath;
    VxString _range;
    VxAddress _sourcehost;
    VxStatusTally _cpustally;
    VxStatusTally _todotally;
    VxPathMap _pathmap;
    VxString _prod_show;
    VxString _prod_shot;
    VxString _prod_seq;
    VxString _prod_client;
    VxString _prod_dept;
    VxString _prod_custom1;
    VxString _prod_custom2;
    VxString _prod_custom3;
    VxString _prod_custom4;
    VxString _prod_custom5;
    VxString _preflights;
    VxString _postflights;
    VxString _agenda_preflights;
    VxString _agenda_postflights;
    VxSubjobList _subjobs;
    VxVariableList _variables;
    VxJobList _children;
    VxWorkList _agenda;
    VxWorkList _p_agenda;
    VxCallbackList _callbacks;
    VxTime _lastupdate;
    VxTime _deadline;
    int _timeout;
    int _agenda_timeout;
    int _auto_migrate_count;
    int _serverid;
    int _count;
    int _watch;
    int _subjobswaiting;
    int _retrysubjob;
    int _retrywork;
    int _retrywork_delay;
    int _max_cpus;
};

#endif
