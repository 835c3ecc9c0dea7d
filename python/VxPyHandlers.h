#ifndef VX_PYTHON_VXPYHANDLERS_H
#define VX_PYTHON_VXPYHANDLERS_H

#include "python/VxPyCall.h"

// The handlers of the module's methods, one per method, named after it.
namespace vxpyhandler {

PyObject* CONST(VxPyCall& call);
PyObject* packageStrToDict(VxPyCall& call);

// Configuration, text utilities, administration; users, resources and preferences.
PyObject* workerlock(VxPyCall& call);
PyObject* rangesplit(VxPyCall& call);
PyObject* rangechunk(VxPyCall& call);
PyObject* updatepassword(VxPyCall& call);
PyObject* checkpassword(VxPyCall& call);
PyObject* jobtypeavailable(VxPyCall& call);
PyObject* jobconfig(VxPyCall& call);
PyObject* updateresource(VxPyCall& call);
PyObject* supervisorconfig(VxPyCall& call);
PyObject* workerconfig(VxPyCall& call);
PyObject* localconfig(VxPyCall& call);
PyObject* encryptpassword(VxPyCall& call);
PyObject* isadmin(VxPyCall& call);
PyObject* configDictToStr(VxPyCall& call);
PyObject* configStrToDict(VxPyCall& call);
PyObject* admincommandstr(VxPyCall& call);
PyObject* admincommand(VxPyCall& call);
PyObject* updateworkerresources(VxPyCall& call);
PyObject* updateworkerproperties(VxPyCall& call);
PyObject* setpreference(VxPyCall& call);
PyObject* deletepreference(VxPyCall& call);
PyObject* getresources(VxPyCall& call);
PyObject* getusers(VxPyCall& call);
PyObject* getpreferences(VxPyCall& call);

// The client's settings, identity and pings (VxPyClientHandlers.cpp).
PyObject* version(VxPyCall& call);
PyObject* setsupervisor(VxPyCall& call);
PyObject* getsupervisor(VxPyCall& call);
PyObject* settimeout(VxPyCall& call);
PyObject* gettimeout(VxPyCall& call);
PyObject* setlogpath(VxPyCall& call);
PyObject* getlogpath(VxPyCall& call);
PyObject* error(VxPyCall& call);
PyObject* ping(VxPyCall& call);
PyObject* workerping(VxPyCall& call);
PyObject* hostping(VxPyCall& call);
PyObject* currenttime(VxPyCall& call);

// Job and host queries, submission, archiving and recovering a job.
PyObject* jobinfo(VxPyCall& call);
PyObject* joborder(VxPyCall& call);
PyObject* hostinfo(VxPyCall& call);
PyObject* hostorder(VxPyCall& call);
PyObject* submit(VxPyCall& call);
PyObject* archivejob(VxPyCall& call);
PyObject* recoverjob(VxPyCall& call);

// Job and work commands, history, statistics and logs, command and modify, list edits
// (stdout and stderr are the C library's names, hence the suffix).
PyObject* idCommand(VxPyCall& call);  // the 22 job and work commands, by the method's name
PyObject* hist(VxPyCall& call);
PyObject* stats(VxPyCall& call);
PyObject* stdoutLog(VxPyCall& call);
PyObject* stderrLog(VxPyCall& call);
PyObject* command(VxPyCall& call);
PyObject* modify(VxPyCall& call);
PyObject* deleteworkerresources(VxPyCall& call);
PyObject* deleteworkerproperties(VxPyCall& call);
PyObject* setusers(VxPyCall& call);

// The job instance and the events on the supervisor (VxPyInstanceHandlers.cpp).
PyObject* initAssign(VxPyCall& call);
PyObject* assignment(VxPyCall& call);
PyObject* setjob(VxPyCall& call);
PyObject* jobid(VxPyCall& call);
PyObject* subid(VxPyCall& call);
PyObject* jobobj(VxPyCall& call);
PyObject* subjobobj(VxPyCall& call);
PyObject* workerpathmap(VxPyCall& call);
PyObject* requestwork(VxPyCall& call);
PyObject* reportwork(VxPyCall& call);
PyObject* reportjob(VxPyCall& call);
PyObject* convertpath(VxPyCall& call);
PyObject* trigger(VxPyCall& call);
PyObject* waitfor(VxPyCall& call);

}  // namespace vxpyhandler

#endif
