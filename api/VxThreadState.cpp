#include "api/VxThreadState.h"

#include <pthread.h>

#include "api/VxApiState.h"

namespace {

// This thread's copies; null until the first need. A plain pointer, which no destructor
// ends: a destructor that runs while the thread ends still finds it.
thread_local VxThreadState* t_state = nullptr;

// The key whose destructor deletes a thread's copies when it ends, after the thread's
// thread_local objects, and again for copies a later destructor made anew. Without one
// (the process has used up its keys) the copies of an ending thread stay allocated.
struct EndKey {
    pthread_key_t key;
    bool made;
};

}  // namespace

void VxThreadState::forget(void* state) {
    if (t_state == state) t_state = nullptr;
    delete static_cast<VxThreadState*>(state);
}

VxThreadState& VxThreadState::here() {
    static const EndKey end = [] {
        EndKey k{};
        k.made = pthread_key_create(&k.key, forget) == 0;
        return k;
    }();
    if (t_state == nullptr) {
        t_state = new VxThreadState();
        if (end.made) pthread_setspecific(end.key, t_state);
    }
    return *t_state;
}

VxError& VxThreadState::errorHere() {
    VxThreadState& state = here();
    state.refreshError();
    return state._error;
}

VxString& VxThreadState::supervisorHere() {
    VxThreadState& state = here();
    state.refreshSupervisor();
    return state._supervisor;
}

void VxThreadState::refreshErrorHere() {
    if (t_state != nullptr) t_state->refreshError();
}

void VxThreadState::refreshSupervisorHere() {
    if (t_state != nullptr) t_state->refreshSupervisor();
}

const VxError& VxThreadState::lastError() {
    const VxApiState& state = VxApiState::get();
    if (t_state != nullptr && t_state->_errorSeen == state.errorChanges()) return t_state->_error;
    return state.error();
}

const VxString& VxThreadState::supervisor() {
    const VxApiState& state = VxApiState::get();
    if (t_state != nullptr && t_state->_supervisorSeen == state.supervisorChanges())
        return t_state->_supervisor;
    return state.supervisor();
}

void VxThreadState::refreshError() {
    const VxApiState& state = VxApiState::get();
    if (_errorSeen == state.errorChanges()) return;
    VxApiState::copyError(_error, state.error());
    _errorSeen = state.errorChanges();
}

void VxThreadState::refreshSupervisor() {
    const VxApiState& state = VxApiState::get();
    if (_supervisorSeen == state.supervisorChanges()) return;
    _supervisor = state.supervisor();
    _supervisorSeen = state.supervisorChanges();
}
