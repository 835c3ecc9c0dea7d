#include "api/VxApiState.h"

#include "api/VxApiLock.h"
#include "api/VxApiTesting.h"
#include "job/VxAssignment.h"

VxApiState& VxApiState::get() {
    // Never destroyed: a function called from another static object's destructor still
    // finds it whole.
    static VxApiState* state = new VxApiState();
    return *state;
}

void VxApiState::reset() {
    supervisor = VxString();
    timeout = 0;
    clientlogpath = VxString();
    error = VxError();
    debugString = VxString();
    debugId = 0;
    workSeq.clear();
    installAssignment(nullptr, false);
    develop = 0;
    developIndex = 0;
}

void VxApiState::installAssignment(VxAssignment* a, bool owned) {
    if (ownsAssignment && assignment != a) delete assignment;
    assignment = a;
    ownsAssignment = owned;
}

void _vx_api_reset() {
    VxApiLock lock;
    VxApiState::get().reset();
}
