#include "core/VxCompress.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include <zlib.h>

#include "core/VxRegrow.h"

char* VxCompress::compact(int& outlen, char* data, int len) {
    outlen = 0;
    if (len < 0 || (data == nullptr && len > 0)) return nullptr;
    // Twice the input plus a little always holds the compressed form, whatever the input.
    size_t cap = 2 * static_cast<size_t>(len) + 12;
    char* out = new (std::nothrow) char[cap];
    if (out == nullptr) return nullptr;
    uLongf destLen = static_cast<uLongf>(cap);
    int rc = compress(reinterpret_cast<Bytef*>(out), &destLen, reinterpret_cast<const Bytef*>(data),
                      static_cast<uLong>(len));
    if (rc != Z_OK || destLen > static_cast<uLongf>(INT_MAX)) {
        delete[] out;
        return nullptr;
    }
    outlen = static_cast<int>(destLen);
    return out;
}

char* VxCompress::uncompact(int& origlen, char* data, int len) {
    // Every check of the lengths happens before the allocation.
    if (origlen <= 0 || len <= 0 || data == nullptr) return nullptr;
    const size_t want = static_cast<size_t>(origlen);
    if (want > static_cast<size_t>(MAX_ORIGLEN)) return nullptr;
    if (want > static_cast<size_t>(MAX_RATIO) * static_cast<size_t>(len)) return nullptr;
    // Up to twice the announced length is accepted (the caller uses the first origlen
    // bytes). The buffer starts small and doubles only when the body fills it, so a body
    // costs what it restores to, whatever it announced.
    const size_t limit = 2 * want;
    size_t capacity = want < RESTORE_START ? want : RESTORE_START;
    char* out = new (std::nothrow) char[capacity];
    if (out == nullptr) return nullptr;
    z_stream s;
    std::memset(&s, 0, sizeof s);
    if (inflateInit(&s) != Z_OK) {
        delete[] out;
        return nullptr;
    }
    s.next_in = reinterpret_cast<Bytef*>(data);
    s.avail_in = static_cast<uInt>(len);
    size_t produced = 0;
    bool ok = false;
    for (;;) {
        s.next_out = reinterpret_cast<Bytef*>(out + produced);
        s.avail_out = static_cast<uInt>(capacity - produced);
        // With the buffer full this call only reads what ends the stream, if that is all
        // that is left; any more output means the buffer must grow.
        int rc = inflate(&s, Z_NO_FLUSH);
        produced = capacity - s.avail_out;
        if (rc == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Room left over means the input ran out before the stream ended: cut short.
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || produced < capacity) break;
        if (rc == Z_BUF_ERROR) {
            // Full, and more output waiting: double, stopping first at the announced length
            // (where a sound body ends), never past the limit.
            if (capacity == limit) break;
            const size_t stop = capacity < want ? want : limit;
            const size_t next = 2 * capacity < stop ? 2 * capacity : stop;
            if (!vx_regrow(out, produced, next)) break;
            capacity = next;
        }
    }
    inflateEnd(&s);
    // A short body would leave bytes the caller decodes unset, so it is a failure too.
    if (!ok || produced < want) {
        delete[] out;
        return nullptr;
    }
    return out;
}
