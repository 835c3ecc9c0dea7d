#ifndef VX_PYTHON_VXPYJOBDICT_H
#define VX_PYTHON_VXPYJOBDICT_H

#include <Python.h>

#include "python/VxPyJobConversion.h"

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
// fail with its RuntimeError past it; _vx_py_dict_job counts the job in the budget's job
// conversion. They run with the interpreter lock held and keep no reference to what they
// read.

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

// The jobs of each job dict of a sequence appended to jobs, in order (items that are no
// dicts skipped), in the call's job conversion: all of them and their children together
// within what its bounds have left. False with an exception set when an item raised or a bound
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
