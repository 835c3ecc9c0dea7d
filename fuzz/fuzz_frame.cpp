// Reads the input as a TCP frame and as a UDP datagram, the way a connection reads them
// from a peer, and frames the input itself both ways to read it back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/VxFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exactly size bytes: overreads are caught
    const char* p = bytes.empty() ? nullptr : bytes.data();
    int length, err, version;
    char* out = vxframe::readFrame(p, size, length, err, version);
    if ((out == nullptr) == (err == vxframe::None)) std::abort();
    if (out != nullptr) {
        // Every announced byte is set (the sanitizers see a read of the whole range).
        unsigned sum = 0;
        for (int i = 0; i < length; ++i)
            sum += static_cast<unsigned char>(out[i]);
        (void)sum;
        delete[] out;
    }
    out = vxframe::readDatagram(p, size, length, err, version);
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
