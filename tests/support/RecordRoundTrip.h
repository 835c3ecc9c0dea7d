#ifndef VX_TESTS_SUPPORT_RECORDROUNDTRIP_H
#define VX_TESTS_SUPPORT_RECORDROUNDTRIP_H

#include <cstddef>
#include <string>

#include "core/VxPack.h"

// Helpers for round trips of records through both forms.

// The record's packed binary form, format word included.
inline std::string packedBytes(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

// Decodes bytes as packed by packedBytes(); returns unpack()'s result.
inline int readPacked(VxPack& r, std::string bytes) {
    return r.unpack(bytes.empty() ? nullptr : &bytes[0], static_cast<int>(bytes.size()));
}

// Decodes an XML text as written by packXML() (its two top-level elements read from
// inside an enclosing element, as a document holds them); returns unpackXML()'s result.
inline int readXML(VxPack& r, const std::string& xml) {
    std::string doc = "<pack>" + xml + "</pack>";
    return r.unpackXML(&doc[0], static_cast<int>(doc.size()));
}

// Writes from in one form (XML when xml is set) and decodes that into into; returns the
// decoder's result.
inline int readBack(VxPack& from, VxPack& into, bool xml) {
    if (!xml) return readPacked(into, packedBytes(from));
    from.packXML();
    return readXML(into, std::string(from.packContents(), static_cast<size_t>(from.packSize())));
}

#endif
