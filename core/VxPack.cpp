#include "core/VxPack.h"

#include <cstdio>
#include <cstdlib>

#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"

namespace {

// Big-endian writers; the caller has made room.
inline void put16(char* p, int v) {
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

inline void put32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

inline void put64(char* p, uint64_t v) {
    put32(p, static_cast<uint32_t>(v >> 32));
    put32(p + 4, static_cast<uint32_t>(v));
}

// The 4-byte field header: int16 field id, int16 value type.
inline void putTag(char* p, short id, int type) {
    put16(p, id);
    put16(p + 2, type);
}

}  // namespace

VxPack::VxPack()
    : _buffer(nullptr),
      _length(0),
      _capacity(0),
      _xml_node(nullptr),
      _field_id(0),
      _value_type(0),
      _consumed(0),
      _xml_depth(0),
      _nesting(0) {}

VxPack::VxPack(const VxPack& other) : VxPack() { _xml_depth = other._xml_depth; }

VxPack& VxPack::operator=(const VxPack& other) {
    if (this != &other) {
        _clear();
        _xml_depth = other._xml_depth;
    }
    return *this;
}

VxPack::~VxPack() { _clear(); }

int VxPack::type() { return vxtype::VxPack; }

VxString VxPack::typeXML() { return VxString(vxxml::VxPack); }

// ---- writing ----

// Output buffer growth: 4 x (needed) + 16 bytes.
bool VxPack::_grow(int64_t n) {
    int64_t need = static_cast<int64_t>(_length) + n;
    if (need <= _capacity) return true;
    if (n < 0 || need > INT32_MAX) return false;
    int64_t grown = 4 * need + 16;
    if (grown > INT32_MAX) grown = INT32_MAX;
    // Without an owned buffer the pointer may still be a read position in someone
    // else's bytes: start afresh then.
    char* bigger = static_cast<char*>(std::realloc(_capacity > 0 ? _buffer : nullptr, static_cast<size_t>(grown)));
    if (bigger == nullptr) return false;
    _buffer = bigger;
    _capacity = static_cast<int>(grown);
    return true;
}

void VxPack::pack() {
    if (_capacity == 0) _buffer = nullptr;
    _length = 0;
    if (!_reserve(4)) return;
    put32(_buffer, 1);  // format word
    _length = 4;
    encode();
}

void VxPack::_package() {
    if (_capacity == 0) _buffer = nullptr;
    _length = 0;
    encode();
}

void VxPack::_clear() {
    if (_capacity > 0) std::free(_buffer);
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
}

void VxPack::_tag(short id, short type) {
    if (!_reserve(4)) return;
    putTag(_buffer + _length, id, type);
    _length += 4;
}

void VxPack::_store(const char* p, int n) {
    if (p == nullptr || n <= 0 || !_reserve(n)) return;
    std::memcpy(_buffer + _length, p, static_cast<size_t>(n));
    _length += n;
}

// Every field is written whole or not at all, so a refused write never leaves a
// header without its value.
void VxPack::store(short id, int v) {
    if (!_reserve(8)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldInt);
    put32(p + 4, static_cast<uint32_t>(v));
    _length += 8;
}

void VxPack::store(short id, char c) {
    if (!_reserve(5)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldChar);
    p[4] = c;
    _length += 5;
}

void VxPack::store(short id, unsigned char f) {
    if (!_reserve(5)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldFlag);
    p[4] = static_cast<char>(f);
    _length += 5;
}

void VxPack::store(short id, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    if (!_reserve(8)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldFloat);
    put32(p + 4, bits);
    _length += 8;
}

void VxPack::store(short id, long long v) {
    if (!_reserve(12)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldInt64);
    put64(p + 4, static_cast<uint64_t>(v));
    _length += 12;
}

void VxPack::store(short id, const VxString& s) {
    int n = s.length();
    if (!_reserve(8 + static_cast<int64_t>(n))) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldString);
    put32(p + 4, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(p + 8, s.value(), static_cast<size_t>(n));
    _length += 8 + n;
}

void VxPack::store(short id, const char* s) {
    size_t n = s ? std::strlen(s) : 0;
    if (n > INT32_MAX || !_reserve(8 + static_cast<int64_t>(n))) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldString);
    put32(p + 4, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(p + 8, s, n);
    _length += 8 + static_cast<int>(n);
}

void VxPack::store(short id, VxPack& r) {
    if (&r == this || !_reserve(12)) return;
    char* p = _buffer + _length;
    putTag(p, id, FieldPack);
    put32(p + 4, static_cast<uint32_t>(r.type()));
    int lengthAt = _length + 8;
    _length += 12;

    // The nested record writes its fields straight into this buffer (the bytes it would
    // write into its own, without the copy); the length in front is filled in after.
    r._clear();
    r._buffer = _buffer;
    r._length = _length;
    r._capacity = _capacity;
    r.encode();
    _buffer = r._buffer;
    _capacity = r._capacity;
    int end = r._length;
    r._buffer = nullptr;
    r._length = 0;
    r._capacity = 0;

    put32(_buffer + lengthAt, static_cast<uint32_t>(end - _length));
    _length = end;
}

void VxPack::_debug_print() {
    for (int i = 0; i < _length; ++i) {
        std::putchar(_buffer[i]);
        std::putchar(' ');
    }
    std::putchar('\n');
}

// ---- reading ----

int VxPack::unpack(char* data, int size) {
    if (data == nullptr || size < 4) return 1;
    // The record gives up its output buffer, but frees it only after the decode: the
    // bytes may be the record's own last pack.
    char* owned = _capacity > 0 ? _buffer : nullptr;
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
    int rc = 0;
    if (_rc_int32(data) != 1) {
        rc = 3;
    } else if (size == 4) {
        rc = 2;
    } else {
        _nesting = 0;
        _unpack(data + 4, size - 4);
    }
    std::free(owned);
    return rc;
}

int VxPack::_unpack(char* data, int n) {
    // An output buffer left from an earlier pack is freed (not lost), after the decode.
    char* owned = _capacity > 0 ? _buffer : nullptr;
    _capacity = 0;
    _buffer = data;
    _length = (data != nullptr && n > 0) ? n : 0;
    while (_readtag()) {
        decode();
        _yank();
    }
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
    std::free(owned);
    return 0;
}

bool VxPack::_readtag() {
    if (_length < 4) return false;  // 1 to 3 trailing bytes are ignored
    _field_id = _rc_int16(_buffer);
    _value_type = _rc_int16(_buffer + 2);
    _consumed = 0;
    _buffer += 4;
    _length -= 4;
    return true;
}

void VxPack::restore(short id, int& v) {
    if (_field_id != id || _value_type != FieldInt) return;
    if (_length < 4) return _skiprest();
    v = _rc_int32(_buffer);
    _buffer += 4;
    _length -= 4;
    _consumed = 1;
}

void VxPack::restore(short id, char& c) {
    if (_field_id != id || _value_type != FieldChar) return;
    if (_length < 1) return _skiprest();
    c = _buffer[0];
    _buffer += 1;
    _length -= 1;
    _consumed = 1;
}

void VxPack::restore(short id, unsigned char& f) {
    if (_field_id != id || _value_type != FieldFlag) return;
    if (_length < 1) return _skiprest();
    f = static_cast<unsigned char>(_buffer[0]);
    _buffer += 1;
    _length -= 1;
    _consumed = 1;
}

void VxPack::restore(short id, float& f) {
    if (_field_id != id || _value_type != FieldFloat) return;
    if (_length < 4) return _skiprest();
    uint32_t bits = static_cast<uint32_t>(_rc_int32(_buffer));
    std::memcpy(&f, &bits, 4);
    _buffer += 4;
    _length -= 4;
    _consumed = 1;
}

void VxPack::restore(short id, long long& v) {
    if (_field_id != id || _value_type != FieldInt64) return;
    if (_length < 8) return _skiprest();
    v = _rc_int64(_buffer);
    _buffer += 8;
    _length -= 8;
    _consumed = 1;
}

void VxPack::restore(short id, VxString& s) {
    if (_field_id != id || _value_type != FieldString) return;
    if (_length < 4) return _skiprest();
    int n = _rc_int32(_buffer);
    if (n < 0 || n > _length - 4) return _skiprest();
    // An empty text is taken but leaves the member as it was.
    if (n > 0) s.copy(_buffer + 4, n);
    _buffer += 4 + n;
    _length -= 4 + n;
    _consumed = 1;
}

void VxPack::restore(short id, VxPack& r) {
    if (_field_id != id || _value_type != FieldPack) return;
    if (_length < 8) return _skiprest();
    // A class mismatch or a record nested too deep ends the enclosing range: what follows
    // cannot be trusted to belong to this record.
    if (_rc_int32(_buffer) != r.type()) return _skiprest();
    int n = _rc_int32(_buffer + 4);
    if (n < 0 || n > _length - 8) return _skiprest();
    if (_nesting >= vxlimit::RecordNesting) return _skiprest();
    r._nesting = _nesting + 1;
    r._unpack(_buffer + 8, n);
    _buffer += 8 + n;
    _length -= 8 + n;
    _consumed = 1;
}

void VxPack::trashObj(short id) {
    if (_field_id != id || _value_type != FieldPack) return;
    if (_length < 8) return _skiprest();
    int n = _rc_int32(_buffer + 4);  // the class code is not looked at
    if (n < 0 || n > _length - 8) return _skiprest();
    _buffer += 8 + n;
    _length -= 8 + n;
    _consumed = 1;
}

// Passes over a field that no reader took. Every value type with a known size is passed
// over, the 64-bit integer included: stopping there would drop every later field of the
// record while the decode still reports success. An unknown type ends the range.
void VxPack::_yank() {
    if (_consumed) return;
    int size;
    switch (_value_type) {
    case FieldInt:
    case FieldFloat: size = 4; break;
    case FieldChar:
    case FieldFlag: size = 1; break;
    case FieldInt64: size = 8; break;
    case FieldString:
        if (_length < 4) return _skiprest();
        size = _rc_int32(_buffer);
        if (size < 0 || size > _length - 4) return _skiprest();
        size += 4;
        break;
    case FieldPack:
        if (_length < 8) return _skiprest();
        size = _rc_int32(_buffer + 4);
        if (size < 0 || size > _length - 8) return _skiprest();
        size += 8;
        break;
    default: return _skiprest();
    }
    if (size > _length) return _skiprest();
    _buffer += size;
    _length -= size;
    _consumed = 1;
}
