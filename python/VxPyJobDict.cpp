// A job and everything that hangs off it as Python dicts, both ways: the job with its
// tallies, environment, path map, package and nested work items, subjobs, callbacks and
// children; the path map and configuration section on their own.
#include "python/VxPyJobDict.h"

#include <memory>
#include <string>

#include "config/VxConfig.h"
#include "core/VxLimits.h"
#include "core/VxPathMap.h"
#include "core/VxStringList.h"
#include "job/VxCallback.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyKeyTable.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRecordList.h"

namespace {

constexpr VxPyKind Integer = VxPyKind::Integer;
constexpr VxPyKind Status = VxPyKind::Status;
constexpr VxPyKind Text = VxPyKind::Text;
constexpr VxPyKind Time = VxPyKind::Time;
constexpr VxPyWay In = VxPyWay::In;
constexpr VxPyWay Out = VxPyWay::Out;
constexpr VxPyWay Both = VxPyWay::Both;

// The scalar keys of a job, in the order they are written; read in the same order, so
// "flagsstring" (after "flags"), "agendatimeout" (after "agenda_timeout") and "package"
// (after "data") win over their partners.
const VxPyKeyTable<VxJob>::Key jobKeys[] = {
    {"id", Integer, Both, VXPY_NUMBER(VxJob, id)},
    {"pid", Integer, Both, VXPY_NUMBER(VxJob, pid)},
    {"pgrp", Integer, Both, VXPY_NUMBER(VxJob, pgrp)},
    {"priority", Integer, Both, VXPY_NUMBER(VxJob, priority)},
    {"p_agenda_priority", Integer, Both, VXPY_NUMBER(VxJob, p_agenda_priority)},
    {"p_agenda_cpus", Integer, Both, VXPY_NUMBER(VxJob, p_agenda_cpus)},
    {"localorder", Integer, Both, VXPY_NUMBER(VxJob, localorder)},
    {"globalorder", Integer, Both, VXPY_NUMBER(VxJob, globalorder)},
    {"status", Status, Both, VXPY_STATUS(VxJob, status)},
    {"subjobstatus", Status, Both, VXPY_STATUS(VxJob, subjobstatus)},
    {"agendastatus", Status, Both, VXPY_STATUS(VxJob, agendastatus)},
    {"user", Text, Both, VXPY_TEXT(VxJob, user)},
    {"domain", Text, Both, VXPY_TEXT(VxJob, domain)},
    {"reason", Text, Out, VXPY_TEXT(VxJob, reason)},
    {"queue", Text, Both, VXPY_TEXT(VxJob, queue)},
    {"name", Text, Both, VXPY_TEXT(VxJob, name)},
    {"cluster", Text, Both, VXPY_TEXT(VxJob, cluster)},
    {"cpus", Integer, Both, VXPY_NUMBER(VxJob, cpus)},
    {"max_cpus", VxPyKind::MaxCpus, Both, VXPY_NUMBER(VxJob, max_cpus)},
    {"todo", Integer, Both, VXPY_NUMBER(VxJob, todo)},
    {"data", Text, Both, VXPY_TEXT(VxJob, data)},
    {"prototype", Text, Both, VXPY_TEXT(VxJob, prototype)},
    {"kind", Text, Both, VXPY_TEXT(VxJob, kind)},
    {"path", Text, Both, VXPY_TEXT(VxJob, path)},
    {"timesubmit", Time, Both, VXPY_TIME(VxJob, timesubmit)},
    {"timestart", Time, Both, VXPY_TIME(VxJob, timestart)},
    {"timecomplete", Time, Both, VXPY_TIME(VxJob, timecomplete)},
    {"flags", Integer, Both, VXPY_NUMBER(VxJob, flags)},
    {"flagsstring", Text, Both, VXPY_TEXT(VxJob, flagsstring)},
    {"notes", Text, Both, VXPY_TEXT(VxJob, notes)},
    {"account", Text, Both, VXPY_TEXT(VxJob, account)},
    {"label", Text, Both, VXPY_TEXT(VxJob, label)},
    {"dependency", Text, Both, VXPY_TEXT(VxJob, dependency)},
    {"mailaddress", Text, Both, VXPY_TEXT(VxJob, mailaddress)},
    // Written dotted; read back from the dotted text or the address's 32 bits, so a job
    // that comes from a query can be submitted or archived as it stands.
    {"sourcehost", VxPyKind::Address, Both,
     [](VxJob& r, VxPyScalar& v, bool in) {
         if (in)
             r.sourcehost(VxAddress(static_cast<int>(v.number)));
         else
             v.text = r.sourcehost().stringvalue();
     }},
    {"groups", Text, Both, VXPY_TEXT(VxJob, groups)},
    {"hosts", Text, Both, VXPY_TEXT(VxJob, hosts)},
    {"omitgroups", Text, Both, VXPY_TEXT(VxJob, omitgroups)},
    {"omithosts", Text, Both, VXPY_TEXT(VxJob, omithosts)},
    {"hostorder", Text, Both, VXPY_TEXT(VxJob, hostorder)},
    {"requirements", Text, Both, VXPY_TEXT(VxJob, requirements)},
    {"reservations", Text, Both, VXPY_TEXT(VxJob, reservations)},
    {"restrictions", Text, Both, VXPY_TEXT(VxJob, restrictions)},
    {"serverid", Integer, Both, VXPY_NUMBER(VxJob, serverid)},
    {"timeout", Integer, Both, VXPY_NUMBER(VxJob, timeout)},
    {"agenda_timeout", Integer, Both, VXPY_NUMBER(VxJob, agenda_timeout)},
    {"agendatimeout", Integer, Both, VXPY_NUMBER(VxJob, agenda_timeout)},
    {"auto_migrate_count", Integer, Both, VXPY_NUMBER(VxJob, auto_migrate_count)},
    {"retrysubjob", Integer, Both, VXPY_NUMBER(VxJob, retrysubjob)},
    {"retrywork", Integer, Both, VXPY_NUMBER(VxJob, retrywork)},
    {"retrywork_delay", Integer, Both, VXPY_NUMBER(VxJob, retrywork_delay)},
    {"lastupdate", Time, Both, VXPY_TIME(VxJob, lastupdate)},
    {"prod_show", Text, Both, VXPY_TEXT(VxJob, prod_show)},
    {"prod_shot", Text, Both, VXPY_TEXT(VxJob, prod_shot)},
    {"prod_seq", Text, Both, VXPY_TEXT(VxJob, prod_seq)},
    {"prod_client", Text, Both, VXPY_TEXT(VxJob, prod_client)},
    {"prod_dept", Text, Both, VXPY_TEXT(VxJob, prod_dept)},
    {"prod_custom1", Text, Both, VXPY_TEXT(VxJob, prod_custom1)},
    {"prod_custom2", Text, Both, VXPY_TEXT(VxJob, prod_custom2)},
    {"prod_custom3", Text, Both, VXPY_TEXT(VxJob, prod_custom3)},
    {"prod_custom4", Text, Both, VXPY_TEXT(VxJob, prod_custom4)},
    {"prod_custom5", Text, Both, VXPY_TEXT(VxJob, prod_custom5)},
    {"preflights", Text, Both, VXPY_TEXT(VxJob, preflights)},
    {"postflights", Text, Both, VXPY_TEXT(VxJob, postflights)},
    {"agenda_preflights", Text, Both, VXPY_TEXT(VxJob, agenda_preflights)},
    {"agenda_postflights", Text, Both, VXPY_TEXT(VxJob, agenda_postflights)},
    // Out always present: None when the data holds no package.
    {"package", VxPyKind::Package, Both, VXPY_TEXT(VxJob, data)},
};

// A tally's counters; its warning counter has no key.
const VxPyKeyTable<VxStatusTally>::Key tallyKeys[] = {
    {"complete", Integer, Both, VXPY_NUMBER(VxStatusTally, complete)},
    {"failed", Integer, Both, VXPY_NUMBER(VxStatusTally, failed)},
    {"killed", Integer, Both, VXPY_NUMBER(VxStatusTally, killed)},
    {"blocked", Integer, Both, VXPY_NUMBER(VxStatusTally, blocked)},
    {"waiting", Integer, Both, VXPY_NUMBER(VxStatusTally, waiting)},
    {"suspended", Integer, Both, VXPY_NUMBER(VxStatusTally, suspended)},
    {"pending", Integer, Both, VXPY_NUMBER(VxStatusTally, pending)},
    {"running", Integer, Both, VXPY_NUMBER(VxStatusTally, running)},
    {"unknown", Integer, Both, VXPY_NUMBER(VxStatusTally, unknown)},
    {"badlogin", Integer, Both, VXPY_NUMBER(VxStatusTally, badlogin)},
};

const VxPyKeyTable<VxWork>::Key workKeys[] = {
    {"name", VxPyKind::LooseText, Both, VXPY_TEXT(VxWork, name)},
    {"pid", Integer, Both, VXPY_NUMBER(VxWork, pid)},
    {"id", Integer, Both, VXPY_NUMBER(VxWork, id)},
    {"subid", Integer, Both, VXPY_NUMBER(VxWork, subid)},
    {"count", Integer, Both, VXPY_NUMBER(VxWork, count)},
    {"retry", Integer, Both, VXPY_NUMBER(VxWork, retry)},
    {"retrydelay", Integer, Out, VXPY_NUMBER(VxWork, retrydelay)},
    {"host", Text, Both, VXPY_TEXT(VxWork, host)},
    {"status", Status, Both, VXPY_STATUS(VxWork, status)},
    {"address", VxPyKind::Address, In,
     [](VxWork& r, VxPyScalar& v, bool in) {
         if (in) r.address(VxAddress(static_cast<int>(v.number)));
     }},
    {"data", Text, Both, VXPY_TEXT(VxWork, data)},
    {"package", VxPyKind::Package, Both, VXPY_TEXT(VxWork, data)},
    {"result", Text, Both, VXPY_TEXT(VxWork, result)},
    {"resultpackage", VxPyKind::Package, Both, VXPY_TEXT(VxWork, result)},
    {"timestart", Time, Both, VXPY_TIME(VxWork, timestart)},
    {"timecomplete", Time, Both, VXPY_TIME(VxWork, timecomplete)},
    {"timecumulative", Integer, Both, VXPY_NUMBER(VxWork, timecumulative)},
    {"lastupdate", Time, Both, VXPY_TIME(VxWork, lastupdate)},
};

const VxPyKeyTable<VxSubjob>::Key subjobKeys[] = {
    {"id", Integer, Both, VXPY_NUMBER(VxSubjob, id)},
    {"pid", Integer, Out, VXPY_NUMBER(VxSubjob, pid)},
    {"retry", Integer, Both, VXPY_NUMBER(VxSubjob, retry)},
    {"count", Integer, Both, VXPY_NUMBER(VxSubjob, count)},
    {"host", Text, Out, VXPY_TEXT(VxSubjob, host)},
    {"status", Status, Both, VXPY_STATUS(VxSubjob, status)},
    {"data", Text, Both, VXPY_TEXT(VxSubjob, data)},
    {"allocations", Text, Both, VXPY_TEXT(VxSubjob, allocations)},
    {"slots", Integer, Out,
     [](VxSubjob& r, VxPyScalar& v, bool in) {
         if (!in) v.number = r.slots();
     }},
    {"result", Text, Both, VXPY_TEXT(VxSubjob, result)},
    {"package", VxPyKind::Package, Both, VXPY_TEXT(VxSubjob, data)},
    {"resultpackage", VxPyKind::Package, Both, VXPY_TEXT(VxSubjob, result)},
    {"timestart", Time, Both, VXPY_TIME(VxSubjob, timestart)},
    {"timecomplete", Time, Both, VXPY_TIME(VxSubjob, timecomplete)},
    {"timecumulative", Integer, Both, VXPY_NUMBER(VxSubjob, timecumulative)},
    {"lastupdate", Time, Both, VXPY_TIME(VxSubjob, lastupdate)},
};

// A callback without "language" keeps the record's default, unknown.
const VxPyKeyTable<VxCallback>::Key callbackKeys[] = {
    {"id", Integer, Both, VXPY_NUMBER(VxCallback, id)},
    {"pid", Integer, Both, VXPY_NUMBER(VxCallback, pid)},
    {"triggers", Text, Both, VXPY_TEXT(VxCallback, triggers)},
    {"code", Text, Both, VXPY_TEXT(VxCallback, code)},
    {"language", Text, Both, VXPY_TEXT(VxCallback, languagestring)},
    {"user", Text, Both, VXPY_TEXT(VxCallback, user)},
    {"count", Integer, Both, VXPY_NUMBER(VxCallback, count)},
    {"maximum", Integer, Both, VXPY_NUMBER(VxCallback, maximum)},
    {"ready", Text, Both, VXPY_TEXT(VxCallback, ready)},
    {"lastupdate", Time, Both, VXPY_TIME(VxCallback, lastupdate)},
};

const VxPyKeyTable<VxJob>& jobTable() {
    static const VxPyKeyTable<VxJob> table(jobKeys);
    return table;
}
const VxPyKeyTable<VxStatusTally>& tallyTable() {
    static const VxPyKeyTable<VxStatusTally> table(tallyKeys);
    return table;
}

void nestingTooDeep() {
    PyErr_Format(PyExc_RuntimeError, "job nesting deeper than %d levels", vxlimit::PyJobNesting);
}

// What one conversion of job dicts may still build. A dict may hold the same child many
// times and each path becomes a job of its own, so the depth bound alone would let a few
// shared dicts ask for billions of jobs.
struct JobBudget {
    int left = vxlimit::PyJobRecords;

    // False with RuntimeError once the conversion would make one job too many.
    bool take() {
        if (left > 0) return --left, true;
        return refuse();
    }
    static bool refuse() {
        PyErr_Format(PyExc_RuntimeError, "job dicts hold more than %d jobs", vxlimit::PyJobRecords);
        return false;
    }
};

// Counts into jobs the job dicts of one item of a job list, children included, as far as
// plain lists and tuples reach; stops once the count passes the budget. The budget alone
// would refuse a tree of shared dicts only after building a hundred thousand jobs
// (hundreds of megabytes), this refuses it before anything is built. Other sequences are
// left to the budget. Each lookup of "children" may run a key's __eq__, which may change
// any list of the tree: every list and dict is held while it is walked and its size read
// anew for each item.
void countJobs(PyObject* object, int depth, long long& jobs) {
    if (object == nullptr || !PyDict_Check(object) || depth > vxlimit::PyJobNesting ||
        jobs > vxlimit::PyJobRecords)
        return;
    ++jobs;
    const VxPyRef children = vxpy::dictItem(object, "children");
    if (!children || !(PyList_CheckExact(children.get()) || PyTuple_CheckExact(children.get()))) return;
    for (Py_ssize_t i = 0; jobs <= vxlimit::PyJobRecords; ++i) {
        const VxPyRef child = vxpy::listItem(children.get(), i);
        if (!child) break;
        countJobs(child.get(), depth + 1, jobs);
    }
}

// False with the budget's error when the items (a job dict, or a plain list or tuple of
// them) are sure to pass the budget.
bool withinBudget(PyObject* items) {
    long long jobs = 0;
    if (items != nullptr && (PyList_CheckExact(items) || PyTuple_CheckExact(items))) {
        for (Py_ssize_t i = 0; jobs <= vxlimit::PyJobRecords; ++i) {
            const VxPyRef item = vxpy::listItem(items, i);
            if (!item) break;
            countJobs(item.get(), 1, jobs);
        }
    } else {
        countJobs(items, 1, jobs);
    }
    return jobs <= vxlimit::PyJobRecords || JobBudget::refuse();
}

// A record from a dict by its key table alone; null for no dict or on failure.
template <class Record, size_t N>
Record* plainRecord(PyObject* object, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    static const VxPyKeyTable<Record> table(keys);
    std::unique_ptr<Record> record(new Record());
    return table.read(object, *record) ? record.release() : nullptr;
}

// A new dict of a record by its key table; an empty dict for a null record.
template <class Record, size_t N>
PyObject* plainDict(Record* record, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
    static const VxPyKeyTable<Record> table(keys);
    VxPyRef dict(PyDict_New());
    if (!dict || (record != nullptr && !table.write(*record, dict.get()))) return nullptr;
    return dict.release();
}

// Sets each text pair of dict in place of what holds the same name, else appended, in
// the dict's order (two keys may still name one variable: texts end at their first NUL
// byte). The environment finds a name through its index, so this stays linear.
bool readEnv(PyObject* dict, VxEnv& env) {
    VxString name, text;
    return vxpy::eachItem(dict, [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, name) || !vxpy::text(value, text)) return false;
        env.set(name, text);
        if (!env.exists(name)) return PyErr_NoMemory(), false;  // the lists could not grow
        return true;
    });
}

bool readTally(PyObject* dict, const char* key, VxStatusTally& tally) {
    const VxPyRef value = vxpy::dictItem(dict, key);
    return !value || !PyDict_Check(value.get()) || tallyTable().read(value.get(), tally);
}

VxJob* jobFromDict(PyObject* object, int depth, JobBudget& budget) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    if (depth > vxlimit::PyJobNesting) {
        nestingTooDeep();
        return nullptr;
    }
    if (!budget.take()) return nullptr;
    std::unique_ptr<VxJob> job(new VxJob());
    if (!jobTable().read(object, *job)) return nullptr;
    if (!readTally(object, "cpustally", job->cpustally()) ||
        !readTally(object, "todotally", job->todotally()))
        return nullptr;
    VxPyRef list = vxpy::sequenceAt(object, "callbacks");
    if (list && !vxpy::readRecords(list.get(), job->callbacks(), _vx_py_dict_callback)) return nullptr;
    list = vxpy::sequenceAt(object, "agenda");
    if (list && !vxpy::readRecords(list.get(), job->agenda(), _vx_py_dict_work)) return nullptr;
    list = vxpy::sequenceAt(object, "p_agenda");
    if (list && !vxpy::readRecords(list.get(), job->p_agenda(), _vx_py_dict_work)) return nullptr;
    list = vxpy::sequenceAt(object, "children");
    if (list && !vxpy::readRecords(list.get(), job->children(), [depth, &budget](PyObject* item) {
            return jobFromDict(item, depth + 1, budget);
        }))
        return nullptr;
    list = vxpy::sequenceAt(object, "subjobs");
    if (list && !vxpy::readRecords(list.get(), job->subjobs(), _vx_py_dict_subjob)) return nullptr;
    const VxPyRef env = vxpy::dictItem(object, "env");
    if (env && PyDict_Check(env.get()) && !readEnv(env.get(), job->env())) return nullptr;
    if (const VxPyRef cwd = vxpy::dictItem(object, "cwd")) {
        VxString dir;
        if (!vxpy::text(cwd.get(), dir)) return nullptr;
        job->env().set_cwd(dir);
    }
    return job.release();
}

// Stores a new reference under key; false with an exception set.
bool put(PyObject* dict, const char* key, PyObject* owned) {
    VxPyRef value(owned);
    return value && PyDict_SetItemString(dict, key, value.get()) == 0;
}

// Stores the list of dicts of a record list under key when it has records.
template <class T, class ToDict>
bool putList(PyObject* dict, const char* key, const VxBaseList<T>& list, ToDict toDict) {
    return list.length() == 0 || put(dict, key, vxpy::recordList(list, toDict));
}

PyObject* envDict(VxEnv& env) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    const VxStringList& names = env.keys();
    const VxStringList& values = env.values();
    for (int i = 0; i < names.length(); ++i) {
        if (names.get(i) == nullptr) continue;
        const VxString* value = values.get(i);
        VxPyRef name(vxpy::textObject(*names.get(i)));
        VxPyRef text(vxpy::textObject(value ? *value : VxString()));
        if (!name || !text || PyDict_SetItem(dict.get(), name.get(), text.get()) != 0) return nullptr;
    }
    return dict.release();
}

// Each mounted drive under the first character of its name: "user@share", or the share
// alone without a user. The mount's password is never written.
PyObject* driveDict(const VxEnv& env) {
    VxPyRef dict(PyDict_New());
    if (!dict) return nullptr;
    VxStringList drives;
    env.mounts(drives);
    for (int i = 0; i < drives.length(); ++i) {
        const VxString* drive = drives.get(i);
        if (drive == nullptr) continue;
        VxString user, password, share;
        env.mount(*drive, user, password, share);
        VxString text;
        if (user.length() > 0) {
            text = user;
            text += "@";
        }
        text += share;
        VxPyRef value(vxpy::textObject(text));
        VxPyRef name(PyString_FromStringAndSize(drive->value(), drive->length() > 0 ? 1 : 0));
        if (!value || !name || PyDict_SetItem(dict.get(), name.get(), value.get()) != 0) return nullptr;
    }
    return dict.release();
}

PyObject* tallyDict(VxStatusTally& tally) {
    VxPyRef dict(PyDict_New());
    if (!dict || !tallyTable().write(tally, dict.get())) return nullptr;
    return dict.release();
}

PyObject* jobDict(VxJob& job, int depth) {
    if (depth > vxlimit::PyJobNesting) {
        nestingTooDeep();
        return nullptr;
    }
    VxPyRef dict(PyDict_New());
    if (!dict || !jobTable().write(job, dict.get())) return nullptr;
    PyObject* d = dict.get();
    const bool ok =
        put(d, "cpustally", tallyDict(job.cpustally())) && put(d, "todotally", tallyDict(job.todotally())) &&
        put(d, "pathmap", _vx_py_pathmap_dict(&job.pathmap())) &&
        putList(d, "agenda", job.agenda(), [](VxWork& w) { return _vx_py_work_dict(&w); }) &&
        putList(d, "p_agenda", job.p_agenda(), [](VxWork& w) { return _vx_py_work_dict(&w); }) &&
        putList(d, "callbacks", job.callbacks(), [](VxCallback& c) { return _vx_py_callback_dict(&c); }) &&
        putList(d, "subjobs", job.subjobs(), [](VxSubjob& s) { return _vx_py_subjob_dict(&s); }) &&
        putList(d, "children", job.children(), [depth](VxJob& child) { return jobDict(child, depth + 1); }) &&
        put(d, "env", envDict(job.env())) && put(d, "cwd", vxpy::textObject(job.env().cwd())) &&
        put(d, "drivemap", driveDict(job.env()));
    return ok ? dict.release() : nullptr;
}

}  // namespace

VxJob* _vx_py_dict_job(PyObject* object) {
    if (!withinBudget(object)) return nullptr;
    JobBudget budget;
    return jobFromDict(object, 1, budget);
}

bool vxpy::readJobs(PyObject* sequence, VxJobList& jobs) {
    if (!withinBudget(sequence)) return false;
    JobBudget budget;
    return vxpy::readRecords(sequence, jobs,
                             [&budget](PyObject* item) { return jobFromDict(item, 1, budget); });
}

VxWork* _vx_py_dict_work(PyObject* object) { return plainRecord<VxWork>(object, workKeys); }

VxSubjob* _vx_py_dict_subjob(PyObject* object) { return plainRecord<VxSubjob>(object, subjobKeys); }

VxCallback* _vx_py_dict_callback(PyObject* object) { return plainRecord<VxCallback>(object, callbackKeys); }

VxPathMap* _vx_py_dict_pathmap(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    const VxPyRef direct = vxpy::dictItem(object, "directmap");
    if (direct && !PyDict_Check(direct.get())) return nullptr;
    std::unique_ptr<VxPathMap> map(new VxPathMap());
    VxString from, to;
    // The dict's order becomes the order in which translations are tried.
    const bool read = !direct || vxpy::eachItem(direct.get(), [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, from) || !vxpy::text(value, to)) return false;
        map->addToDirectMap(from, to);
        return true;
    });
    return read ? map.release() : nullptr;
}

VxConfig* _vx_py_dict_config(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    std::unique_ptr<VxConfig> section(new VxConfig());
    VxString name, text;
    const bool read = vxpy::eachItem(object, [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, name) || !vxpy::text(value, text)) return false;
        section->option(name, text);
        return true;
    });
    return read ? section.release() : nullptr;
}

PyObject* _vx_py_job_dict(VxJob* job) { return jobDict(*job, 1); }

PyObject* _vx_py_work_dict(VxWork* work) { return plainDict(work, workKeys); }

PyObject* _vx_py_subjob_dict(VxSubjob* subjob) { return plainDict(subjob, subjobKeys); }

PyObject* _vx_py_callback_dict(VxCallback* callback) { return plainDict(callback, callbackKeys); }

PyObject* _vx_py_pathmap_dict(VxPathMap* map) {
    VxPyRef dict(PyDict_New());
    if (!dict || map == nullptr || map->directmap().length() == 0) return dict.release();
    VxPyRef direct(PyDict_New());
    if (!direct) return nullptr;
    VxStringList froms;
    map->directmap().copykeys(froms);
    for (int i = 0; i < froms.length(); ++i) {
        const VxString* from = froms.get(i);
        const VxString* to = from ? map->directmap().get(*from) : nullptr;
        if (to == nullptr) continue;
        VxPyRef key(vxpy::textObject(*from));
        VxPyRef value(vxpy::textObject(*to));
        if (!key || !value || PyDict_SetItem(direct.get(), key.get(), value.get()) != 0) return nullptr;
    }
    if (PyDict_SetItemString(dict.get(), "directmap", direct.get()) != 0) return nullptr;
    return dict.release();
}

PyObject* _vx_py_config_dict(VxConfig* section) {
    VxPyRef dict(PyDict_New());
    if (!dict || section == nullptr) return dict.release();
    VxStringList labels;
    section->labels(labels);
    for (int i = 0; i < labels.length(); ++i) {
        const VxString* name = labels.get(i);
        if (name == nullptr) continue;
        VxPyRef key(vxpy::textObject(*name));
        VxPyRef value(vxpy::textObject(section->option(*name)));
        if (!key || !value || PyDict_SetItem(dict.get(), key.get(), value.get()) != 0) return nullptr;
    }
    return dict.release();
}
