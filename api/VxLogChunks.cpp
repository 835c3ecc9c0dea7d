#include "api/VxLogChunks.h"

#include <climits>
#include <memory>

#include "core/VxLimits.h"

VxLogChunks::VxLogChunks(VxLogList& out, long long position, long long cap)
    : _out(out), _position(position), _cap(cap) {
    // A null element of the caller's list is no log: it stays where it is and takes none.
    for (int i = 0; i < _out.length(); ++i) {
        VxLog* log = _out.get(i);
        if (log != nullptr) _last[key(*log)] = log;
    }
}

VxLogChunks::Step VxLogChunks::merge(VxLogList& reply) {
    int longest = 0;
    bool failed = false;
    while (reply.length() > 0) {
        std::unique_ptr<VxLog> log(reply.shift());
        if (log == nullptr) continue;
        const int length = log->data().length();
        if (length > longest) longest = length;
        _gathered += length + vxlimit::RemoteLogCharge;
        if (failed) continue;  // the rest of the reply is only counted and dropped
        VxLog*& last = _last[key(*log)];
        if (last != nullptr) {
            const int before = last->data().length();
            last->append(log->data());
            failed = last->data().length() != before + length;
        } else if (_out.push(log.get())) {
            last = log.release();
        } else {
            failed = true;
        }
    }
    if (failed) return Failed;
    if (longest == 0) return Done;
    _position = _position > LLONG_MAX - longest ? LLONG_MAX : _position + longest;
    return _gathered >= _cap ? Full : More;
}
