#ifndef VX_PYTHON_VXPYCOMMANDARGS_H
#define VX_PYTHON_VXPYCOMMANDARGS_H

#include <Python.h>

#include <memory>

#include "job/VxCommand.h"

// The argument forms of the job and work commands and of the history, statistics and
// log reads, turned into the command the library sends. Pure: nothing is sent; they run
// with the interpreter lock held.
namespace vxpy {

// The command named by a method's argument tuple: a command dict as the first argument
// (the rest ignored); else an optional filter dict (one filter per key, the values its
// fields) followed by id arguments (str, int or long), each read as job ids and as work
// ids, turning the restrictions off. Null with RuntimeError "incorrect parameter at
// pos[k]" for an id of another type, with RuntimeError naming the bound when the id texts
// together name more ids than the call's budget has left (vxlimit::CommandIds at most) or
// the filters pass it, or when the texts, and the copy of its name each work id gets,
// pass the text bytes it has left (vxlimit::CallTextBytes at most; the texts are counted
// before any is copied, the names before any id is made), or with an exception the
// arguments raised.
std::unique_ptr<VxCommand> commandFromArgs(PyObject* args);

// Takes more ids from the budget of the call (VxPyCallBudget): one call names at most
// vxlimit::CommandIds, its job ids and work ids counted together, whether they come from
// id texts, a command dict or modify's job arguments, and with the other records it
// builds from its arguments. False with the RuntimeError of id texts past that bound.
bool roomForIds(long long more = 1);

// Whether a command built for code names what that code acts on: null when it does, else
// the text of the RuntimeError to raise. Code 0 (history, statistics) needs some id.
const char* commandGap(const VxCommand& command, int code);

// The log request of the standard output and error reads: for each job id text of ids (a
// list or tuple of str or unicode, the text kind) the job id (a missing or any subjob read
// as subjob 0) and the filters "pos" and "len". False with TypeError naming the method's
// first argument when ids is of another form, or with what reading a text raised (a
// unicode that does not encode); command then holds nothing of it.
bool logRequest(const char* method, PyObject* ids, int pos, int len, VxCommand& command);

}  // namespace vxpy

#endif
