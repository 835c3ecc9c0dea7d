#ifndef VX_TESTS_SUPPORT_FIELDWALKER_H
#define VX_TESTS_SUPPORT_FIELDWALKER_H

#include <string>
#include <vector>

#include "core/VxPack.h"

// Walks the top level of a record's forms, so a test can check the order in which a
// record writes its fields without spelling out every byte.

// One field of a binary record body.
struct PackedField {
    int id;
    int type;           // value type (VxPack::ValueType)
    int code;           // nested records: the class code; else 0
    std::string value;  // the value bytes (strings and nested records: after their header)
};

// The fields of a packed record (format word first) or of a bare body (skipWord false),
// in stream order. A field whose value is cut short or whose type is unknown ends the walk
// and is reported in ok.
std::vector<PackedField> packedFields(const char* p, int n, bool& ok, bool skipWord = true);

// Packs the record and lists the ids of its top-level fields; a malformed stream fails
// the current test.
std::vector<int> fieldIds(VxPack& record);
// The same for the value types and nested class codes, "id:type" or "id:type:code".
std::vector<std::string> fieldTags(VxPack& record);

// Writes the record's XML form and lists the element names of its top-level members,
// in order.
std::vector<std::string> xmlElementNames(VxPack& record);

#endif
