/*
 * Holds the Python module's methods as constant rows and builds from them the PyMethodDef array
 * the interpreter reads. A PyMethodDef carries a bare C function with no room for user data, so
 * each row gets its own instance of entry, with the row's index fixed as a template argument. A
 * call thus goes from the interpreter to entry, which hands its row and the arguments to
 * VxPyCall::run. The built array borrows its name and doc texts from the rows, and one count ties
 * the sizes of both.
 */
#include "python/VxPyMethodTable.h"

#include <array>
#include <cstring>
#include <utility>

#include "python/VxPyCall.h"
#include "python/VxPyHandlers.h"

namespace {

// A row may carry this only if its handler's library step touches no Python object, since other
// threads may be running Python code then. archivejob shows the shape: path, job and format are
// read first, the library step uses just those copies, and the int result is made in the second
// function. Like the function addresses and texts, this is a constant, so the rows are complete
// before any code runs.
constexpr VxPyLockRule Released = VxPyLockRule::Released;
// The library step runs with the interpreter lock still held, so a long one stalls other Python
// threads. It is no promise that none of them runs meanwhile: at the end of a wait, VxPyLocks may
// let the interpreter lock go while it waits for another lock.
constexpr VxPyLockRule Kept = VxPyLockRule::Kept;

// clang-format off
const VxPyMethod Rows[] = {
    // Job and work commands, worker list edits.
    {"killwork", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"retirework", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"blockwork", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"unblockwork", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"retrywork", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"requeuework", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"kill", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"top", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"bottom", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"migrate", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"remove", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"interrupt", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"block", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"unblock", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"preempt", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"retry", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"requeue", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"reset", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"suspend", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"resume", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"retire", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"shove", vxpyhandler::idCommand, nullptr, Released, nullptr},
    {"setusers", vxpyhandler::setusers, "sssi", Released, "Set an individual user permissions"},
    {"deleteworkerresources", vxpyhandler::deleteworkerresources, "sO", Released, "Delete specified worker resources"},
    {"deleteworkerproperties", vxpyhandler::deleteworkerproperties, "sO", Released, "Delete specified worker properties"},
    // Queries and logs.
    {"jobinfo", vxpyhandler::jobinfo, nullptr, Released, nullptr},
    {"hostinfo", vxpyhandler::hostinfo, nullptr, Released, nullptr},
    {"joborder", vxpyhandler::joborder, nullptr, Released, nullptr},
    {"hostorder", vxpyhandler::hostorder, nullptr, Released, nullptr},
    {"hist", vxpyhandler::hist, nullptr, Released, nullptr},
    {"stats", vxpyhandler::stats, nullptr, Released, nullptr},
    {"stderr", vxpyhandler::stderrLog, "Oii", Kept, nullptr},
    {"stdout", vxpyhandler::stdoutLog, "Oii", Kept, nullptr},
    {"getresources", vxpyhandler::getresources, nullptr, Released, "Get dict of all global and license resources"},
    {"getusers", vxpyhandler::getusers, nullptr, Released, "Get the user permissions"},
    {"getpreferences", vxpyhandler::getpreferences, nullptr, Kept, "get central preferences specified by path"},
    // Job instance, jobs, triggers, client settings and pings.
    {"_init_assign", vxpyhandler::initAssign, nullptr, Kept, nullptr},
    {"modify", vxpyhandler::modify, nullptr, Released, nullptr},
    {"command", vxpyhandler::command, nullptr, Kept, nullptr},
    {"submit", vxpyhandler::submit, "OO!", Released, nullptr},
    {"archivejob", vxpyhandler::archivejob, nullptr, Released, nullptr},
    {"recoverjob", vxpyhandler::recoverjob, nullptr, Released, nullptr},
    {"waitfor", vxpyhandler::waitfor, "s|i", Kept, nullptr},
    {"trigger", vxpyhandler::trigger, "s", Kept, nullptr},
    {"CONST", vxpyhandler::CONST, "s", Kept, nullptr},
    {"_assignment", vxpyhandler::assignment, nullptr, Kept, nullptr},
    {"_setjob", vxpyhandler::setjob, nullptr, Kept, nullptr},
    {"requestwork", vxpyhandler::requestwork, nullptr, Released, nullptr},
    {"reportwork", vxpyhandler::reportwork, nullptr, Released, nullptr},
    {"reportjob", vxpyhandler::reportjob, nullptr, Released, nullptr},
    {"workerpathmap", vxpyhandler::workerpathmap, nullptr, Released, "Returns this worker's pathmap"},
    {"jobobj", vxpyhandler::jobobj, nullptr, Released, nullptr},
    {"subjobobj", vxpyhandler::subjobobj, nullptr, Released, nullptr},
    {"jobid", vxpyhandler::jobid, nullptr, Released, nullptr},
    {"subid", vxpyhandler::subid, nullptr, Released, nullptr},
    {"version", vxpyhandler::version, nullptr, Released, nullptr},
    {"convertpath", vxpyhandler::convertpath, nullptr, Kept, "Convert the input path to the local path"},
    {"setsupervisor", vxpyhandler::setsupervisor, "s", Released, "Set the Vexo supervisor hostname or ipaddress"},
    {"getsupervisor", vxpyhandler::getsupervisor, nullptr, Released, "Get the Vexo supervisor hostname or ipaddress"},
    {"settimeout", vxpyhandler::settimeout, "i", Released, "Set the client timeout value (milliseconds)"},
    {"gettimeout", vxpyhandler::gettimeout, nullptr, Released, "Get the client timeout value (milliseconds)"},
    {"setlogpath", vxpyhandler::setlogpath, "s", Released, "Set the Vexo client logpath"},
    {"getlogpath", vxpyhandler::getlogpath, nullptr, Released, "Get the Vexo client logpath"},
    {"error", vxpyhandler::error, nullptr, Released, "Current error"},
    {"ping", vxpyhandler::ping, "z", Released, "Ping the Vexo supervisor"},
    {"workerping", vxpyhandler::workerping, "s", Released, "Ping a specific worker"},
    {"hostping", vxpyhandler::hostping, "si", Released, "Ping a specific host on a sepecified port"},
    {"currenttime", vxpyhandler::currenttime, nullptr, Released, "Current time (timestamp) of the supervisor"},
    // Configuration, text utilities and administration.
    {"workerlock", vxpyhandler::workerlock, nullptr, Released, nullptr},
    {"rangesplit", vxpyhandler::rangesplit, nullptr, Kept, nullptr},
    {"rangechunk", vxpyhandler::rangechunk, nullptr, Kept, nullptr},
    {"updatepassword", vxpyhandler::updatepassword, nullptr, Released, "Update the user's system password with Vexo"},
    {"checkpassword", vxpyhandler::checkpassword, nullptr, Released, "Check if user has a valid password registered with Vexo"},
    {"jobtypeavailable", vxpyhandler::jobtypeavailable, nullptr, Kept, nullptr},
    {"jobconfig", vxpyhandler::jobconfig, nullptr, Kept, nullptr},
    {"updateresource", vxpyhandler::updateresource, "sii", Released, "Update used/total counts for a dynamic global license resource"},
    {"supervisorconfig", vxpyhandler::supervisorconfig, nullptr, Released, "Gets the config for the Supervisor"},
    {"workerconfig", vxpyhandler::workerconfig, "s", Released, "Gets the config for the specified Worker"},
    {"localconfig", vxpyhandler::localconfig, nullptr, Released, "Gets the config for the local machine"},
    {"encryptpassword", vxpyhandler::encryptpassword, "s", Kept, "Take a string and return an encrypted password string"},
    {"isadmin", vxpyhandler::isadmin, nullptr, Released, "Return True if user is a Vexo admin"},
    {"configDictToStr", vxpyhandler::configDictToStr, nullptr, Kept,
     "Determines the conf string based on the passed in dict and str template"},
    {"configStrToDict", vxpyhandler::configStrToDict, "s", Kept, "Determines the conf dict based on the passed in string"},
    {"packageStrToDict", vxpyhandler::packageStrToDict, "s", Kept,
     "Internal function. Take the raw MySQL job package string and convert it to a python dict"},
    {"admincommandstr", vxpyhandler::admincommandstr, "s", Kept, "Send the vxadmin command string to the supervisor"},
    {"admincommand", vxpyhandler::admincommand, nullptr, Kept, "Send the vxadmin command to the supervisor"},
    {"updateworkerresources", vxpyhandler::updateworkerresources, "ss", Released, "Update used/total counts of worker resources"},
    {"updateworkerproperties", vxpyhandler::updateworkerproperties, "ss", Released, "Update value of worker properties"},
    {"setpreference", vxpyhandler::setpreference, nullptr, Kept, "set a single central preference, specified by path"},
    {"deletepreference", vxpyhandler::deletepreference, nullptr, Kept, "delete a single central preference"},
};
// clang-format on
static_assert(sizeof Rows / sizeof Rows[0] == vxpytable::MethodCount, "one row per method");

// The interpreter's entry of row I: the row's handler in the handler frame.
template <size_t I>
PyObject* entry(PyObject* /*module*/, PyObject* args) {
    // Passing the row matters where rows share a handler: kill and retire both name idCommand, and
    // only their rows differ. The result goes to the interpreter untouched, so a null must come
    // with an exception set.
    return VxPyCall::run(Rows[I], args);
}

// The argument's value is never used; its type alone supplies the indexes I, from 0 up to one less
// than the row count.
template <size_t... I>
std::array<PyMethodDef, sizeof...(I) + 1> makeTable(std::index_sequence<I...>) {
    // The pack expands to one element per row, in row order: index 0 gives "killwork" with
    // entry<0> and a null doc. METH_VARARGS makes the interpreter refuse keyword arguments before
    // entry is reached. The casts only drop const; the pointers still lead to string literals,
    // which must not be written. The interpreter stops at the null name of the last element, so
    // that element has to stay last.
    return {{{const_cast<char*>(Rows[I].name), entry<I>, METH_VARARGS, const_cast<char*>(Rows[I].doc)}...,
             {nullptr, nullptr, 0, nullptr}}};
}

}  // namespace

namespace vxpytable {

// Unlike the interpreter's table, this array has no closing null row, so a caller must stop after
// MethodCount rows.
const VxPyMethod* methods() { return Rows; }

// The name must not be null, as strcmp reads it. The match is exact and case-sensitive, so "kill"
// does not find "killwork".
const VxPyMethod* find(const char* name) {
    // Bound by reference, so the address returned is that of the row itself and stays valid for
    // the life of the process. Names must be unique: the assertion above checks only how many rows
    // there are, and for a repeated name this scan would give the first row while the module would
    // keep the last.
    for (const VxPyMethod& row : Rows)
        if (std::strcmp(row.name, name) == 0) return &row;
    // An unknown name sets no Python exception, so a caller that reports it to Python has to raise
    // one itself.
    return nullptr;
}

// The interpreter's function objects keep pointers into this table, so it must outlive them and
// may not be a temporary or move.
PyMethodDef* interpreterTable() {
    // Built on the first call and reused after that. The extra element is the closing null row: a
    // count of 3 would give indexes 0, 1 and 2 and an array of 4.
    static std::array<PyMethodDef, MethodCount + 1> table =
        makeTable(std::make_index_sequence<MethodCount>());
    // This is the shared table, not a copy, so a write through the pointer would show to every
    // later caller.
    return table.data();
}

}  // namespace vxpytable
