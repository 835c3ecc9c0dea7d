#ifndef VX_PYTHON_VXPYRECORDDICTS_H
#define VX_PYTHON_VXPYRECORDDICTS_H

#include <Python.h>

class VxCallback;
class VxConfig;
class VxHost;
class VxJob;
class VxPathMap;
class VxSubjob;
class VxWork;

// The module's record-to-dict converters, internal to it: each returns a new dict, or
// null with an exception set when it cannot be built (out of memory, a package text that
// cannot be read back, a job tree deeper than vxlimit::PyJobNesting). They run with the
// interpreter lock held. A null record gives an empty dict, except for the job and the
// host, which expect one.
#define VXPY_INTERNAL __attribute__((visibility("hidden")))

VXPY_INTERNAL PyObject* _vx_py_job_dict(VxJob* job);
VXPY_INTERNAL PyObject* _vx_py_work_dict(VxWork* work);
VXPY_INTERNAL PyObject* _vx_py_subjob_dict(VxSubjob* subjob);
VXPY_INTERNAL PyObject* _vx_py_callback_dict(VxCallback* callback);
VXPY_INTERNAL PyObject* _vx_py_pathmap_dict(VxPathMap* map);
VXPY_INTERNAL PyObject* _vx_py_config_dict(VxConfig* section);
VXPY_INTERNAL PyObject* _vx_py_host_dict(VxHost* host);

#endif
