#ifndef VX_TESTS_SUPPORT_FRAMEBYTES_H
#define VX_TESTS_SUPPORT_FRAMEBYTES_H

#include <random>
#include <string>

#include "net/VxFrame.h"

// Byte fixtures of the wire framing.

// n bytes from a fixed seed: the same in every run, and nothing zlib can shrink.
inline std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// The nine header bytes of a frame announcing z compressed and l restored bytes.
inline std::string frameHeader(int z, int l) {
    std::string h(vxframe::HeaderBytes, '\0');
    vxframe::writeHeader(&h[0], z, l);
    return h;
}

// The whole frame a send writes for payload.
inline std::string frameOf(std::string payload) {
    int size, err;
    char* f = vxframe::buildFrame(payload.empty() ? nullptr : &payload[0], static_cast<int>(payload.size()),
                                  size, err);
    if (f == nullptr) return std::string();
    std::string out(f, static_cast<size_t>(size));
    delete[] f;
    return out;
}

#endif
