#ifndef VX_API_VXLOGCHUNKS_H
#define VX_API_VXLOGCHUNKS_H

#include <cstdint>
#include <unordered_map>

#include "job/VxLogList.h"

// Gathers a log the supervisor sends in chunks into the caller's list, one reply at a
// time, without sockets (the read loop feeds it; tests and fuzz targets feed it bytes).
//
// Each log of a reply goes onto the last log of out with the same job and subjob id (its
// text appended), or, when out holds none, is moved into out. Null elements of out are
// passed over and left in place. The position then grows by the longest text of the
// reply. The last log of each instance is found through an index kept as logs arrive, so
// a reply of many instances costs linear time, not a scan of out per log. Internal.
class VxLogChunks {
public:
    enum Step {
        More,    // some text came: ask again from position()
        Done,    // no text came: the log is whole
        Full,    // the cap is reached: no further request
        Failed,  // out could not take a log or its text (memory)
    };

    // Merges into out (whose logs are indexed once here), from position, gathering no
    // more than cap bytes in all (each log counts its text and a fixed charge).
    VxLogChunks(VxLogList& out, long long position, long long cap);
    VxLogChunks(const VxLogChunks&) = delete;
    VxLogChunks& operator=(const VxLogChunks&) = delete;

    // Takes reply's logs (reply is left empty) and says what comes next.
    Step merge(VxLogList& reply);

    long long position() const { return _position; }
    long long gathered() const { return _gathered; }

private:
    static uint64_t key(const VxLog& log) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(log.jobid())) << 32) |
               static_cast<uint32_t>(log.subid());
    }

    VxLogList& _out;
    std::unordered_map<uint64_t, VxLog*> _last;
    long long _position;
    long long _cap;
    long long _gathered = 0;
};

#endif
