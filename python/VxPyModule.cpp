#include "python/VxPyModule.h"

#include "config/VxDefaults.h"
#include "core/VxInterrupt.h"
#include "core/VxString.h"
#include "python/VxPyCall.h"
#include "python/VxPyLocks.h"
#include "python/VxPyMethodTable.h"
#include "python/VxPySignalPipe.h"

namespace {

struct IntConstant {
    const char* name;
    long value;
};

struct TextConstant {
    const char* name;
    int defaultNumber;  // the built-in default that gives the text
};

// The module's constants, in the order they are added.
const IntConstant IntConstants[] = {
    {"VX_API_BINARY", 1},  // binary record format of archive files
    {"VX_API_XML", 2},     // XML record format of archive files
    // Unix time of the record times' epoch, 2000-01-01 05:00:00 UTC.
    {"VX_TIME_EPOCH_OFFSET", 946702800},
    {"VX_REVERSE", 1},
};

const TextConstant TextConstants[] = {
    {"VX_CLIENT_DEFAULT_CONF", VX_DEFAULT_CLIENT_CONFIG},
    {"VX_SUPERVISOR_CONFIG_DEFAULT_WORKER_CONFIGFILE", VX_DEFAULT_SUPERVISOR_WORKER_CONFIG},
    {"VX_SUPERVISOR_CONFIG_DEFAULT_LOGPATH", VX_DEFAULT_SUPERVISOR_LOGPATH},
    {"VX_WORKER_CONFIG_DEFAULT_LOGFILE", VX_DEFAULT_WORKER_LOGFILE},
    {"VX_SUPERVISOR_CONFIG_DEFAULT_LOGFILE", VX_DEFAULT_SUPERVISOR_LOGFILE},
};

// The interpreter's API version the module is built for.
constexpr int InterpreterApi = 1013;

}  // namespace

void init_vxModule(const char* name) {
    PyObject* module = Py_InitModule4(const_cast<char*>(name), vxpytable::interpreterTable(), nullptr,
                                      nullptr, InterpreterApi);
    if (!module) return;
    // The library's waits hold none of the module's locks, and a fork finds none held by a
    // thread the child will not have.
    VxPyLocks::install();
    // Ctrl-C ends the library's waits where the script's signal handler raises, also one
    // that came while the library was busy between two waits.
    VxInterrupt::question(VxPyCall::signalRaised);
    VxPySignalPipe::install();
    for (const IntConstant& c : IntConstants)
        if (PyModule_AddIntConstant(module, c.name, c.value) != 0) return;
    for (const TextConstant& c : TextConstants) {
        const VxString text = vx_default_string(c.defaultNumber);
        if (PyModule_AddStringConstant(module, c.name, text.value()) != 0) return;
    }
}

PyMODINIT_FUNC init_vx() { init_vxModule("_vx"); }
PyMODINIT_FUNC init_vx22() { init_vxModule("_vx22"); }
PyMODINIT_FUNC init_vx23() { init_vxModule("_vx23"); }
PyMODINIT_FUNC init_vx24() { init_vxModule("_vx24"); }
PyMODINIT_FUNC init_vx25() { init_vxModule("_vx25"); }
PyMODINIT_FUNC init_vx26() { init_vxModule("_vx26"); }
PyMODINIT_FUNC init_vx27() { init_vxModule("_vx27"); }
