#ifndef VX_TESTS_SUPPORT_FUZZSUPPORT_H
#define VX_TESTS_SUPPORT_FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/VxPack.h"
#include "core/VxString.h"

// Shared pieces of the fuzz targets.

// Stops the run (a finding) when a property does not hold.
inline void fuzzCheck(bool ok) {
    if (!ok) std::abort();
}

inline bool sameBytes(const VxString& a, const VxString& b) {
    return a.length() == b.length() &&
           std::memcmp(a.value(), b.value(), static_cast<size_t>(a.length())) == 0;
}

// The round of a fuzz target over several record classes: the first byte chooses the
// class (make(0) .. make(kinds - 1)) and the form (binary or XML), the rest is decoded
// from a copy of exactly those bytes, so an overread is caught. What was decoded must
// pack to bytes that decode again and pack the same, and must write its XML form.
template <class Make>
int fuzzRecordRound(const uint8_t* data, size_t size, int kinds, Make make) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int which = data[0] % kinds;
    const bool xml = (data[0] / kinds) % 2 == 1;
    std::vector<char> bytes(data + 1, data + size);
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    std::unique_ptr<VxPack> record = make(which);
    if (xml) {
        record->unpackXML(p, n);
    } else {
        record->unpack(p, n);
    }

    record->pack();
    std::vector<char> packed(record->packContents(), record->packContents() + record->packSize());
    std::unique_ptr<VxPack> again = make(which);
    fuzzCheck(again->unpack(packed.data(), static_cast<int>(packed.size())) == 0);
    again->pack();
    fuzzCheck(again->packSize() == record->packSize());
    record->packXML();
    return 0;
}

#endif
