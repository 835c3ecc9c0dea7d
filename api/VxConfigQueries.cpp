// The configuration a supervisor or a worker runs with.
#include "api/VxConfigQueries.h"

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"

// Fetches configurations with one VxCall per request; the public functions hold the client lock
// until run has returned.
int vxsupervisorconfig(VxConfig& out) {
    VxApiLock lock;
    VxCall call(vxrow::supervisorconfig);
    return call.run(out);
}

int vx_workerconfig_unlocked(const VxString& host, VxConfig& out) {
    VxCall call(vxrow::workerconfig);
    // The call is given its host before run starts the conversation.
    call.host(host);
    return call.run(out);
}

int vxworkerconfig(const VxString& host, VxConfig& out) {
    VxApiLock lock;
    return vx_workerconfig_unlocked(host, out);
}
