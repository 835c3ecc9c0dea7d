#include "net/VxFrameReader.h"

#include <cstring>

#include "core/VxPack.h"
#include "core/VxRegrow.h"

using namespace vxframe;

VxFrameReader::~VxFrameReader() {
    delete[] _buffer;
    delete[] _message;
}

char* VxFrameReader::space(size_t& room) {
    room = 0;
    if (_status != NeedMore) return nullptr;
    if (_at < HeaderBytes) {
        room = _at == 0 ? 1 : 4;
        return _head + _at;
    }
    // The buffer grows as the bytes come, so a header that announces a large body costs
    // nothing until the body comes.
    if (_filled == _capacity && !_grow(bodyCapacity(_capacity, static_cast<size_t>(_z)))) return nullptr;
    room = _capacity - _filled;
    return _buffer + _filled;
}

VxFrameReader::Status VxFrameReader::commit(size_t n) {
    if (_status != NeedMore) return _status;
    return _at < HeaderBytes ? _header(n) : _body(n);
}

VxFrameReader::Status VxFrameReader::feed(const char* data, size_t n) {
    if (_status != NeedMore) return _status;
    if (n == 0) return commit(0);
    while (n > 0 && _status == NeedMore) {
        size_t k;
        if (_at < HeaderBytes) {
            size_t room;
            char* p = space(room);
            k = n < room ? n : room;
            std::memcpy(p, data, k);
            _header(k);
        } else {
            const size_t left = static_cast<size_t>(_z) - _filled;
            k = n < left ? n : left;
            // The whole body in this read and none of it before: restored where it stands.
            if (_filled == 0 && k == left) return _restore(data);
            // Bytes at hand are all there is to keep: the buffer takes them, and at least
            // doubles, so that many small reads still cost time in proportion to the body.
            if (_capacity - _filled < k) {
                const size_t doubled = 2 * _capacity < left + _filled ? 2 * _capacity : left + _filled;
                if (!_grow(_filled + k > doubled ? _filled + k : doubled)) break;
            }
            std::memcpy(_buffer + _filled, data, k);
            _body(k);
        }
        data += k;
        n -= k;
    }
    return _status;
}

VxFrameReader::Status VxFrameReader::fail(int e) {
    if (_status != NeedMore) return _status;
    _systemError = e;
    if (_at == 0) return _finish(ReceiveFailed);
    return _finish(_at < HeaderBytes ? LengthNotRead : BodyShort);
}

VxString VxFrameReader::reason() const {
    if (_error != ReceiveFailed && _error != LengthNotRead) return VxString();
    if (_systemError != 0) return errorText(_systemError);
    if (_cut == 0) return VxString("connection closed by peer");
    return VxString(static_cast<int>(_cut)) + " of 4 bytes in one read";
}

char* VxFrameReader::take(int& length) {
    length = 0;
    if (_message == nullptr) return nullptr;
    char* out = _message;
    _message = nullptr;
    length = _l;
    return out;
}

// Moves the body bytes into a new buffer of capacity bytes; without memory for it the
// frame fails.
bool VxFrameReader::_grow(size_t capacity) {
    if (!vx_regrow(_buffer, _filled, capacity)) {
        _finish(NoMemory);
        return false;
    }
    _capacity = capacity;
    return true;
}

VxFrameReader::Status VxFrameReader::_finish(int error) {
    _status = Failed;
    _error = error;
    delete[] _buffer;
    _buffer = nullptr;
    _capacity = _filled = 0;
    return _status;
}

// One read of a header field: the version byte, or one of the two lengths.
VxFrameReader::Status VxFrameReader::_header(size_t n) {
    const size_t field = _at == 0 ? 1 : 4;
    if (n == 0) return _finish(_at == 0 ? BlankMessage : LengthNotRead);
    if (n < field) {
        _cut = n;
        return _finish(LengthNotRead);
    }
    _at += field;
    if (_at == 1) {
        _version = static_cast<signed char>(_head[0]);
        return checkVersion(static_cast<unsigned char>(_head[0])) == None ? NeedMore : _finish(BadVersion);
    }
    if (_at == 5) {
        _z = _rc_int32(_head + 1);
        return _z > 0 ? NeedMore : _finish(NoData);
    }
    _l = _rc_int32(_head + 5);
    if (_l <= 0) return _finish(NoData);
    // Every length is checked before the body buffer is made.
    const int error = checkLengths(_z, _l);
    return error == None ? NeedMore : _finish(error);
}

VxFrameReader::Status VxFrameReader::_body(size_t n) {
    if (n == 0) return _finish(BodyShort);
    _filled += n;
    return _filled < static_cast<size_t>(_z) ? NeedMore : _restore(_buffer);
}

VxFrameReader::Status VxFrameReader::_restore(const char* body) {
    int error;
    _message = restoreBody(const_cast<char*>(body), _z, _l, error);
    if (_message == nullptr) return _finish(error);
    delete[] _buffer;
    _buffer = nullptr;
    _capacity = _filled = 0;
    _status = Done;
    return _status;
}
