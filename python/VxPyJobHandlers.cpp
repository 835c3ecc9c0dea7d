// The job and host queries, submission, and archiving and recovering a job.
#include <memory>

#include "api/VxApi.h"
#include "farm/VxHost.h"
#include "farm/VxQuery.h"
#include "job/VxJob.h"
#include "python/VxPyChecks.h"
#include "python/VxPyHandlers.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyQueryArgs.h"
#include "python/VxPyRecordDicts.h"
#include "python/VxPyRecordList.h"

namespace {

PyObject* jobDicts(VxJobList& jobs) {
    return vxpy::recordList(jobs, [](VxJob& job) { return _vx_py_job_dict(&job); });
}

PyObject* hostDicts(VxHostList& hosts) {
    return vxpy::recordList(hosts, [](VxHost& host) { return _vx_py_host_dict(&host); });
}

// A job or host query: the query the arguments ask, deleted right after the call (the
// interpreter lock still let go), then the list of what arrived. A failed jobinfo raises
// RuntimeError with the library's error, copied as the call ends: another thread's call
// may record its own while this one converts.
template <class List, class Ask, class ToDicts>
PyObject* query(VxPyCall& call, Ask ask, ToDicts toDicts, bool raises) {
    std::unique_ptr<VxQuery> asked(vxpy::queryFromArgs(call.args()));
    if (!asked) return nullptr;
    List list;
    int ok = 0;
    VxString reason;
    return call.library(
        [&] {
            ok = ask(*asked, list);
            asked.reset();
            if (!ok && raises) reason = vxerror().value();
        },
        [&]() -> PyObject* {
            if (!ok && raises) {
                PyErr_SetString(PyExc_RuntimeError, reason.value());
                return nullptr;
            }
            return toDicts(list);
        });
}

// The file path at a positional argument, with its read's exception.
bool pathAt(VxPyCall& call, Py_ssize_t position, VxString& out) {
    return vxpy::path(PyTuple_GET_ITEM(call.args(), position), out);
}

}  // namespace

namespace vxpyhandler {

PyObject* jobinfo(VxPyCall& call) { return query<VxJobList>(call, vxjobinfo, jobDicts, true); }

PyObject* joborder(VxPyCall& call) { return query<VxJobList>(call, vxjoborder, jobDicts, false); }

PyObject* hostinfo(VxPyCall& call) { return query<VxHostList>(call, vxhostinfo, hostDicts, false); }

PyObject* hostorder(VxPyCall& call) { return query<VxHostList>(call, vxhostorder, hostDicts, false); }

PyObject* submit(VxPyCall& call) {
    PyObject* given = nullptr;
    PyObject* flag = nullptr;
    if (!call.parse(&given, &PyBool_Type, &flag)) return nullptr;
    const int sequence = vxpy::isSequence(given);
    if (sequence < 0) return nullptr;
    if (sequence == 0) {
        PyErr_Format(PyExc_TypeError, "submit() argument 1 must be a sequence of job dicts, not %s",
                     Py_TYPE(given)->tp_name);
        return nullptr;
    }
    VxJobList jobs;
    if (!vxpy::readJobs(given, jobs)) return nullptr;
    VxJobList submitted;
    int ok = 0;
    return call.library([&] { ok = vxsubmit(jobs, submitted, flag == Py_True ? 1 : 0); },
                        [&]() -> PyObject* {
                            if (!ok) Py_RETURN_FALSE;
                            return jobDicts(submitted);
                        });
}

PyObject* archivejob(VxPyCall& call) {
    if (PyTuple_GET_SIZE(call.args()) < 3) {
        PyErr_SetString(PyExc_TypeError, "archivejob() takes a path, a job dict and a format");
        return nullptr;
    }
    VxString path;
    if (!pathAt(call, 0, path)) return nullptr;
    std::unique_ptr<VxJob> job(_vx_py_dict_job(PyTuple_GET_ITEM(call.args(), 1)));
    if (!job) return PyErr_Occurred() ? nullptr : PyInt_FromLong(0);
    int format = 0;
    if (!vxpy::integer(PyTuple_GET_ITEM(call.args(), 2), format)) return nullptr;
    if (format != 1 && format != 2) return PyInt_FromLong(0);
    int written = 0;
    return call.library([&] { written = vxarchivejob(path, *job, format); },
                        [&] { return PyInt_FromLong(written > 0 ? 1 : 0); });
}

PyObject* recoverjob(VxPyCall& call) {
    if (PyTuple_GET_SIZE(call.args()) < 1) return PyInt_FromLong(0);
    VxString path;
    if (!pathAt(call, 0, path)) return nullptr;
    VxJob job;
    int read = 0;
    // Format 0: the binary form, else the XML form.
    return call.library([&] { read = vxrecoverjob(path, job, 0); },
                        [&] { return read > 0 ? _vx_py_job_dict(&job) : PyInt_FromLong(0); });
}

}  // namespace vxpyhandler
