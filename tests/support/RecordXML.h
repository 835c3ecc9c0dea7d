#ifndef VX_TESTS_SUPPORT_RECORDXML_H
#define VX_TESTS_SUPPORT_RECORDXML_H

#include <cstddef>
#include <string>

#include "core/VxPack.h"

// Helpers for tests of the XML record form.

// The record's packed XML text.
inline std::string xmlText(VxPack& r) {
    r.packXML();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

// Reads r from a document whose top-level object holds members.
inline int unpackXML(VxPack& r, const std::string& members) {
    std::string doc = "<p><version>1</version><object type = 'any'>" + members + "</object></p>";
    return r.unpackXML(&doc[0], static_cast<int>(doc.size()));
}

#endif
