#ifndef VX_PYTHON_VXPYADMINARGS_H
#define VX_PYTHON_VXPYADMINARGS_H

#include <Python.h>

#include "core/VxString.h"
#include "farm/VxOrder.h"
#include "farm/VxPreference.h"
#include "python/VxPyCall.h"

// The argument forms of the administration methods read by position, turned into what
// the library is sent. Pure: nothing is sent; they run with the interpreter lock held.
// Those that count their items answer Read, Count (another count: the method's neutral
// value, nothing read) or Failed (an exception set, naming the item).
namespace vxpy {

enum class ItemsRead { Read, Count, Failed };

// updatepassword: one to three str items, by position the password; the user and the
// password; the user, the password and the domain. The password is a secure string.
ItemsRead passwordItems(VxPyCall& call, VxString& user, VxString& password, VxString& domain);
// setpreference: seven items, six str (type, entity path, entity value, tier, preset,
// user) and the mandate, set only by True itself.
ItemsRead setPreferenceItems(VxPyCall& call, VxPreference& preference);
// deletepreference: five str items (type, entity path, tier, preset, user).
ItemsRead deletePreferenceItems(VxPyCall& call, VxPreference& preference);
// getpreferences: two str items (type, entity path).
ItemsRead getPreferenceItems(VxPyCall& call, VxPreference& preference);
// workerlock: an optional filter dict, then the lock text (loose text); further items
// are ignored. False with TypeError when the lock text is missing.
bool workerLockOrder(VxPyCall& call, VxOrder& order);
// The loose texts of the items from position `from` on, joined by "," (the range texts
// of rangesplit and rangechunk). False with the RuntimeError of the call's text bound
// (VxPyCallBudget) when the texts and commas pass what it has left, nothing copied then,
// or with OverflowError past what a string holds.
bool joinedTexts(PyObject* args, Py_ssize_t from, VxString& out);

}  // namespace vxpy

#endif
