#ifndef VX_PYTHON_VXPYADMINDICTS_H
#define VX_PYTHON_VXPYADMINDICTS_H

#include <Python.h>

#include "core/VxHostname.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "farm/VxAccess.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxDbField.h"
#include "farm/VxOrder.h"
#include "farm/VxResourceList.h"

// The dicts of the worker and administration orders (in), and of what an administration
// order and a preferences lookup answer (out). They run with the interpreter lock held.
//
// In: every converter first requires a dict (or a subclass); keys it does not know are
// ignored and values of the wrong type read as their kind's neutral value. A null or
// false result with an exception set means the dict could not be read (an item that
// raised when fetched, a text longer than a record holds); without one, that the object
// is no such dict.
//
// "userlist" and "workers" hold a sequence whose items each name one user or worker by
// their loose text. A str or unicode there is one name: a str is also a sequence of its
// characters, and reading it so would make {'userlist': 'bob'} name the users b, o and b.
// The filters with their fields, the names and the configuration sections with their
// options count against the call's budget (VxPyCallBudget): past it the converters fail
// with its RuntimeError.

// Fills order from the dict's "lock", "action" and "filters" (filter dicts; other items
// skipped); false, the order untouched, for a null or non-dict object.
int __vx_py_dict_order(PyObject* object, VxOrder* order);
// A new order from an order dict (any dict), or null.
VxOrder* _vx_py_dict_order(PyObject* object);
// A new administration order: the order keys, then "username", "userdomain", "password",
// "group", "method" (loose texts), "userlist", "workers" (names) and "config" (a dict
// from a name to a configuration dict; values that are no dict are skipped). Or null.
VxAdminOrder* _vx_py_dict_admin_order(PyObject* object);

// The result dict of the result part, made anew, plus "userlist" (a list of texts) when
// the result names users. Null with an exception set when it cannot be built.
PyObject* _vx_py_adminresult_dict(const VxAdminResult* result);
// One entry per field of a preferences row, by the field's MySQL type code: integer
// types an int (or a long), text types a str; another type gives no entry and the line
// "ERROR: unhandled mysql field type[N]" on standard error. Null fields are skipped; a
// later field of the same name replaces an earlier one.
PyObject* _vx_py_dbrow_dict(const VxDbRow* row);

namespace vxpy {

// The integer of a preferences field's text, read as the interpreter reads int(text, 0)
// (0x hexadecimal, a leading 0 octal, an int or else a long); None for a text that is no
// integer, and for one longer than vxlimit::PyRowIntegerChars.
PyObject* rowInteger(const VxString& text);

// New lists and dicts of what the administration and the user, resource and preference
// queries answer; null with an exception set when they cannot be built.
// The texts of a string list, in order.
PyObject* textList(const VxStringList& texts);
// The text of each host name (the host, then ":" and the port when it is not 0).
PyObject* hostTexts(const VxHostnameList& hosts);
// User name to a dict of the user's own mask (under "") and each group's mask by the
// group's name; a later user or group of the same name replaces an earlier one.
PyObject* usersDict(const VxAccessList& users);
// Resource name ("class.name") to the tuple (used, total); a later name replaces.
PyObject* resourcesDict(const VxResourceList& resources);
// One preferences row dict per row, in order.
PyObject* dbrowDicts(const VxDbRows& rows);

}  // namespace vxpy

#endif
