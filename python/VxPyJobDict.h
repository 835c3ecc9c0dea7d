#ifndef VX_PYTHON_VXPYJOBDICT_H
#define VX_PYTHON_VXPYJOBDICT_H

#include <Python.h>

#include "core/VxLimits.h"
#include "python/VxPyAllowance.h"
#include "python/VxPyKeyTable.h"

class VxCallback;
class VxConfig;
class VxEnv;
class VxField;
class VxFilter;
class VxJob;
class VxJobList;
class VxPathMap;
class VxQuery;
class VxSubjob;
class VxWork;

// The module's dict converters for other users of the module: a job and what hangs off
// it, a path map, a configuration section, and the field, filter and query dicts that
// describe what a query or command acts on.
//
// Each takes one Python object (null allowed) and returns a new record that the caller
// owns and deletes, or null: for a null object or one that is no dict (a dict subclass
// is taken), for a path map whose "directmap" is no dict, and when the conversion failed
// (an overlong text, a package that cannot be packed, a job tree deeper than
// vxlimit::PyJobNesting or past the bounds of a JobConversion); only the failure leaves an
// exception set. Values of the wrong type become the neutral value of their kind; items
// of record lists that are no dicts are skipped. The field, filter, query, path map and
// configuration readers count what they build in the call's budget (VxPyCallBudget) and
// fail with its RuntimeError past it. They run with the interpreter lock held and keep no
// reference to what they read.

VxJob* _vx_py_dict_job(PyObject* object);
VxWork* _vx_py_dict_work(PyObject* object);
VxSubjob* _vx_py_dict_subjob(PyObject* object);
VxCallback* _vx_py_dict_callback(PyObject* object);
VxPathMap* _vx_py_dict_pathmap(PyObject* object);
VxConfig* _vx_py_dict_config(PyObject* object);
VxField* _vx_py_dict_field(PyObject* object);
VxFilter* _vx_py_dict_filter(PyObject* object);
VxQuery* _vx_py_dict_query(PyObject* object);
// A query when object is a dict holding a sequence under "fields" or "filters"; else null
// (the argument has another form).
VxQuery* _vx_py_parse_query(PyObject* object);

namespace vxpy {

// What one conversion of job dicts may still make and walk: jobs by their count, what they
// carry by its bytes, and the items walked on the way (vxlimit::PyJobRecords,
// PyConversionBytes, PyConversionItems). A dict may hold the same child, agenda, text or
// environment many times and each copy is built anew (the wire has no sharing), so the
// depth or the jobs alone would let a few shared objects ask for gigabytes.
class JobConversion {
public:
    // Each false with RuntimeError naming its bound once the conversion would pass it.
    bool job() { return _jobs.take(1, "job dicts hold more than %lld jobs"); }
    bool bytes(long long n) {
        return _bytes.take(n, "job dicts carry more than %lld bytes of records and texts");
    }
    bool items(long long n) { return _items.take(n, "job dicts hold more than %lld items"); }
    // A value read into a record: its text and the package nodes it walked.
    bool take(const VxPyScalar& value) { return bytes(value.text.length()) && items(value.walked); }

private:
    VxPyAllowance _jobs{vxlimit::PyJobRecords};
    VxPyAllowance _bytes{vxlimit::PyConversionBytes};
    VxPyAllowance _items{vxlimit::PyConversionItems};
};

// The jobs of each job dict of a sequence appended to jobs, in order (items that are no
// dicts skipped), as one conversion: all of them and their children together within the
// bounds of a JobConversion. False with an exception set when an item raised or a bound
// was met; jobs may then hold the jobs of earlier items.
bool readJobs(PyObject* sequence, VxJobList& jobs);
// The job of a job dict as part of a conversion (as _vx_py_dict_job).
VxJob* readJob(PyObject* object, JobConversion& conversion);
// Sets each text pair of dict into env in place of what holds the same name, else
// appended, in the dict's order (two keys may still name one variable: texts end at their
// first NUL byte), each counted in conversion as an item and by its bytes. The
// environment finds a name through its index, so this stays linear. False with an
// exception set when a text cannot be read or a bound is met.
bool readEnv(PyObject* dict, VxEnv& env, JobConversion& conversion);

}  // namespace vxpy

#endif
