// Reads the input as a TCP frame and as a UDP datagram, the way a connection reads them
// from a peer, and frames the input itself both ways to read it back unchanged. The frame
// is also read as two reads, split where the input's first two bytes say (the frame then
// starts after them): the result is the whole read's, unless the split cuts a length
// field, which a receiver refuses just as if the peer had stopped there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/VxFrame.h"
#include "net/VxFrameReader.h"

namespace {

struct Read {
    char* out;
    int length, err, version;
};

void check(const Read& r) {
    if ((r.out == nullptr) == (r.err == vxframe::None)) std::abort();
    if (r.out != nullptr) {
        // Every announced byte is set (the sanitizers see a read of the whole range).
        unsigned sum = 0;
        for (int i = 0; i < r.length; ++i)
            sum += static_cast<unsigned char>(r.out[i]);
        (void)sum;
    }
}

Read whole(const char* p, size_t n) {
    Read r;
    r.out = vxframe::readFrame(p, n, r.length, r.err, r.version);
    check(r);
    return r;
}

Read split(const char* p, size_t n, size_t at) {
    VxFrameReader reader;
    if (at > 0) reader.feed(p, at);
    if (at < n) reader.feed(p + at, n - at);
    reader.feed(nullptr, 0);  // then the peer closes
    Read r;
    r.err = reader.error();
    r.version = reader.version();
    r.out = reader.take(r.length);
    check(r);
    return r;
}

bool same(const Read& a, const Read& b) {
    if (a.err != b.err || a.version != b.version || a.length != b.length) return false;
    return a.out == nullptr || std::memcmp(a.out, b.out, static_cast<size_t>(a.length)) == 0;
}

void splitReads(const char* p, size_t n, size_t at) {
    // Inside the compressed length (offsets 1-4) or the length (5-8).
    const bool cutsField = (at > 1 && at < 5) || (at > 5 && at < vxframe::HeaderBytes);
    Read w = whole(p, cutsField ? at : n);
    Read s = split(p, n, at);
    if (!same(w, s)) std::abort();
    delete[] w.out;
    delete[] s.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exactly size bytes: overreads are caught
    const char* p = bytes.empty() ? nullptr : bytes.data();
    delete[] whole(p, size).out;
    if (size >= 2) {
        const size_t n = size - 2;
        splitReads(n > 0 ? p + 2 : nullptr, n, ((size_t(data[0]) << 8) | data[1]) % (n + 1));
    }
    int length, err, version;
    char* out = vxframe::readDatagram(p, size, length, err, version);
    if ((out == nullptr) == (err == vxframe::None)) std::abort();
    if (out != nullptr && (length <= 0 || static_cast<size_t>(length) > size - 5)) std::abort();
    delete[] out;

    int framed;
    char* frame = vxframe::buildFrame(bytes.data(), static_cast<int>(size), framed, err);
    if (frame == nullptr) std::abort();
    out = vxframe::readFrame(frame, static_cast<size_t>(framed), length, err, version);
    if (size == 0) {
        if (out != nullptr || err != vxframe::NoData) std::abort();
    } else if (out == nullptr || static_cast<size_t>(length) != size || std::memcmp(out, p, size) != 0) {
        std::abort();
    }
    delete[] out;
    delete[] frame;

    size_t dsize;
    char* datagram = vxframe::buildDatagram(p, static_cast<int>(size), dsize, err);
    if ((datagram != nullptr) != (size + 5 <= vxframe::DatagramSendBytes)) std::abort();
    if (datagram != nullptr) {
        out = vxframe::readDatagram(datagram, dsize, length, err, version);
        if (size > 0 && (out == nullptr || std::memcmp(out, p, size) != 0)) std::abort();
        delete[] out;
        delete[] datagram;
    }
    return 0;
}
