#include "core/VxCompress.h"

#include <climits>
#include <cstddef>
#include <new>

#include <zlib.h>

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
    // Every check happens before the allocation, so a hostile frame costs nothing.
    if (origlen <= 0 || len <= 0 || data == nullptr) return nullptr;
    size_t want = static_cast<size_t>(origlen);
    if (want > static_cast<size_t>(MAX_ORIGLEN)) return nullptr;
    if (want > static_cast<size_t>(MAX_RATIO) * static_cast<size_t>(len)) return nullptr;
    // Room for twice the announced length: a body that restores a little longer than
    // announced is still accepted and the caller uses the first origlen bytes.
    size_t cap = 2 * want;
    char* out = new (std::nothrow) char[cap];
    if (out == nullptr) return nullptr;
    uLongf destLen = static_cast<uLongf>(cap);
    int rc = uncompress(reinterpret_cast<Bytef*>(out), &destLen, reinterpret_cast<const Bytef*>(data),
                        static_cast<uLong>(len));
    // A short body would leave bytes the caller decodes unset, so it is a failure too.
    if (rc != Z_OK || destLen < static_cast<uLongf>(want)) {
        delete[] out;
        return nullptr;
    }
    return out;
}
