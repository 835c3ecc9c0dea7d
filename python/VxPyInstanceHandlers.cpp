// The job instance's methods (its assignment, work items and reports, path conversion)
// and the events on the supervisor.
#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "api/VxApi.h"
#include "core/VxPathMap.h"
#include "job/VxAssignment.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "job/VxWork.h"
#include "python/VxPyConvert.h"
#include "python/VxPyHandlers.h"
#include "python/VxPyInstanceArgs.h"
#include "python/VxPyRecordDicts.h"

namespace {

// The assignment _assignment installed last. The runtime keeps only the pointer, so the
// module deletes it once another assignment is installed (under the binding lock, which
// every installing call holds), and keeps none longer than that. The holder is never
// destroyed: the runtime may still read the assignment while the process exits.
std::unique_ptr<VxAssignment>& installed() {
    static std::unique_ptr<VxAssignment>* const a = new std::unique_ptr<VxAssignment>();
    return *a;
}

void line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The dict of a record the current assignment owns (an empty one without an
// assignment). The record is copied in the library call, under the binding lock that
// every installing call holds, and the copy converted: another thread's call may replace
// the assignment while this one converts.
template <class Record>
PyObject* assignmentRecord(VxPyCall& call, Record* (*current)(), PyObject* (*toDict)(Record*)) {
    std::unique_ptr<Record> copy;
    return call.library(
        [&] {
            if (const Record* record = current()) copy.reset(new Record(*record));
        },
        [&] { return copy ? toDict(copy.get()) : PyDict_New(); });
}

}  // namespace

namespace vxpyhandler {

PyObject* initAssign(VxPyCall& call) {
    return call.library(
        [] {
            _vx_init_assign();
            installed().reset();
        },
        [] { Py_RETURN_NONE; });
}

PyObject* assignment(VxPyCall& call) {
    const Py_ssize_t n = PyTuple_GET_SIZE(call.args());
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(call.args(), i);
        if (!PyString_Check(item)) {
            PyErr_Format(PyExc_TypeError, "_assignment() argument %zd must be a string, not %s", i + 1,
                         Py_TYPE(item)->tp_name);
            return nullptr;
        }
        if (PyString_GET_SIZE(item) > INT_MAX) {
            PyErr_Format(PyExc_OverflowError, "_assignment() argument %zd is too long", i + 1);
            return nullptr;
        }
    }
    Py_ssize_t refused = 0;
    int code = 0;
    return call.library(
        [&] {
            std::unique_ptr<VxAssignment> a(new VxAssignment());
            for (Py_ssize_t i = 0; i < n && refused == 0; ++i) {
                PyObject* item = PyTuple_GET_ITEM(call.args(), i);
                // The decoder's buffer is writable; the str's bytes must stay as they are.
                std::string bytes(PyString_AS_STRING(item), static_cast<size_t>(PyString_GET_SIZE(item)));
                code = a->unpack(&bytes[0], static_cast<int>(bytes.size()));
                if (code != VxPack::Unpacked) refused = i + 1;
            }
            if (refused != 0) return;
            _vx_set_assign(a.get());
            installed() = std::move(a);
        },
        [&]() -> PyObject* {
            if (refused != 0) {
                PyErr_Format(PyExc_ValueError, "_assignment() argument %zd is no packed assignment (code %d)",
                             refused, code);
                return nullptr;
            }
            Py_RETURN_NONE;
        });
}

PyObject* setjob(VxPyCall& call) {
    if (PyTuple_GET_SIZE(call.args()) < 1) return PyInt_FromLong(0);
    VxString path;
    if (!vxpy::path(PyTuple_GET_ITEM(call.args(), 0), path)) return nullptr;
    return call.library(
        [&] {
            _vx_set_job(path);
            installed().reset();
        },
        [] { return PyInt_FromLong(0); });
}

PyObject* jobid(VxPyCall& call) {
    int id = 0;
    return call.library([&] { id = vxjobid(); }, [&] { return PyInt_FromLong(id); });
}

PyObject* subid(VxPyCall& call) {
    int id = 0;
    return call.library([&] { id = vxsubid(); }, [&] { return PyInt_FromLong(id); });
}

PyObject* jobobj(VxPyCall& call) { return assignmentRecord(call, vxjobobj, _vx_py_job_dict); }

PyObject* subjobobj(VxPyCall& call) { return assignmentRecord(call, vxsubjobobj, _vx_py_subjob_dict); }

PyObject* workerpathmap(VxPyCall& call) {
    VxPathMap map;
    return call.library([&] { map = vxworkerpathmap(); }, [&] { return _vx_py_pathmap_dict(&map); });
}

PyObject* requestwork(VxPyCall& call) {
    VxWork work;
    return call.library([&] { vxrequestwork(work); }, [&] { return _vx_py_work_dict(&work); });
}

PyObject* reportwork(VxPyCall& call) {
    if (PyTuple_GET_SIZE(call.args()) < 1) Py_RETURN_NONE;
    PyObject* given = PyTuple_GET_ITEM(call.args(), 0);
    if (!PyDict_Check(given)) {
        line("ERROR: unable to report back work status.");
        Py_RETURN_NONE;
    }
    VxWork work;
    if (!vxpy::reportedWork(given, work)) return nullptr;
    return call.library([&] { vxreportwork(work); }, [] { Py_RETURN_NONE; });
}

PyObject* reportjob(VxPyCall& call) {
    if (PyTuple_GET_SIZE(call.args()) < 1) Py_RETURN_NONE;
    PyObject* given = PyTuple_GET_ITEM(call.args(), 0);
    VxSubjob subjob;
    if (PyString_Check(given) || PyUnicode_Check(given)) {
        VxString name;
        if (!vxpy::text(given, name)) return nullptr;
        subjob.status(VxStatus(name));
    } else if (PyDict_Check(given)) {
        if (!vxpy::reportedSubjob(given, subjob)) return nullptr;
    } else {
        line(
            "ERROR: unable to report back job status-- input not a string representing status or a dict "
            "representing a subjob");
        Py_RETURN_NONE;
    }
    // A status alone is reported as a fresh subjob carrying only that status.
    return call.library([&] { vxreportjob(subjob); }, [] { Py_RETURN_NONE; });
}

PyObject* convertpath(VxPyCall& call) {
    const Py_ssize_t n = PyTuple_GET_SIZE(call.args());
    if (n < 1) {
        PyErr_SetString(PyExc_RuntimeError, "insufficient number of args");
        return nullptr;
    }
    VxString path;
    if (!vxpy::looseText(PyTuple_GET_ITEM(call.args(), 0), path)) return nullptr;
    std::unique_ptr<VxPathMap> map;
    if (n == 2) {
        map.reset(vxpy::convertPathMap(PyTuple_GET_ITEM(call.args(), 1)));
        if (!map) return nullptr;
    }
    VxString local;
    return call.library([&] { local = map ? vxconvertpath(path, *map) : vxconvertpath(path); },
                        [&] { return PyString_FromStringAndSize(local.value(), local.length()); });
}

PyObject* trigger(VxPyCall& call) {
    const char* text = nullptr;
    VxString event;
    if (!call.parse(&text) || !vxpy::text(text, event)) return nullptr;
    int ok = 0;
    return call.library([&] { ok = vxtrigger(event); }, [&] { return PyLong_FromLong(ok); });
}

PyObject* waitfor(VxPyCall& call) {
    const char* text = nullptr;
    int seconds = 0;  // the timeout is optional: without it the wait has no limit
    if (!call.parse(&text, &seconds)) return nullptr;
    VxString triggers;
    if (!vxpy::text(text, triggers)) return nullptr;
    int ok = 0;
    return call.library([&] { ok = vxwaitfor(triggers, seconds); }, [&] { return PyLong_FromLong(ok); });
}

}  // namespace vxpyhandler
