/*
 * Appends fields to one growing string through chained calls, each returning the same object. The
 * wider integers are built from i8, and the field helpers put a tag of id and type before the
 * value.
 */
#ifndef VX_TESTS_SUPPORT_RECORDBYTES_H
#define VX_TESTS_SUPPORT_RECORDBYTES_H

#include <cstdint>
#include <string>

#include "core/VxString.h"

// Builds binary record bytes field by field, big-endian, for byte-fixture tests.
struct RecordBytes {
    std::string b;

    RecordBytes& i8(int v) {
        b += static_cast<char>(v);
        return *this;
    }
    RecordBytes& i16(int v) { return i8(v >> 8).i8(v); }
    // Each half passes on only its low bits, so 258 becomes 00 00 01 02.
    RecordBytes& i32(int64_t v) { return i16(static_cast<int>(v >> 16)).i16(static_cast<int>(v)); }
    RecordBytes& i64(int64_t v) { return i32(v >> 32).i32(v & 0xffffffff); }
    RecordBytes& raw(const std::string& s) {
        b += s;
        return *this;
    }
    RecordBytes& tag(int id, int type) { return i16(id).i16(type); }
    RecordBytes& integer(int id, int64_t v) { return tag(id, 1).i32(v); }
    // text(5, "ab") appends 00 05 00 03 00 00 00 02 61 62.
    RecordBytes& text(int id, const std::string& s) {
        return tag(id, 3).i32(static_cast<int64_t>(s.size())).raw(s);
    }
    RecordBytes& nested(int id, int code, const RecordBytes& inner) {
        return tag(id, 4).i32(code).i32(static_cast<int64_t>(inner.b.size())).raw(inner.b);
    }
    // The pointer is good only until the next append.
    char* data() { return &b[0]; }
    int size() const { return static_cast<int>(b.size()); }
    // The bytes as a packed record: the format word 1 in front.
    std::string packed() const { return RecordBytes().i32(1).raw(b).b; }
};

// Upper-case hex bytes separated by spaces, for readable byte comparisons.
inline std::string hexBytes(const char* p, int n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        // Unsigned, so that a byte from 0x80 up cannot give a negative index.
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (i) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Passing the length keeps zero bytes inside the string.
inline std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

#endif
