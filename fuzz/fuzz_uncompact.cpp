// Feeds uncompact an announced length and a body chosen by the input, as a hostile frame
// would, and checks that compact and uncompact round-trip the input itself.
#include "core/VxCompress.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Layout: announced length (big-endian 32 bits), then the compressed body.
    uint32_t raw = (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
    int origlen = static_cast<int>(raw);
    const int announced = origlen;
    std::vector<char> body(data + 4, data + size);
    char* out = VxCompress::uncompact(origlen, body.data(), static_cast<int>(body.size()));
    if (origlen != announced) std::abort();
    if (out != nullptr) {
        // Every announced byte must be set (the sanitizers see a read of the whole range).
        unsigned sum = 0;
        for (int i = 0; i < origlen; ++i)
            sum += static_cast<unsigned char>(out[i]);
        (void)sum;
        delete[] out;
    }

    std::vector<char> plain(data, data + size);
    int zlen = 0;
    char* z = VxCompress::compact(zlen, plain.data(), static_cast<int>(plain.size()));
    if (z == nullptr || zlen <= 0) std::abort();
    int n = static_cast<int>(plain.size());
    char* back = VxCompress::uncompact(n, z, zlen);
    if (back == nullptr || std::memcmp(back, plain.data(), plain.size()) != 0) std::abort();
    delete[] back;
    delete[] z;
    return 0;
}
