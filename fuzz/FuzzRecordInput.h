#ifndef VX_FUZZ_FUZZRECORDINPUT_H
#define VX_FUZZ_FUZZRECORDINPUT_H

// The input of a record fuzz target that decodes one of several records in either form:
// the first byte chooses the record (modulo the number of records) and the form (the
// next multiple: even binary, odd XML), the rest is the record's bytes. The bytes are
// held in a buffer of exactly their size, so a read past them is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"

struct FuzzRecordInput {
    int which;
    bool xml;
    std::vector<char> bytes;

    FuzzRecordInput(const uint8_t* data, size_t size, int records)
        : which(data[0] % records), xml((data[0] / records) % 2 == 1), bytes(data + 1, data + size) {}

    // Decodes the bytes into r in the chosen form; a record read from XML is written in
    // XML again, so the writer runs over what the reader took.
    void decode(VxPack& r) {
        char* p = bytes.empty() ? nullptr : bytes.data();
        const int n = static_cast<int>(bytes.size());
        if (xml) {
            r.unpackXML(p, n);
            r.packXML();
        } else {
            r.unpack(p, n);
        }
    }
};

inline void fuzzCheck(bool ok) {
    if (!ok) std::abort();
}

inline std::string fuzzPacked(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

// Packs r, reads the bytes into again (which must take them) and packs that: the bytes of
// r come back in first, those of again in second.
inline void fuzzRepack(VxPack& r, VxPack& again, std::string& first, std::string& second) {
    first = fuzzPacked(r);
    fuzzCheck(again.unpack(&first[0], static_cast<int>(first.size())) == 0);
    second = fuzzPacked(again);
}

#endif
