// The module's dict converters over arbitrary bytes. The first byte chooses the road:
//
// - values: the value builder makes Python values from the rest, its hostile objects
//   included (their code changes or frees what is being read); those of up to 2000
//   distinct items (huge and deep values have fuzz_python_values) go, as they are
//   and shaped into dicts under the keys the converters read, through every dict-to-record
//   converter and the query argument grammar; each job made is packed, read back and
//   written as a dict again, and goes out and back in once more;
// - a job or a host decoded from the rest (binary or XML) goes out as a dict and back.
//
// Nothing may crash, leave an exception other than the converters' own budget errors
// (RuntimeError) and the input's own, change a reference count of its input or hold a
// result twice; a record's dict read back and written again equals the first where the
// dict's forms allow (texts end at NUL, only known flag bits have names, out-only keys
// are not read).
#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/VxConfig.h"
#include "core/VxPathMap.h"
#include "farm/VxHost.h"
#include "farm/VxQuery.h"
#include "fuzz/FuzzPyValues.h"
#include "fuzz/FuzzRecordInput.h"
#include "job/VxCallback.h"
#include "job/VxField.h"
#include "job/VxFilter.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyQueryArgs.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRef.h"

namespace {

// Dicts under the converters' keys, and the normal form in which a dict read back and
// written again must equal the first.
const char* const Setup = R"(
KEYS = ('id pid pgrp priority p_agenda_priority p_agenda_cpus status subjobstatus user name '
        'cpus max_cpus todo data timesubmit lastupdate flags flagsstring sourcehost '
        'agenda_timeout agendatimeout cpustally todotally package agenda p_agenda callbacks '
        'subjobs children env cwd directmap language code triggers address result '
        'resultpackage allocations value sign neg fields filters').split()

# Pairs sharing their item keep their small weight: a job dict whose children are one
# dict twice, a few dozen levels deep, must reach the job converter's record bound.
SHARE = True
HOSTILE = True


def distinct(v):
    # The distinct items v holds, up to 2001.
    todo, n, seen = [v], 0, set()
    while todo and n <= 2000:
        x = todo.pop()
        if isinstance(x, (list, tuple, dict, Mapping)):
            if id(x) in seen: continue
            seen.add(id(x))
        n += 1
        if isinstance(x, (list, tuple)): todo.extend(x)
        elif isinstance(x, dict): todo.extend(x.values())
        elif isinstance(x, Mapping): todo.extend(x.d.values())
    return n

def dicts(v, memo):
    # The dicts v unfolds to, a shared one once on every path to it.
    if id(v) in memo: return memo[id(v)]
    items = v if isinstance(v, (list, tuple)) else v.values() if isinstance(v, dict) else ()
    n = isinstance(v, dict) + sum(dicts(x, memo) for x in items)
    memo[id(v)] = n
    return n

def unfolding(v):
    # How v unfolds: 'small' (at most 2000 dicts, converted and checked whole), 'past'
    # (far past the job converters' bound of 100000 jobs, which refuses it before it is
    # built) or None. The packing of huge and deep values has a fuzz target of its own, and
    # jobs between the two are legitimate but only slow the dicts down.
    if distinct(v) > 2000: return None
    try:
        n = dicts(v, {})
    except RuntimeError:  # nested deeper than the interpreter recurses
        return None
    return 'small' if n <= 2000 else 'past' if n > 200000 else None

def small(v):
    return unfolding(v) is not None

def keep(stack):
    return [v for v in stack if small(v)]

def shaped(data, stack):
    out = []
    for j in range(len(stack)):
        d = {}
        for k in range(3):
            b = ord(data[(3 * j + k) % len(data)]) if data else 0
            v = stack[(j + k) % len(stack)]
            # A value unfolding past the job bound goes only where jobs are read: the
            # package converters' own bound is far larger, and slow to reach here.
            d['children' if unfolding(v) == 'past' else KEYS[b % len(KEYS)]] = v
        out.append(d)
    if out:
        top = dict(out[0])
        for key in ('children', 'agenda', 'subjobs', 'callbacks', 'filters', 'fields'):
            top[key] = out[1:]
        top['directmap'] = out[-1]
        top['env'] = out[-1]
        out.append(top)
    return out

# A subjob's slots are counted from its whole allocations text, which a dict carries only
# up to its first NUL byte: a decoded text holding one counts differently once back in.
DROP = {'job': ('reason', 'pathmap', 'drivemap', 'data', 'package', 'flags'),
        'work': ('retrydelay', 'data', 'package', 'result', 'resultpackage'),
        'subjob': ('pid', 'host', 'data', 'package', 'result', 'resultpackage', 'slots')}

def norm(job):
    d = dict((k, v) for k, v in job.items() if k not in DROP['job'])
    d['cpus'] = max(1, d['cpus'])
    for key in ('agenda', 'p_agenda'):
        if key in d: d[key] = [dict((k, v) for k, v in w.items() if k not in DROP['work']) for w in d[key]]
    if 'subjobs' in d:
        d['subjobs'] = [dict((k, v) for k, v in s.items() if k not in DROP['subjob']) for s in d['subjobs']]
    if 'children' in d: d['children'] = [norm(c) for c in d['children']]
    return d
)";

// After a converter: no exception, or one of the budget errors, or what the builder's
// mapping class raises when taken for a sequence (it has no len(), and its items are
// keys), or the UnicodeEncodeError of a unicode text that does not encode, cleared.
void settled() {
    if (!PyErr_Occurred()) return;
    fuzzPyCheck(PyErr_ExceptionMatches(PyExc_RuntimeError) || PyErr_ExceptionMatches(PyExc_TypeError) ||
                PyErr_ExceptionMatches(PyExc_KeyError) || PyErr_ExceptionMatches(PyExc_UnicodeEncodeError));
    PyErr_Clear();
}

// A new dict made by a converter: held once, by the caller.
VxPyRef fresh(PyObject* made) {
    VxPyRef dict(made);
    fuzzPyCheck(!dict || (PyDict_Check(dict.get()) && Py_REFCNT(dict.get()) == 1));
    return dict;
}

bool equalNormal(PyObject* a, PyObject* b) {
    VxPyRef na(PyObject_CallFunctionObjArgs(fuzzPyGlobal("norm"), a, nullptr));
    VxPyRef nb(PyObject_CallFunctionObjArgs(fuzzPyGlobal("norm"), b, nullptr));
    fuzzPyCheck(na && nb);
    return PyObject_RichCompareBool(na.get(), nb.get(), Py_EQ) == 1;
}

// A job out as a dict, back in and out again: the two dicts agree in normal form.
void jobRoundTrip(VxJob& job) {
    VxPyRef first = fresh(_vx_py_job_dict(&job));
    if (!first) return settled();
    std::unique_ptr<VxJob> back(_vx_py_dict_job(first.get()));
    if (!back) return settled();
    VxPyRef second = fresh(_vx_py_job_dict(back.get()));
    if (!second) return settled();
    fuzzPyCheck(equalNormal(first.get(), second.get()));
}

// Whether job holds at most limit jobs, its children's children included. A value the
// builder folds small may still make tens of thousands of jobs (the converter stops at its
// own bound): those are made and dropped, not written out again, which would take seconds
// under the sanitizers and prove nothing the small ones do not.
bool fewJobs(VxJob& job, int limit) {
    std::vector<VxJob*> todo{&job};
    int seen = 0;
    while (!todo.empty()) {
        VxJob* j = todo.back();
        todo.pop_back();
        if (++seen > limit) return false;
        for (int i = 0; i < j->children().length(); ++i)
            if (j->children().get(i) != nullptr) todo.push_back(j->children().get(i));
    }
    return true;
}

template <class T>
void take(T* record) {
    delete record;
    settled();
}

void convert(PyObject* value) {
    const Py_ssize_t references = Py_REFCNT(value);
    take(_vx_py_dict_work(value));
    take(_vx_py_dict_subjob(value));
    take(_vx_py_dict_callback(value));
    take(_vx_py_dict_pathmap(value));
    take(_vx_py_dict_config(value));
    take(_vx_py_dict_field(value));
    take(_vx_py_dict_filter(value));
    take(_vx_py_dict_query(value));
    take(_vx_py_parse_query(value));
    std::unique_ptr<VxJob> job(_vx_py_dict_job(value));
    settled();
    if (job && fewJobs(*job, 2000)) {
        // Packed and read back, the job writes the same dict.
        VxJob again;
        std::string first, second;
        fuzzRepack(*job, again, first, second);
        VxPyRef a = fresh(_vx_py_job_dict(job.get()));
        settled();
        VxPyRef b = fresh(_vx_py_job_dict(&again));
        settled();
        if (a && b) fuzzPyCheck(equalNormal(a.get(), b.get()));
        jobRoundTrip(*job);
    }
    VxPyRef args(PyTuple_Pack(2, value, value));
    fuzzPyCheck(static_cast<bool>(args));
    take(vxpy::queryFromArgs(args.get()));
    args = VxPyRef(PyTuple_Pack(1, value));
    take(vxpy::queryFromArgs(args.get()));
    args = VxPyRef();
    fuzzPyCheck(Py_REFCNT(value) == references);
}

void values(const std::string& bytes) {
    VxPyRef input(PyString_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
    VxPyRef stack(PyObject_CallFunctionObjArgs(fuzzPyGlobal("build"), input.get(), nullptr));
    fuzzPyCheck(stack && PyList_Check(stack.get()));
    VxPyRef kept(PyObject_CallFunctionObjArgs(fuzzPyGlobal("keep"), stack.get(), nullptr));
    fuzzPyCheck(kept && PyList_Check(kept.get()));
    stack = std::move(kept);
    VxPyRef dicts(PyObject_CallFunctionObjArgs(fuzzPyGlobal("shaped"), input.get(), stack.get(), nullptr));
    fuzzPyCheck(dicts && PyList_Check(dicts.get()));
    for (PyObject* list : {stack.get(), dicts.get()}) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i)
            convert(PyList_GET_ITEM(list, i));
        VxPyRef args(PySequence_Tuple(list));
        fuzzPyCheck(static_cast<bool>(args));
        take(vxpy::queryFromArgs(args.get()));
    }
}

void decoded(std::vector<char>& bytes, bool host, bool xml) {
    std::unique_ptr<VxPack> record(host ? static_cast<VxPack*>(new VxHost()) : new VxJob());
    char* p = bytes.empty() ? nullptr : bytes.data();
    if (xml)
        record->unpackXML(p, static_cast<int>(bytes.size()));
    else
        record->unpack(p, static_cast<int>(bytes.size()));
    if (!host) return jobRoundTrip(static_cast<VxJob&>(*record));
    VxHost& h = static_cast<VxHost&>(*record);
    VxPyRef dict = fresh(_vx_py_host_dict(&h));
    if (!dict) return settled();
    // The host's subjobs go back in as subjobs and out again unchanged.
    PyObject* subjobs = PyDict_GetItemString(dict.get(), "subjobs");
    fuzzPyCheck((subjobs != nullptr) == (h.subjobs().length() > 0));
    for (Py_ssize_t i = 0; subjobs && i < PyList_GET_SIZE(subjobs); ++i) {
        PyObject* s = PyList_GET_ITEM(subjobs, i);
        std::unique_ptr<VxSubjob> back(_vx_py_dict_subjob(s));
        fuzzPyCheck(static_cast<bool>(back));
        VxPyRef again = fresh(_vx_py_subjob_dict(back.get()));
        fuzzPyCheck(static_cast<bool>(again));
        for (const char* key : {"pid", "host", "data", "package", "result", "resultpackage"}) {
            fuzzPyCheck(PyDict_DelItemString(again.get(), key) == 0);
        }
        VxPyRef copy(PyDict_Copy(s));
        for (const char* key : {"pid", "host", "data", "package", "result", "resultpackage"})
            fuzzPyCheck(PyDict_DelItemString(copy.get(), key) == 0);
        fuzzPyCheck(PyObject_RichCompareBool(copy.get(), again.get(), Py_EQ) == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzPyStart(Setup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int road = data[0] % 3;
    if (road == 0) {
        values(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        std::vector<char> bytes(data + 1, data + size);
        decoded(bytes, road == 2, (data[0] / 3) % 2 == 1);
    }
    fuzzPyCheck(!PyErr_Occurred());
    return 0;
}
