/*
 * Copies jobs, answers questions derived from their fields and lists those fields for packing. A
 * job owns lists of subjobs, variables, children, work and callbacks beside a large set of plain
 * fields, and copying treats the two differently: lists are duplicated first and moved in last,
 * with the plain fields copied in between. Several answers are worked out on each call from stored
 * text or flag bits, so they follow the fields without any cached state to refresh.
 */
#include "job/VxJob.h"

#include "config/VxFlags.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"
#include "job/VxReservationHash.h"

namespace {

// Single bits of the flag word: a word of 0x204 has both set.
const int kFlagGrid = 0x4;
const int kFlagElite = 0x200;

}  // namespace

// A job holds a VxJobList of children and that list holds jobs, so the two types depend on each
// other. Here VxJob is a complete type, which the generated code needs in order to delete
// elements.
VxJobList::VxJobList() = default;

VxJobList::~VxJobList() = default;

// The server id starts at 0 like the other counters, so a fresh job never puts an
// undefined value on the wire.
VxJob::VxJob()
    : _id(1),
      _pid(-1),
      _pgrp(-1),
      _priority(-1),
      _p_agenda_priority(-1),
      _p_agenda_cpus(-1),
      _globalorder(0),
      _localorder(0),
      _flags(0),
      _cpus(1),
      _immediatecpus(0),
      _todo(0),
      _timeout(-1),
      _agenda_timeout(-1),
      _auto_migrate_count(0),
      _serverid(0),
      _count(0),
      _watch(0),
      _subjobswaiting(0),
      _retrysubjob(-1),
      _retrywork(-1),
      _retrywork_delay(0),
      _max_cpus(-1) {}

// The defaults come first because copy() does not assign every member: _count and _watch start at
// 0 in the new job, whatever they are in the other.
VxJob::VxJob(const VxJob& other) : VxJob() { copy(other); }

VxJob::~VxJob() {}

VxJob& VxJob::operator=(const VxJob& other) {
    if (this == &other) return *this;
    return copy(other);
}

// Works in three stages: duplicate the other job's lists into locals, copy the plain fields, then
// move the locals into place. Until the plain fields are copied, nothing in this job has changed.
VxJob& VxJob::copy(const VxJob& other) {
    if (this == &other) return *this;
    // The deep copies come first: clearing a list of this job may delete other itself
    // (when other is one of this job's children) or, for a self-copy, the elements to
    // be copied.
    VxSubjobList subjobs;
    VxVariableList variables;
    VxJobList children;
    VxWorkList agenda;
    VxWorkList p_agenda;
    VxCallbackList callbacks;
    // These six calls only read the other job. They duplicate the elements, so the two jobs share
    // none afterwards.
    subjobs.copy(other._subjobs);
    variables.copy(other._variables);
    children.copy(other._children);
    agenda.copy(other._agenda);
    p_agenda.copy(other._p_agenda);
    callbacks.copy(other._callbacks);
    // Has to stand between the two groups: it still reads the other job, which the first steal may
    // delete, and it touches none of the six lists itself, so it cannot delete that job.
    _copyFields(other);
    // Other may be gone from here on. Only the elements move: the lists' own aggregate
    // status and tally stay this job's.
    _subjobs.steal(subjobs);
    // A list added to the class needs a local, a copy and a steal here. Left out, it would
    // silently keep this job's old elements.
    _variables.steal(variables);
    _children.steal(children);
    _agenda.steal(agenda);
    _p_agenda.steal(p_agenda);
    _callbacks.steal(callbacks);
    return *this;
}

// The fields base() leaves, then the header that base() copies.
void VxJob::_copyFields(const VxJob& other) {
    // A new plain field belongs either here or in base(), or copies will lack it. _count and
    // _watch are in neither, so the target keeps its own values for them.
    _p_agenda_priority = other._p_agenda_priority;
    _p_agenda_cpus = other._p_agenda_cpus;
    _subjobswaiting = other._subjobswaiting;
    _maskstatus = other._maskstatus;
    _agendastatus = other._agendastatus;
    _subjobstatus = other._subjobstatus;
    _reason = other._reason;
    _prototypepath = other._prototypepath;
    _sourcehost = other._sourcehost;
    base(other);
}

// Used alone, this leaves the target's six lists as they are, along with the fields that
// _copyFields() assigns itself, such as the reason, the source host and the status of agenda and
// subjobs. The result can thus be one job's header over another job's work.
VxJob& VxJob::base(const VxJob& other) {
    if (this == &other) return *this;
    _id = other._id;
    _pid = other._pid;
    _pgrp = other._pgrp;
    _priority = other._priority;
    _globalorder = other._globalorder;
    _localorder = other._localorder;
    _flags = other._flags;
    _status = other._status;
    _user = other._user;
    _domain = other._domain;
    _password = other._password;
    _name = other._name;
    _label = other._label;
    _cluster = other._cluster;
    _timesubmit = other._timesubmit;
    _timestart = other._timestart;
    _timecomplete = other._timecomplete;
    _eta = other._eta;
    // The data is copied as plain text; a package held in it goes along without being parsed.
    _data = other._data;
    _queue = other._queue;
    _env = other._env;
    _cpus = other._cpus;
    _immediatecpus = other._immediatecpus;
    _todo = other._todo;
    _prototype = other._prototype;
    _kind = other._kind;
    _path = other._path;
    _account = other._account;
    _notes = other._notes;
    _groups = other._groups;
    _hosts = other._hosts;
    _omithosts = other._omithosts;
    _omitgroups = other._omitgroups;
    _hostorder = other._hostorder;
    _logpath = other._logpath;
    _restrictions = other._restrictions;
    _requirements = other._requirements;
    _reservations = other._reservations;
    _dependency = other._dependency;
    _mailaddress = other._mailaddress;
    _range = other._range;
    _cpustally = other._cpustally;
    _todotally = other._todotally;
    _pathmap = other._pathmap;
    _prod_show = other._prod_show;
    _prod_shot = other._prod_shot;
    _prod_seq = other._prod_seq;
    _prod_client = other._prod_client;
    _prod_dept = other._prod_dept;
    _prod_custom1 = other._prod_custom1;
    _prod_custom2 = other._prod_custom2;
    _prod_custom3 = other._prod_custom3;
    _prod_custom4 = other._prod_custom4;
    _prod_custom5 = other._prod_custom5;
    _preflights = other._preflights;
    _postflights = other._postflights;
    _agenda_preflights = other._agenda_preflights;
    _agenda_postflights = other._agenda_postflights;
    _lastupdate = other._lastupdate;
    _deadline = other._deadline;
    _timeout = other._timeout;
    _agenda_timeout = other._agenda_timeout;
    _auto_migrate_count = other._auto_migrate_count;
    _serverid = other._serverid;
    _retrysubjob = other._retrysubjob;
    _retrywork = other._retrywork;
    _retrywork_delay = other._retrywork_delay;
    _max_cpus = other._max_cpus;
    return *this;
}

VxString VxJob::flagsstring() const { return vx_job_flag_string(_flags); }

// Replaces the whole flag word instead of adding to it, so a flag set earlier is lost unless the
// text names it too.
void VxJob::flagsstring(const VxString& text) { _flags = vx_job_flag_int(text); }

// The bit alone is not enough. A fresh job has 1 cpu, so setting the flag on it still gives false;
// with 2 cpus it gives true.
bool VxJob::grid() const { return (_flags & kFlagGrid) != 0 && _cpus > 1; }

bool VxJob::elite() const { return (_flags & kFlagElite) != 0; }

// The shard follows the job's own id, whereas an event's follows its owner's.
int VxJob::sid(int n) const { return vx_job_sid(_id, n); }

// Jobs that agree in all the fields below get the same key. Anything else, such as the name, the
// user or the number of cpus, plays no part in it. The order of the appends is part of the result,
// so keys can be compared only when they were built in the same order.
VxString VxJob::stub() const {
    VxString key;
    key += _cluster;
    key += _priority;
    key += _reservations;
    key += _restrictions;
    key += _requirements;
    key += _groups;
    key += _hosts;
    key += _flags;
    key += _localorder;
    key += _globalorder;
    key += _watch;
    key += _omithosts;
    key += _omitgroups;
    // The deadline goes in as its stored number, so the key does not depend on how a time is
    // printed.
    key += _deadline.value();
    return key;
}

// Reads the reservation text anew on each call, so a change to the reservations shows at once, at
// the cost of a parse every time.
bool VxJob::multiprocessor() const {
    VxReservationHash reserved;
    reserved.revert(_reservations);
    const VxReservation* processors = reserved.get(VxString("host.processors"));
    // No entry for processors counts as not multiprocessor, and so does a reservation of 1; from 2
    // on the answer is true.
    return processors != nullptr && processors->count() > 1;
}

// Returns a separate package built from the data text. Changes made to it reach the job only when
// it is handed back through package(pkg).
VxPackage VxJob::package() const {
    VxPackage pkg;
    // Data is taken for a package only when it opens with a parenthesis; other text, or none,
    // gives an empty package. The length is tested first so that an empty text is never indexed.
    if (_data.length() > 0 && _data.value()[0] == '(') pkg.expand(_data);
    return pkg;
}

// Overwrites the whole data text, including data that was not a package.
void VxJob::package(const VxPackage& pkg) { _data = pkg.compact(); }

int VxJob::type() { return vxtype::VxJob; }

VxString VxJob::typeXML() { return VxString(vxxml::VxJob); }

// Both forms write the members in this order, which is not the order of the field ids:
// max_cpus (85), the last field added, travels right after cpus.
const VxFieldTable& VxJob::fieldTable() const {
    // A row ties a member to its binary id and its XML name, so changing an id or a name breaks
    // the reading of records already written. A new member needs an id not in use here, and its
    // row may stand anywhere, though the place sets when it is written. _count, _watch and
    // _subjobswaiting have no row, so neither form carries them. The table is built on the first
    // call and shared by all jobs.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJob::_id>(1, "id"),
        vxfield<&VxJob::_pid>(2, "pid"),
        vxfield<&VxJob::_priority>(4, "priority"),
        vxfield<&VxJob::_localorder>(31, "local_order"),
        vxfield<&VxJob::_globalorder>(32, "global_order"),
        vxfield<&VxJob::_pgrp>(3, "pgrp"),
        vxfield<&VxJob::_user>(5, "user"),
        vxfield<&VxJob::_domain>(38, "domain"),
        vxfield<&VxJob::_password>(35, "password"),
        vxfield<&VxJob::_status>(6, "status"),
        vxfield<&VxJob::_subjobs>(7, "subjobs"),
        vxfield<&VxJob::_name>(8, "name"),
        vxfield<&VxJob::_cpus>(12, "cpus"),
        vxfield<&VxJob::_max_cpus>(85, "max_cpus"),
        vxfield<&VxJob::_todo>(20, "todo"),
        vxfield<&VxJob::_cluster>(9, "cluster"),
        vxfield<&VxJob::_children>(10, "children"),
        vxfield<&VxJob::_agenda>(11, "agenda"),
        vxfield<&VxJob::_callbacks>(13, "callbacks"),
        vxfield<&VxJob::_requirements>(14, "requirements"),
        vxfield<&VxJob::_reservations>(30, "reservations"),
        vxfield<&VxJob::_restrictions>(34, "restrictions"),
        vxfield<&VxJob::_groups>(36, "groups"),
        vxfield<&VxJob::_hosts>(37, "hosts"),
        vxfield<&VxJob::_hostorder>(41, "host_order"),
        vxfield<&VxJob::_data>(15, "data"),
        vxfield<&VxJob::_queue>(33, "queue"),
        vxfield<&VxJob::_prototype>(16, "prototype"),
        vxfield<&VxJob::_path>(17, "path"),
        vxfield<&VxJob::_reason>(18, "reason"),
        vxfield<&VxJob::_logpath>(19, "logpath"),
        vxfield<&VxJob::_cpustally>(21, "cpus_tally"),
        vxfield<&VxJob::_todotally>(22, "todo_tally"),
        vxfield<&VxJob::_timesubmit>(23, "time_submit"),
        vxfield<&VxJob::_timestart>(39, "time_start"),
        vxfield<&VxJob::_timecomplete>(24, "time_complete"),
        vxfield<&VxJob::_flags>(26, "flags"),
        vxfield<&VxJob::_label>(27, "label"),
        vxfield<&VxJob::_account>(28, "account"),
        vxfield<&VxJob::_env>(29, "env"),
        vxfield<&VxJob::_kind>(40, "kind"),
        vxfield<&VxJob::_serverid>(42, "server_id"),
        vxfield<&VxJob::_lastupdate>(43, "last_update"),
        vxfield<&VxJob::_timeout>(44, "timeout"),
        vxfield<&VxJob::_variables>(47, "variables"),
        vxfield<&VxJob::_agendastatus>(48, "agenda_status"),
        vxfield<&VxJob::_subjobstatus>(49, "subjob_status"),
        vxfield<&VxJob::_pathmap>(50, "path_map"),
        vxfield<&VxJob::_retrysubjob>(51, "retry_subjob"),
        vxfield<&VxJob::_retrywork>(52, "retry_work"),
        vxfield<&VxJob::_omithosts>(53, "omit_hosts"),
        vxfield<&VxJob::_omitgroups>(60, "omit_groups"),
        vxfield<&VxJob::_dependency>(54, "dependency"),
        vxfield<&VxJob::_deadline>(55, "deadline"),
        vxfield<&VxJob::_mailaddress>(56, "mail_address"),
        vxfield<&VxJob::_notes>(57, "notes"),
        vxfield<&VxJob::_prototypepath>(58, "prototype_path"),
        vxfield<&VxJob::_sourcehost>(59, "source_host"),
        vxfield<&VxJob::_immediatecpus>(61, "immediate_cpus"),
        vxfield<&VxJob::_maskstatus>(62, "mask_status"),
        vxfield<&VxJob::_eta>(63, "eta"),
        vxfield<&VxJob::_range>(64, "range"),
        vxfield<&VxJob::_agenda_timeout>(65, "agenda_timeout"),
        vxfield<&VxJob::_auto_migrate_count>(66, "auto_migrate_count"),
        vxfield<&VxJob::_retrywork_delay>(67, "retrywork_delay"),
        vxfield<&VxJob::_p_agenda>(68, "p_agenda"),
        vxfield<&VxJob::_p_agenda_priority>(69, "p_agenda_priority"),
        vxfield<&VxJob::_p_agenda_cpus>(70, "p_agenda_cpus"),
        vxfield<&VxJob::_prod_show>(71, "prod_show"),
        vxfield<&VxJob::_prod_shot>(72, "prod_shot"),
        vxfield<&VxJob::_prod_seq>(73, "prod_seq"),
        vxfield<&VxJob::_prod_client>(74, "prod_client"),
        vxfield<&VxJob::_prod_dept>(75, "prod_dept"),
        vxfield<&VxJob::_prod_custom1>(76, "prod_custom1"),
        vxfield<&VxJob::_prod_custom2>(77, "prod_custom2"),
        vxfield<&VxJob::_prod_custom3>(78, "prod_custom3"),
        vxfield<&VxJob::_prod_custom4>(79, "prod_custom4"),
        vxfield<&VxJob::_prod_custom5>(80, "prod_custom5"),
        vxfield<&VxJob::_preflights>(81, "preflights"),
        vxfield<&VxJob::_postflights>(82, "postflights"),
        vxfield<&VxJob::_agenda_preflights>(83, "agenda_preflights"),
        vxfield<&VxJob::_agenda_postflights>(84, "agenda_postflights"),
    };
    return table;
}
