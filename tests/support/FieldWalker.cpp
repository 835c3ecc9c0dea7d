/*
 * Turns a record into a list of its top-level fields, from its binary bytes or its XML text. The
 * binary path goes through packedFields, which reads a big-endian id and type, then the value.
 * walk packs the record and feeds it in, and fieldIds and fieldTags reduce the result.
 * xmlElementNames packs and scans the text itself.
 */
#include "tests/support/FieldWalker.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

uint32_t be32(const unsigned char* u) {
    return (static_cast<uint32_t>(u[0]) << 24) | (static_cast<uint32_t>(u[1]) << 16) |
           (static_cast<uint32_t>(u[2]) << 8) | static_cast<uint32_t>(u[3]);
}

std::vector<PackedField> walk(VxPack& record) {
    record.pack();
    bool ok = false;
    // The expectation is not fatal, so the fields read before the bad one are still returned.
    std::vector<PackedField> fields = packedFields(record.packContents(), record.packSize(), ok);
    EXPECT_TRUE(ok) << "malformed record bytes";
    return fields;
}

}  // namespace

std::vector<PackedField> packedFields(const char* p, int n, bool& ok, bool skipWord) {
    std::vector<PackedField> fields;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    // 64 bits wide, so adding a length of up to 4294967295 cannot overflow.
    int64_t at = skipWord ? 4 : 0;
    ok = n >= at;
    while (ok && at < n) {
        if (n - at < 4) {
            ok = false;
            break;
        }
        PackedField f;
        f.id = static_cast<int16_t>((u[at] << 8) | u[at + 1]);
        f.type = static_cast<int16_t>((u[at + 2] << 8) | u[at + 3]);
        f.code = 0;
        at += 4;
        int64_t header = 0, size = 0;
        switch (f.type) {
        case VxPack::FieldChar:
        case VxPack::FieldFlag: size = 1; break;
        case VxPack::FieldInt:
        case VxPack::FieldFloat: size = 4; break;
        case VxPack::FieldInt64: size = 8; break;
        case VxPack::FieldString:
            header = 4;
            // With the length itself cut short, size stays 0 and the header alone fails the bounds
            // check below.
            if (n - at >= 4) size = be32(u + at);
            break;
        case VxPack::FieldPack:
            header = 8;
            if (n - at >= 8) {
                f.code = static_cast<int>(be32(u + at));
                size = be32(u + at + 4);
            }
            break;
        // A break would leave only the switch; continue retests ok and ends the loop.
        default: ok = false; continue;
        }
        if (n - at < header + size) {
            ok = false;
            break;
        }
        // A nested record is copied whole, not entered. A string of 2 bytes moves at by 4 + 4 + 2
        // = 10 in all.
        f.value.assign(p + at + header, static_cast<size_t>(size));
        at += header + size;
        fields.push_back(f);
    }
    return fields;
}

std::vector<int> fieldIds(VxPack& record) {
    std::vector<int> ids;
    for (const PackedField& f : walk(record))
        ids.push_back(f.id);
    return ids;
}

std::vector<std::string> fieldTags(VxPack& record) {
    std::vector<std::string> tags;
    for (const PackedField& f : walk(record)) {
        std::string tag = std::to_string(f.id) + ":" + std::to_string(f.type);
        if (f.type == VxPack::FieldPack) tag += ":" + std::to_string(f.code);
        tags.push_back(tag);
    }
    return tags;
}

std::vector<std::string> xmlElementNames(VxPack& record) {
    record.packXML();
    const std::string text(record.packContents(), static_cast<size_t>(record.packSize()));
    // Members of the top-level object stand on lines indented by exactly one tab.
    std::vector<std::string> names;
    size_t line = 0;
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        // The length test keeps all three lookups inside the line. Deeper lines have a second tab
        // where '<' is expected.
        if (end - line > 2 && text[line] == '\t' && text[line + 1] == '<' && text[line + 2] != '/') {
            const size_t close = text.find('>', line);
            if (close < end) names.push_back(text.substr(line + 2, close - line - 2));
        }
        line = end + 1;
    }
    return names;
}
