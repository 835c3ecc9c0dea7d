/*
 * Keeps one allowance per thread: the outermost scope sets and clears it, and nested scopes leave
 * it untouched.
 */
#include "core/VxDecodeBudget.h"

thread_local VxDecodeBudget::State VxDecodeBudget::_state = {false, false, 0, 0};

VxDecodeBudget::VxDecodeBudget(int64_t inputBytes) : _outer(!_state.open) {
    if (!_outer) return;
    // A negative size counts as empty input, leaving just the spare bytes.
    if (inputBytes < 0) inputBytes = 0;
    _state = {true, false, 0, inputBytes * vxlimit::DecodeBytesPerInputByte + vxlimit::DecodeBytesSpare};
}

VxDecodeBudget::~VxDecodeBudget() {
    if (_outer) _state = {false, false, 0, 0};
}
