#ifndef VX_PYTHON_VXPYINSTANCEARGS_H
#define VX_PYTHON_VXPYINSTANCEARGS_H

#include <Python.h>

class VxPathMap;
class VxSubjob;
class VxWork;

// The argument readers of the job instance's methods, turned into what the library is
// sent. Pure: nothing is sent; they run with the interpreter lock held.
namespace vxpy {

// reportwork's dict: the work item it describes. Absent keys leave their field as it is;
// a text key that holds another type is refused with TypeError naming it. False with an
// exception set.
bool reportedWork(PyObject* dict, VxWork& work);
// reportjob's dict: the subjob it describes, read as reportedWork reads.
bool reportedSubjob(PyObject* dict, VxSubjob& subjob);
// convertpath's map argument: a new path map the caller deletes, or null with an exception
// set (TypeError when the value is no path map dict).
VxPathMap* convertPathMap(PyObject* value);

}  // namespace vxpy

#endif
