#ifndef VX_PYTHON_VXPYCOMMANDDICTS_H
#define VX_PYTHON_VXPYCOMMANDDICTS_H

#include <Python.h>

#include "farm/VxModifyCommand.h"
#include "job/VxCommand.h"

// The dicts with which scripts say what a command or a modification acts on. Every
// converter first requires a dict (or a subclass); keys it does not know are ignored and
// values of the wrong type read as their kind's neutral value. A null or false result
// with an exception set means the dict could not be read (an item that raised when
// fetched, a text longer than a record holds); without one, that the object is no such
// dict.
//
// "jobids", "workids" and "groups" hold a sequence whose items each name one id or group
// by their loose text. A str or unicode there is one item: a str is also a sequence of
// its characters, and reading it so would make {'jobids': '12'} name jobs 1 and 2, which
// a kill or remove would then hit. The ids under "jobids" and "workids", the groups, the
// filters with their fields and modify's fields count against the call's budget
// (VxPyCallBudget), ids and other records alike: past it the converters fail with its
// RuntimeError.

// Fills command from the dict's command keys; false, the command untouched, for a null
// or non-dict object.
int __vx_py_dict_command(PyObject* object, VxCommand* command);
// A new command from a command dict (any dict), or null.
VxCommand* _vx_py_dict_command(PyObject* object);
// A new command when the object is a command dict: a dict holding "restrictions",
// "background", "limit" or "action" (whatever the value), or a sequence under "filters",
// "jobids", "workids" or "groups"; else null.
VxCommand* _vx_py_parse_command(PyObject* object);
// A new modify command: the command keys of the same dict, "job", then either the field
// names under "fields" or the attribute keys, each of which appends its field and sets
// its attribute in the command's job. Null when the dict holds neither.
VxModifyCommand* _vx_py_dict_modifycommand(PyObject* object);

namespace vxpy {

// How many ids a command dict names under "jobids" and "workids" as far as that is known
// without running Python code (a str or unicode is one, an exact list or tuple its items,
// other values are counted as their ids are made); 0 for anything but a dict of plain str
// keys, whose lookups would run code; -1 with an exception when a key cannot be made.
Py_ssize_t plainIdCount(PyObject* object);

}  // namespace vxpy

#endif
