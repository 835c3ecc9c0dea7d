#include "core/VxCompress.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include <zlib.h>

#include "core/VxRegrow.h"
#include "core/VxStringAlloc.h"

namespace {

// A thread's deflate stream, kept between messages: setting a stream up clears a few
// hundred kilobytes of state, far more than compressing a short message costs.
//
// Its buffers come from the strings' allocator and are noted, so that after a secret
// input they can be wiped: the window and the pending symbols hold the input's bytes.
// The first is zlib's own state (counters and pointers, no input); the others are
// only read again after a reset has started them afresh, so zeroes do no harm.
struct DeflateStream {
    static constexpr int MaxBlocks = 8;  // zlib asks for five
    // Each block carries its size in front, where zfree finds it.
    static constexpr size_t Front = 16;
    z_stream s;
    bool ready;
    int blocks = 0;
    char* block[MaxBlocks] = {};
    size_t bytes[MaxBlocks] = {};

    DeflateStream() {
        std::memset(&s, 0, sizeof s);
        s.zalloc = take;
        s.zfree = give;
        s.opaque = this;
        ready = deflateInit(&s, Z_DEFAULT_COMPRESSION) == Z_OK;
    }
    ~DeflateStream() {
        if (ready) deflateEnd(&s);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void wipe() {
        for (int i = 1; i < blocks; ++i)
            if (block[i] != nullptr) explicit_bzero(block[i], bytes[i]);
    }

    static voidpf take(voidpf opaque, uInt items, uInt size) {
        DeflateStream* self = static_cast<DeflateStream*>(opaque);
        const size_t n = static_cast<size_t>(items) * size;
        char* p = vx_internal::vx_string_allocator.allocate(n + Front);
        if (p == nullptr) return Z_NULL;
        std::memcpy(p, &n, sizeof n);
        if (self->blocks < MaxBlocks) {
            self->block[self->blocks] = p + Front;
            self->bytes[self->blocks] = n;
            ++self->blocks;
        }
        return p + Front;
    }
    static void give(voidpf opaque, voidpf address) {
        DeflateStream* self = static_cast<DeflateStream*>(opaque);
        char* p = static_cast<char*>(address) - Front;
        size_t n;
        std::memcpy(&n, p, sizeof n);
        for (int i = 0; i < self->blocks; ++i)
            if (self->block[i] == address) self->block[i] = nullptr;
        vx_internal::vx_string_allocator.release(p, n + Front);
    }
};

}  // namespace

bool VxCompress::deflateInto(char* out, size_t& outlen, const char* data, size_t len, bool secret) {
    if (len > UINT_MAX) return false;
    thread_local DeflateStream stream;
    if (!stream.ready) {  // no memory for a kept stream: the one-call form
        uLongf n = static_cast<uLongf>(outlen);
        const int rc = compress(reinterpret_cast<Bytef*>(out), &n, reinterpret_cast<const Bytef*>(data),
                                static_cast<uLong>(len));
        outlen = static_cast<size_t>(n);
        return rc == Z_OK;
    }
    z_stream& s = stream.s;
    if (deflateReset(&s) != Z_OK) return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    s.avail_in = static_cast<uInt>(len);
    s.next_out = reinterpret_cast<Bytef*>(out);
    s.avail_out = static_cast<uInt>(outlen < UINT_MAX ? outlen : UINT_MAX);
    const int rc = deflate(&s, Z_FINISH);
    outlen = static_cast<size_t>(s.total_out);
    s.next_in = nullptr;  // nothing of the caller's stays pointed at
    s.next_out = nullptr;
    if (secret) stream.wipe();
    return rc == Z_STREAM_END;
}

char* VxCompress::compact(int& outlen, char* data, int len) {
    outlen = 0;
    if (len < 0 || (data == nullptr && len > 0)) return nullptr;
    // Twice the input plus a little always holds the compressed form, whatever the input.
    size_t cap = 2 * static_cast<size_t>(len) + 12;
    char* out = new (std::nothrow) char[cap];
    if (out == nullptr) return nullptr;
    size_t destLen = cap;
    if (!deflateInto(out, destLen, data, static_cast<size_t>(len)) ||
        destLen > static_cast<size_t>(INT_MAX)) {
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
