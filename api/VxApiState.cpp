/*
 * Keeps the process-wide client state, pairing each new error or supervisor with a raised count,
 * while the caller holds the lock throughout.
 */
#include "api/VxApiState.h"

#include <new>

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
    // Going through the setters raises the counts instead of restarting them, so copies that
    // threads already hold fall behind.
    setSupervisor(VxString());
    timeout = 0;
    clientlogpath = VxString();
    setError(VxError());
    debugString = VxString();
    debugId = 0;
    workSeq.clear();
    installAssignment(nullptr, false);
    develop = 0;
    developIndex = 0;
}

void VxApiState::setError(const VxError& error) {
    copyError(_error, error);
    ++_errorChanges;
}

VxError& VxApiState::errorToChange() {
    // Counted before the caller writes, so the lock must stay held until that write is done.
    ++_errorChanges;
    return _error;
}

void VxApiState::setSupervisor(const VxString& host) {
    _supervisor = host;
    ++_supervisorChanges;
}

void VxApiState::copyError(VxError& to, const VxError& from) {
    try {
        to = from;
    } catch (const std::bad_alloc&) {
        to = VxError(from.integervalue());
    }
}

void VxApiState::installAssignment(VxAssignment* a, bool owned) {
    // Installing the current pointer again deletes nothing; only the ownership flag can change.
    if (ownsAssignment && assignment != a) delete assignment;
    assignment = a;
    ownsAssignment = owned;
}

void _vx_api_reset() {
    VxApiLock lock;
    VxApiState::get().reset();
}
