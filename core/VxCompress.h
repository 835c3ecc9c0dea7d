#ifndef VX_CORE_VXCOMPRESS_H
#define VX_CORE_VXCOMPRESS_H

#include <cstddef>

#include "core/VxBase.h"
#include "core/VxLimits.h"

// Compresses and restores message bodies in zlib's stream format (default level). Both
// operations are static and return a new char array that belongs to the caller (release
// with delete[]), or null on failure.
class VxCompress : public VxBase {
public:
    // Largest uncompressed length uncompact accepts.
    static const int MAX_ORIGLEN = vxlimit::UncompactedBytes;

    // deflate cannot produce more than about 1032 output bytes per compressed byte (zlib
    // itself reaches about 1029), so a claimed length beyond that can never be met.
    static const int MAX_RATIO = 1032;

    // First size of the buffer a body is restored into (or the announced length when
    // smaller); it doubles as the output fills it.
    static constexpr size_t RESTORE_START = 64 << 10;

    // Compresses the len bytes at data. Sets outlen to the compressed length, or to 0 on
    // failure (negative len, allocation failure, zlib error).
    static char* compact(int& outlen, char* data, int len);

    // Compresses the len bytes at data into out, which holds outlen bytes (at least
    // zlib's compressBound(len)), setting outlen to the compressed length: the bytes of
    // zlib's compress(). Each thread keeps one stream and resets it between calls; after
    // a secret input (a message holding a password) its buffers, which keep the input's
    // bytes, are wiped. False on failure.
    static bool deflateInto(char* out, size_t& outlen, const char* data, size_t len, bool secret = false);

    // Restores the len compressed bytes at data, origlen being the length announced by the
    // sender. The result holds at least origlen restored bytes (at most twice that), in a
    // buffer that grows with the output, so what it costs follows what the body really
    // holds, not what it announced. Returns
    // null for a length of 0 or less, one that len compressed bytes cannot produce, one above
    // MAX_ORIGLEN, corrupt data, or data that restores to fewer than origlen or more than
    // 2 * origlen bytes. origlen is never changed.
    static char* uncompact(int& origlen, char* data, int len);
};

#endif
