#ifndef VX_PYTHON_VXPYQUERYARGS_H
#define VX_PYTHON_VXPYQUERYARGS_H

#include <Python.h>

#include "job/VxFilter.h"

class VxQuery;

namespace vxpy {

// The query that the positional arguments of a job or host query ask (args a tuple), or
// null with an exception set. Pure: nothing is sent.
//
// A first argument that is a query dict (a sequence under "fields" or "filters") is the
// whole query. Otherwise the query starts empty: a first argument that is a tuple or list
// gives one field per item (its text; a leading ~ = > < % or * its sign; None an empty
// field), and the argument after it (the first argument when there was no field list),
// when it is a dict, gives one filter per key, named by the key, with one field per item
// of a tuple or list value that is not None, else one field of the value. Every other
// argument is ignored. The fields and filters count against the call's budget
// (VxPyCallBudget), and past it the query is refused with its RuntimeError.
VxQuery* queryFromArgs(PyObject* args);

// The filter dict of the query and command argument forms: appends one filter per key of
// dict, in the dict's order, as above. False with an exception set (an overlong text, or
// the RuntimeError of the call's budget, VxPyCallBudget, in which every filter and every
// item of a value's list counts).
bool appendFilters(PyObject* dict, VxFilterList& filters);

}  // namespace vxpy

#endif
