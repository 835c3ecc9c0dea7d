#include "api/VxCallSettings.h"

#include "api/VxApiState.h"
#include "api/VxThreadState.h"
#include "config/VxClientConfig.h"

// The configuration the copies of one taking share, read at the first need.
struct VxCallSettings::Reading {
    std::unique_ptr<const VxClientConfig> config;
};

namespace {

const VxCallSettings*& inForce() {
    thread_local const VxCallSettings* settings = nullptr;
    return settings;
}

VxCallSettings::Taken*& innermostCall() {
    thread_local VxCallSettings::Taken* call = nullptr;
    return call;
}

}  // namespace

VxCallSettings::VxCallSettings()
    : _timeout(0), _debugSubmission(false), _reading(std::make_shared<Reading>()) {
    const VxApiState& state = VxApiState::get();
    _supervisor = VxThreadState::supervisor();
    _timeout = state.timeout;
    _clientlogpath = state.clientlogpath;
    _debugSubmission = state.debugString.length() > 0;
}

int VxCallSettings::conversationTimeout() const {
    return _timeout > 0 ? _timeout : config().client_timeout();
}

const VxClientConfig& VxCallSettings::config() const {
    if (!_reading->config) _reading->config.reset(new VxClientConfig());
    return *_reading->config;
}

const VxCallSettings* VxCallSettings::current() { return inForce(); }

VxCallSettings VxCallSettings::here() {
    const VxCallSettings* settings = current();
    return settings != nullptr ? *settings : VxCallSettings();
}

VxCallSettings::InForce::InForce(const VxCallSettings& settings) : _before(inForce()) {
    inForce() = &settings;
}

VxCallSettings::InForce::~InForce() { inForce() = _before; }

VxError& VxCallSettings::errorToRecord() {
    Taken* call = innermostCall();
    if (call == nullptr) return VxApiState::get().errorToChange();
    if (!call->_error) call->_error.reset(new VxError(VxThreadState::lastError()));
    return *call->_error;
}

VxCallSettings::Taken::Taken() : _inForce(_settings), _outer(innermostCall()) { innermostCall() = this; }

VxCallSettings::Taken::~Taken() {
    innermostCall() = _outer;
    if (!_error) return;
    VxApiState::get().setError(*_error);
    // A failure of the thread's own shows through its reference from vxerror() once the
    // call ends. A call that records nothing copies nothing: a long reason recorded by
    // another thread is copied only when this thread asks for it.
    VxThreadState::refreshErrorHere();
}
