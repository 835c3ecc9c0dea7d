// A job and everything that hangs off it as Python dicts, both ways: the job with its
// tallies, environment, path map, package and nested work items, subjobs, callbacks and
// children; the path map and configuration section on their own.
#include "python/VxPyJobDict.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/VxConfig.h"
#include "core/VxLimits.h"
#include "core/VxPathMap.h"
#include "core/VxStringList.h"
#include "job/VxCallback.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyConvert.h"
#include "python/VxPyItems.h"
#include "python/VxPyKeyTable.h"
#include "python/VxPyPackage.h"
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
// (after "data") win over their partners; a "package" of None, as the dicts hand it out
// for data that holds none, leaves "data" as it is.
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
    static const VxPyKeyTable<VxJob>& table = *new VxPyKeyTable<VxJob>(jobKeys);
    return table;
}
const VxPyKeyTable<VxStatusTally>& tallyTable() {
    static const VxPyKeyTable<VxStatusTally>& table = *new VxPyKeyTable<VxStatusTally>(tallyKeys);
    return table;
}

void nestingTooDeep() {
    PyErr_Format(PyExc_RuntimeError, "job nesting deeper than %d levels", vxlimit::PyJobNesting);
}

// The table of a record's keys, made once.
template <class Record, size_t N>
const VxPyKeyTable<Record>& tableOf(const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
    static const VxPyKeyTable<Record>& table = *new VxPyKeyTable<Record>(keys);
    return table;
}

// What a record a job carries (a work item, subjob or callback) costs before its texts: its
// object and what it allocates when made (a work item takes 608 bytes, 584 of them its
// object). A variable costs 192 bytes besides its texts: their objects and smallest
// buffers, its places in the two lists and the index (measured: 186 to 236 bytes for
// short texts, by the size of the environment).
template <class Record>
constexpr long long recordBytes = static_cast<long long>(sizeof(Record)) + 64;
constexpr long long variableBytes = 192;

using vxpy::JobConversion;

// The bytes of the text a plain str gives (up to its first NUL byte); 0 for any other
// value, whose text only its own code can tell.
long long plainTextBytes(PyObject* value) {
    return value != nullptr && PyString_CheckExact(value) ? vxpy::strTextBytes(value) : 0;
}

bool plainSequence(PyObject* value) {
    return value != nullptr && (PyList_CheckExact(value) || PyTuple_CheckExact(value));
}

// Counts, before anything is built, what job dicts are sure to make and walk, into a
// conversion of its own (a copy of what one has left), as far as plain dicts (with plain
// str keys), lists, tuples and str reach: reading those runs no Python code, so nothing
// they hold can change or go while they are counted. What lies beyond is left to the count
// the conversion keeps as it goes, which this never passes. A refusal here is fast and has
// built nothing.
class Precount {
public:
    // Counting on from what a conversion has left.
    explicit Precount(const JobConversion& from) : _counted(from) {}

    // False with the conversion's error when a job dict, or the job dicts of a plain list
    // or tuple, pass one of its bounds.
    bool job(PyObject* dict) { return dict == nullptr || job(dict, 1); }
    bool jobs(PyObject* sequence) {
        return !plainSequence(sequence) ||
               elements(sequence, [this](PyObject* item) { return job(item, 1); });
    }

    // The variables of an environment dict.
    bool variables(PyObject* env) {
        if (env == nullptr || !PyDict_CheckExact(env)) return true;
        Py_ssize_t position = 0;
        PyObject *name = nullptr, *value = nullptr;
        while (PyDict_Next(env, &position, &name, &value))
            if (!_counted.items(1) ||
                !_counted.bytes(variableBytes + plainTextBytes(name) + plainTextBytes(value)))
                return false;
        return true;
    }

private:
    template <class Each>
    bool elements(PyObject* sequence, Each each) {
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(sequence); ++i)
            if (!_counted.items(1) || !each(PySequence_Fast_ITEMS(sequence)[i])) return false;
        return true;
    }

    // The plain texts a dict holds under the keys of its record that read texts.
    template <class Record, size_t N>
    bool texts(PyObject* dict, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
        using Key = typename VxPyKeyTable<Record>::Key;
        return tableOf<Record>(keys).eachIn(dict, [this](const Key& key, PyObject* value) {
            if (key.kind == VxPyKind::Package) return packageNodes(value);
            const bool text = key.kind == Text || key.kind == VxPyKind::LooseText || key.kind == Status ||
                              key.kind == VxPyKind::MaxCpus;
            return !text || _counted.bytes(plainTextBytes(value));
        });
    }

    // The nodes the packer makes of a value (one for each item of a container), as far as
    // plain lists, tuples and dicts reach and no deeper than it packs; items of one or
    // open at once, never more. Each node and its plain texts and marks count as the
    // packer counts them, against the package's bounds of nodes and text (what the
    // packages being built on the thread leave of them; refused with their own words) and
    // the conversion's items and bytes: the compact text the conversion takes holds them all.
    bool packageNodes(PyObject* value) {
        struct Open {
            PyObject* container;
            Py_ssize_t next;
        };
        VxPyAllowance nodes = _counted.packageNodes();
        VxPyAllowance text = _counted.packageText();
        const auto node = [&](PyObject* name, PyObject* v) {
            const long long bytes = vxpy::PackageNodeMarks + plainTextBytes(name) + plainTextBytes(v);
            return vxpy::takePackageText(text, bytes) && _counted.bytes(bytes);
        };
        const auto container = [](PyObject* v) { return plainSequence(v) || PyDict_CheckExact(v); };
        if (!node(nullptr, value)) return false;
        std::vector<Open> open;
        if (container(value)) open.push_back(Open{value, 0});
        while (!open.empty()) {
            Open& top = open.back();
            PyObject* key = nullptr;
            PyObject* item = nullptr;
            if (PyDict_CheckExact(top.container)) {
                if (!PyDict_Next(top.container, &top.next, &key, &item)) item = nullptr;
            } else if (top.next < PySequence_Fast_GET_SIZE(top.container)) {
                item = PySequence_Fast_ITEMS(top.container)[top.next++];
            }
            if (item == nullptr) {
                open.pop_back();
                continue;
            }
            // The packer refuses a deeper value itself.
            if (vxpy::packageItemTooDeep(open.size())) return true;
            if (!vxpy::takePackageNodes(nodes, 1) || !_counted.items(1) || !node(key, item)) return false;
            if (container(item)) open.push_back(Open{item, 0});
        }
        return true;
    }

    bool job(PyObject* dict, int depth) {
        // Deeper dicts meet the nesting bound when they are converted.
        if (!PyDict_Check(dict) || depth > vxlimit::PyJobNesting) return true;
        if (!_counted.job()) return false;
        if (!vxpy::plainKeys(dict)) return true;
        VxPyRef children, env, cwd;
        if (!vxpy::dictItem(dict, "children", children) || !vxpy::dictItem(dict, "env", env) ||
            !vxpy::dictItem(dict, "cwd", cwd))
            return false;
        return texts<VxJob>(dict, jobKeys) && records<VxCallback>(dict, "callbacks", callbackKeys) &&
               records<VxWork>(dict, "agenda", workKeys) && records<VxWork>(dict, "p_agenda", workKeys) &&
               records<VxSubjob>(dict, "subjobs", subjobKeys) &&
               (!plainSequence(children.get()) ||
                elements(children.get(), [this, depth](PyObject* child) { return job(child, depth + 1); })) &&
               variables(env.get()) && _counted.bytes(plainTextBytes(cwd.get()));
    }

    template <class Record, size_t N>
    bool records(PyObject* job, const char* key, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
        VxPyRef list;
        if (!vxpy::dictItem(job, key, list)) return false;
        return !plainSequence(list.get()) || elements(list.get(), [this, &keys](PyObject* item) {
            return !PyDict_Check(item) || (_counted.bytes(recordBytes<Record>) &&
                                           (!vxpy::plainKeys(item) || texts<Record>(item, keys)));
        });
    }

    JobConversion _counted;
};

// A record from a dict by its key table alone; null for no dict or on failure.
template <class Record, size_t N>
Record* plainRecord(PyObject* object, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    std::unique_ptr<Record> record(new Record());
    return tableOf<Record>(keys).read(object, *record) ? record.release() : nullptr;
}

// A new dict of a record by its key table; an empty dict for a null record.
template <class Record, size_t N>
PyObject* plainDict(Record* record, const typename VxPyKeyTable<Record>::Key (&keys)[N]) {
    VxPyRef dict(PyDict_New());
    if (!dict || (record != nullptr && !tableOf<Record>(keys).write(*record, dict.get()))) return nullptr;
    return dict.release();
}

// Sets the variables of dict into env (see vxpy::readEnv), counted as they go. Walked over
// a snapshot of its pairs: a unicode's encoding may run code that changes the dict.
bool setVariables(PyObject* dict, VxEnv& env, JobConversion& conversion) {
    VxString name, text;
    return vxpy::eachItem(dict, [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, name) || !vxpy::text(value, text)) return false;
        if (!conversion.items(1) || !conversion.bytes(variableBytes + name.length() + text.length()))
            return false;
        env.set(name, text);
        if (!env.exists(name)) return PyErr_NoMemory(), false;  // the lists could not grow
        return true;
    });
}

bool readTally(PyObject* dict, const char* key, VxStatusTally& tally) {
    VxPyRef value;
    if (!vxpy::dictItem(dict, key, value)) return false;
    return !value || !PyDict_Check(value.get()) || tallyTable().read(value.get(), tally);
}

// Appends the records a job carries under key (work items, subjobs or callbacks), each
// element walked counted as an item and each record by its estimate and its texts.
template <class Record, size_t N>
bool readCarried(PyObject* job, const char* key, VxBaseList<Record>& list,
                 const typename VxPyKeyTable<Record>::Key (&keys)[N], JobConversion& conversion) {
    VxPyRef sequence;
    if (!vxpy::sequenceAt(job, key, sequence)) return false;
    return !sequence || vxpy::readRecords(sequence.get(), list, [&](PyObject* item) -> Record* {
        if (!conversion.items(1) || !PyDict_Check(item) || !conversion.bytes(recordBytes<Record>))
            return nullptr;
        std::unique_ptr<Record> record(new Record());
        const bool read = tableOf<Record>(keys).read(
            item, *record, [&conversion](const VxPyScalar& value) { return conversion.take(value); });
        return read ? record.release() : nullptr;
    });
}

VxJob* jobFromDict(PyObject* object, int depth, JobConversion& conversion) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    if (depth > vxlimit::PyJobNesting) {
        nestingTooDeep();
        return nullptr;
    }
    if (!conversion.job()) return nullptr;
    std::unique_ptr<VxJob> job(new VxJob());
    if (!jobTable().read(object, *job,
                         [&conversion](const VxPyScalar& value) { return conversion.take(value); }))
        return nullptr;
    if (!readTally(object, "cpustally", job->cpustally()) ||
        !readTally(object, "todotally", job->todotally()))
        return nullptr;
    if (!readCarried(object, "callbacks", job->callbacks(), callbackKeys, conversion) ||
        !readCarried(object, "agenda", job->agenda(), workKeys, conversion) ||
        !readCarried(object, "p_agenda", job->p_agenda(), workKeys, conversion))
        return nullptr;
    VxPyRef children;
    if (!vxpy::sequenceAt(object, "children", children)) return nullptr;
    if (children && !vxpy::readRecords(children.get(), job->children(), [depth, &conversion](PyObject* item) {
            return conversion.items(1) ? jobFromDict(item, depth + 1, conversion) : nullptr;
        }))
        return nullptr;
    if (!readCarried(object, "subjobs", job->subjobs(), subjobKeys, conversion)) return nullptr;
    VxPyRef env;
    if (!vxpy::dictItem(object, "env", env)) return nullptr;
    if (env && PyDict_Check(env.get()) && !setVariables(env.get(), job->env(), conversion)) return nullptr;
    VxPyRef cwd;
    if (!vxpy::dictItem(object, "cwd", cwd)) return nullptr;
    if (cwd) {
        VxString dir;
        if (!vxpy::text(cwd.get(), dir) || !conversion.bytes(dir.length())) return nullptr;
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
    const VxPyCallBudget::Scope scope;
    return vxpy::readJob(object, scope.budget().jobs());
}

VxJob* vxpy::readJob(PyObject* object, JobConversion& conversion) {
    return Precount(conversion).job(object) ? jobFromDict(object, 1, conversion) : nullptr;
}

bool vxpy::readEnv(PyObject* dict, VxEnv& env, JobConversion& conversion) {
    return Precount(conversion).variables(dict) && setVariables(dict, env, conversion);
}

bool vxpy::readJobs(PyObject* sequence, VxJobList& jobs) {
    const VxPyCallBudget::Scope scope;
    JobConversion& conversion = scope.budget().jobs();
    if (!Precount(conversion).jobs(sequence)) return false;
    return vxpy::readRecords(sequence, jobs, [&conversion](PyObject* item) {
        return conversion.items(1) ? jobFromDict(item, 1, conversion) : nullptr;
    });
}

VxWork* _vx_py_dict_work(PyObject* object) { return plainRecord<VxWork>(object, workKeys); }

VxSubjob* _vx_py_dict_subjob(PyObject* object) { return plainRecord<VxSubjob>(object, subjobKeys); }

VxCallback* _vx_py_dict_callback(PyObject* object) { return plainRecord<VxCallback>(object, callbackKeys); }

VxPathMap* _vx_py_dict_pathmap(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    VxPyRef direct;
    if (!vxpy::dictItem(object, "directmap", direct)) return nullptr;
    if (direct && !PyDict_Check(direct.get())) return nullptr;
    std::unique_ptr<VxPathMap> map(new VxPathMap());
    VxString from, to;
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    // The dict's order becomes the order in which translations are tried.
    const bool read = !direct || vxpy::eachItem(direct.get(), [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, from) || !vxpy::text(value, to) || !budget.record(from.length() + to.length()))
            return false;
        map->addToDirectMap(from, to);
        return true;
    });
    return read ? map.release() : nullptr;
}

VxConfig* _vx_py_dict_config(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    std::unique_ptr<VxConfig> section(new VxConfig());
    VxString name, text;
    // A section shared by many names of a "config" dict is read, and counted, for each.
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    const bool read = vxpy::eachItem(object, [&](PyObject* key, PyObject* value) {
        if (!vxpy::text(key, name) || !vxpy::text(value, text) ||
            !budget.record(name.length() + text.length()))
            return false;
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
