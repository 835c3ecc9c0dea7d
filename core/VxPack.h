#ifndef VX_CORE_VXPACK_H
#define VX_CORE_VXPACK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/VxBase.h"
#include "core/VxBlockCached.h"
#include "core/VxDecodeBudget.h"
#include "core/VxString.h"

class VxFieldTable;
class VxPackObj;

// Byte order of the binary record format: every integer is big-endian two's complement.
// The readers assemble the bytes with explicit shifts, so they work on any host and at
// any alignment; callers check that the bytes are there before they read.

// v with its bytes in big-endian order (swapped on a little-endian host).
inline unsigned long long htonll(unsigned long long v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
    unsigned long long out;
    std::memcpy(&out, b, 8);
    return out;
}

// The big-endian int16 at p, sign-extended.
inline short _rc_int16(const char* p) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<short>(static_cast<uint16_t>((u[0] << 8) | u[1]));
}

// The big-endian int32 at p.
inline int _rc_int32(const char* p) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int>((static_cast<uint32_t>(u[0]) << 24) | (static_cast<uint32_t>(u[1]) << 16) |
                            (static_cast<uint32_t>(u[2]) << 8) | static_cast<uint32_t>(u[3]));
}

// The big-endian int64 at p.
inline long long _rc_int64(const char* p) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | u[i];
    return static_cast<long long>(v);
}

// Big-endian writers of the same; the caller has made room.
inline void _wc_int16(char* p, int v) {
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

inline void _wc_int32(char* p, uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

inline void _wc_int64(char* p, uint64_t v) {
    _wc_int32(p, static_cast<uint32_t>(v >> 32));
    _wc_int32(p + 4, static_cast<uint32_t>(v));
}

// The 4-byte field header: int16 field id, int16 value type.
inline void _wc_tag(char* p, short id, int type) {
    _wc_int16(p, id);
    _wc_int16(p + 2, type);
}

// Base of every serialisable record. A record class declares its fields once in
// fieldTable() (field id, XML element name, member; see VxFieldTable.h) and the default
// encode(), decode(), encodeXML() and decodeXML() write and read both forms from it; a
// record with an irregular field overrides one of them, calls VxPack's version (for
// decode(), decodeField()) and adds its own store/restore/storeXML/restoreXML code.
// VxPack turns that into bytes and back.
//
// Secrets: once a secure string (a password) is written into the output buffer, in
// either form, by the record itself or by a record nested in it, that buffer is zeroed
// before it is given back, whether it is freed, replaced by a bigger one or dropped by a
// decode; a record that holds no secure string pays nothing for it.
//
// Packed record:   int32 format word (1), then the fields until the bytes end.
// Field:           int16 field id | int16 value type | value
//
//   type  member           value bytes
//   1     int              int32
//   2     char             1 byte
//   3     VxString         int32 length L, L bytes (any byte values, no terminator)
//   4     nested record    int32 class type code, int32 length L, L bytes of its fields
//   5     float            IEEE-754 single bit pattern as int32
//   6     unsigned char    1 byte (a flag)
//   7     long long        int64
//
// Decoding never resets a record, so a member whose field is absent keeps its value. A
// field that no reader takes is passed over when its type is known and its bytes are
// there; anything else (unknown type, value cut short, negative length, nested class
// mismatch, nesting too deep) ends the decode of the byte range it sits in. A decode
// that passes its memory budget (VxDecodeBudget) or runs out of memory ends at every
// level, keeping what it took before, and still reports a decode.
class VxPack : public VxBase, public VxBlockCached {
public:
    enum ValueType {
        FieldInt = 1,
        FieldChar = 2,
        FieldString = 3,
        FieldPack = 4,
        FieldFloat = 5,
        FieldFlag = 6,
        FieldInt64 = 7,
    };

    // Results of unpack().
    enum UnpackResult {
        Unpacked = 0,         // decoded (also when the decode ended early inside the bytes)
        UnpackNoFormat = 1,   // fewer than 4 bytes: no format word
        UnpackNoFields = 2,   // a format word and no fields
        UnpackBadFormat = 3,  // the format word is not 1; nothing decoded
    };
    // Results of unpackXML().
    enum UnpackXMLResult {
        UnpackedXML = 0,          // decoded (also when the document holds no object)
        UnpackXMLNoVersion = 1,   // no "version" element at the top level
        UnpackXMLBadVersion = 3,  // the version is not 1
        UnpackXMLMalformed = 4,   // not well-formed XML, or objects nested too deep
        UnpackXMLNoParser = 5,    // no parser could be created, or no root node remained
    };

    VxPack();
    // A copy starts without an output buffer: two records never own one buffer.
    VxPack(const VxPack& other);
    VxPack& operator=(const VxPack& other);
    ~VxPack() override {
        if (_capacity > 0) _clear();
    }

    int type() override;
    // Stores the record's fields (by default those of its field table).
    virtual void encode();
    // Takes the field whose header has just been read. By default that field and every
    // later one of the byte range go through the field table in one pass; an override
    // that reads some fields itself hands each of the others to decodeField().
    virtual void decode();
    virtual VxString typeXML();
    virtual void encodeXML();
    virtual void decodeXML();

    // Writing. The bytes stay the record's and are valid until its next write, _clear(),
    // unpack() or destruction.
    void pack();
    char* packContents() { return _buffer; }
    int packSize() { return _length; }
    // True when the last pack() or packXML() could not write everything (the output would have
    // passed INT32_MAX bytes, or memory ran out) or packXML() wrote a text that no XML reader
    // gives back (see _textXML): its bytes must not be sent or stored.
    bool packIncomplete() const { return _incomplete; }
    // True when the output buffer has held a secure string: a copy of its bytes (a frame,
    // a datagram) must be wiped as the buffer itself is.
    bool packSecret() const { return _secure; }

    void store(short id, int v);
    void store(short id, char c);
    void store(short id, const VxString& s);
    void store(short id, const char* s);  // null stores the empty text
    void store(short id, VxPack& r);      // r must not be this record
    void store(short id, float f);
    void store(short id, unsigned char f);
    void store(short id, long long v);

    // Reading; returns an UnpackResult. The bytes stay the caller's; afterwards the
    // record has no buffer.
    int unpack(char* data, int size);

    // Each takes the current field when its id and value type match the member.
    void restore(short id, int& v);
    void restore(short id, char& c);
    void restore(short id, VxString& s);
    void restore(short id, VxPack& r);
    void restore(short id, float& f);
    void restore(short id, unsigned char& f);
    void restore(short id, long long& v);
    void trashObj(short id);  // passes over a nested record field without decoding it

    // ---- XML record format ----
    //
    // A packed XML record is two top-level elements (no declaration, no enclosing element):
    //   <version>1</version>LF
    //   <object type = 'NAME'>LF   members at depth 1, one per line, a tab per level
    //   </object>                  (no LF)
    // A text member:   TABS<name>escaped text</name>LF
    // A record member: TABS<name>LF  TABS+1<object type = 'NAME'>LF ... TABS+1</object>LF
    //                  TABS</name>LF

    // Writes the record's XML form into its own buffer, replacing what it held; the
    // text stays NUL-terminated and is read with packContents() and packSize().
    void packXML();
    // packXML(), then the text and a line feed on standard output.
    void showXML();

    // Each appends one member element at the record's XML depth.
    void storeXML(const char* name, const VxString& value);
    void storeXML(const char* name, const char* value);  // null: an empty element
    void storeXML(const char* name, int value);
    void storeXML(const char* name, long long value);
    void storeXML(const char* name, float value);
    void storeXML(const char* name, char value);  // 0: an empty element
    void storeXML(const char* name, unsigned char value);
    void storeXML(const char* name, VxPack& r);  // r must not be this record
    void storeXML(const VxString& name, const VxString& value);
    void storeXML(const VxString& name, const char* value);  // null: an empty element
    void storeXML(const VxString& name, int value);
    void storeXML(const VxString& name, long long value);
    void storeXML(const VxString& name, float value);
    void storeXML(const VxString& name, char value);  // 0: an empty element
    void storeXML(const VxString& name, unsigned char value);
    void storeXML(const VxString& name, VxPack& r);  // r must not be this record

    // Decodes the top-level object of an XML document into this record; returns an
    // UnpackXMLResult.
    int unpackXML(char* text, int size);

    // Each reads the member from the node being decoded; absent names change nothing.
    void restoreXML(const char* name, VxString& value);  // keeps the secure flag
    void restoreXML(const char* name, int& value);
    void restoreXML(const char* name, long long& value);
    void restoreXML(const char* name, float& value);
    void restoreXML(const char* name, char& value);  // an empty text gives 0
    void restoreXML(const char* name, unsigned char& value);
    void restoreXML(const char* name, VxPack& r);
    void restoreXML(const VxString& name, VxString& value);  // keeps the secure flag
    void restoreXML(const VxString& name, int& value);
    void restoreXML(const VxString& name, long long& value);
    void restoreXML(const VxString& name, float& value);
    void restoreXML(const VxString& name, char& value);  // an empty text gives 0
    void restoreXML(const VxString& name, unsigned char& value);
    void restoreXML(const VxString& name, VxPack& r);

    // Archive files: one record per file, in either format. archive() writes pack()'s
    // bytes and archiveXML() packXML()'s text, each returning what it wrote (the packed
    // size, the text length), or 0 when the record could not be wholly packed (no file
    // is written then) or the file could not be wholly written. The file is replaced as
    // VxWholeFile::write replaces it: a failed write leaves the old file as it was.
    // recover() returns the file's length and recoverXML() the file's length plus 15
    // (the enclosing element it adds) when the record decoded, else 0. A file is written
    // whole or not at all, so one that cannot be whole is refused: a binary file that
    // ends inside a value (a field header of 1 to 3 bytes, a text or nested record
    // shorter than its length says), an XML file that holds no record. A binary file that
    // ends at a field boundary reads as a shorter record (the format has no terminator).
    // Fields taken before the refusal keep their values. None leaves an output buffer
    // behind.
    int archive(const VxString& path);
    int archiveXML(const VxString& path);
    int recover(const VxString& path);
    int recoverXML(const VxString& path);

protected:
    friend class VxFieldTable;
    friend struct VxPackTestPeer;

    // The record's serialised fields; the base's is empty (a record without fields).
    virtual const VxFieldTable& fieldTable() const;
    // The field id of the field being read, for decode() overrides.
    int fieldId() const { return _field_id; }
    // The field table's reader for the field being read, and only that field.
    void decodeField();

    // Writing internals. _tag and _store append a field header and raw bytes; _package
    // and _packageXML write the record's fields or object element afresh (no format word,
    // no version element); _clear frees the output buffer (wiped first when it has held
    // a secure string).
    void _tag(short id, short type);
    void _store(const char* p, int n);
    void _package();
    void _clear();
    void _debug_print();
    void _packageXML();
    void _storeXML(const char* p, int n);
    template <size_t N>
    void _storeXML(const char (&literal)[N]) {
        _storeXML(literal, static_cast<int>(N - 1));
    }
    short _tagXML(const VxString& name, short type);

    // Reading internals: _unpack decodes a byte range of fields, _readtag reads the next
    // field header, _yank passes over the current field when no restore took it,
    // _unpackXML decodes this record from a node of a parsed document.
    int _unpack(char* data, int n);
    bool _readtag() {
        if (_length < 4) {
            if (_length > 0) _partial = true;  // 1 to 3 trailing bytes: a header cut short
            return false;
        }
        _field_id = _rc_int16(_buffer);
        _value_type = _rc_int16(_buffer + 2);
        _consumed = false;
        _buffer += 4;
        _length -= 4;
        return true;
    }
    void _yank() {
        if (!_consumed) _pass();
    }
    void _pass();
    int _unpackXML(VxPackObj* node);

    // Makes room for n more output bytes; false (nothing changed, and the write marked
    // incomplete) when the buffer cannot hold them: sizes are reckoned in 64 bits and
    // never exceed INT32_MAX.
    bool _reserve(int64_t n) { return static_cast<int64_t>(_length) + n <= _capacity || _grow(n); }
    bool _grow(int64_t n);
    // Gives back an output buffer of capacity bytes, zeroed first when secure.
    static void _giveBack(char* buffer, int capacity, bool secure);
    // Starts a write of this record's own: no bytes, nothing refused yet.
    void _startWrite();
    // A nested record writes straight into this record's buffer (no copy): _lend hands r
    // the buffer, _reclaim takes it back with what r appended and whether r was refused.
    void _lend(VxPack& r);
    void _reclaim(VxPack& r);
    // Appends the object element at the record's XML depth, members one level deeper;
    // lineFeed says whether a line feed follows its closing tag.
    void _objectXML(bool lineFeed);
    void _indentXML(int depth);
    // Appends a text member element; escape says whether the text needs escaping.
    void _textXML(const char* name, int nameLength, const char* p, int n, bool escape);
    void _recordXML(const char* name, int nameLength, VxPack& r);
    // The text member of name in the node being decoded (its length in length), or null.
    const char* _variableXML(const char* name, int nameLength, int& length) const;
    // The readers behind restoreXML(), by a name of nameLength bytes.
    void _readXML(const char* name, int nameLength, VxString& value);
    void _readXML(const char* name, int nameLength, int& value);
    void _readXML(const char* name, int nameLength, long long& value);
    void _readXML(const char* name, int nameLength, float& value);
    void _readXML(const char* name, int nameLength, char& value);
    void _readXML(const char* name, int nameLength, unsigned char& value);
    void _readXML(const char* name, int nameLength, VxPack& r);
    // The value writers and readers behind store() and restore(), inline so that the
    // field table engine runs them without a call. Every field is written whole or not
    // at all, so a refused write never leaves a header without its value: _put reserves
    // the field's bytes, _write (for values of fixed size) writes into bytes reserved
    // before. A reader takes the current field when its value type is the member's,
    // whatever its id.
    static constexpr int FixedSize[8] = {0, 8, 5, 0, 0, 8, 5, 12};  // field bytes by value type
    void _write(short id, int v) {
        _wc_tag(_buffer + _length, id, FieldInt);
        _wc_int32(_buffer + _length + 4, static_cast<uint32_t>(v));
        _length += 8;
    }
    void _write(short id, char c) {
        _wc_tag(_buffer + _length, id, FieldChar);
        _buffer[_length + 4] = c;
        _length += 5;
    }
    void _write(short id, unsigned char f) {
        _wc_tag(_buffer + _length, id, FieldFlag);
        _buffer[_length + 4] = static_cast<char>(f);
        _length += 5;
    }
    void _write(short id, float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        _wc_tag(_buffer + _length, id, FieldFloat);
        _wc_int32(_buffer + _length + 4, bits);
        _length += 8;
    }
    void _write(short id, long long v) {
        _wc_tag(_buffer + _length, id, FieldInt64);
        _wc_int64(_buffer + _length + 4, static_cast<uint64_t>(v));
        _length += 12;
    }
    template <class T>
    void _put(short id, T v) {
        static_assert(std::is_arithmetic_v<T>, "strings and records have writers of their own");
        if (_reserve(FixedSize[_fixedType<T>()])) _write(id, v);
    }
    template <class T>
    static constexpr int _fixedType() {
        if constexpr (std::is_same_v<T, int>) return FieldInt;
        if constexpr (std::is_same_v<T, char>) return FieldChar;
        if constexpr (std::is_same_v<T, unsigned char>) return FieldFlag;
        if constexpr (std::is_same_v<T, float>) return FieldFloat;
        if constexpr (std::is_same_v<T, long long>) return FieldInt64;
        return 0;
    }
    // A string field, with room for extra more bytes made at the same time.
    bool _putString(short id, const VxString& s, int64_t extra = 0) {
        const int n = s.length();
        if (!_reserve(8 + static_cast<int64_t>(n) + extra)) return false;
        if (s.secure()) _secure = true;
        _wc_tag(_buffer + _length, id, FieldString);
        _wc_int32(_buffer + _length + 4, static_cast<uint32_t>(n));
        if (n > 0) std::memcpy(_buffer + _length + 8, s.value(), static_cast<size_t>(n));
        _length += 8 + n;
        return true;
    }
    // Fixed-size values: n bytes, read by get once they are known to be there.
    template <int Type, int N, class T, class Get>
    void _takeFixed(T& v, Get get) {
        if (_value_type != Type) return;
        if (_length < N) return _cutShort();
        v = get(_buffer);
        _buffer += N;
        _length -= N;
        _consumed = true;
    }
    void _take(int& v) {
        _takeFixed<FieldInt, 4>(v, [](const char* p) { return _rc_int32(p); });
    }
    void _take(char& c) {
        _takeFixed<FieldChar, 1>(c, [](const char* p) { return p[0]; });
    }
    void _take(unsigned char& f) {
        _takeFixed<FieldFlag, 1>(f, [](const char* p) { return static_cast<unsigned char>(p[0]); });
    }
    void _take(float& f) {
        _takeFixed<FieldFloat, 4>(f, [](const char* p) {
            uint32_t bits = static_cast<uint32_t>(_rc_int32(p));
            float out;
            std::memcpy(&out, &bits, 4);
            return out;
        });
    }
    void _take(long long& v) {
        _takeFixed<FieldInt64, 8>(v, [](const char* p) { return _rc_int64(p); });
    }
    // An empty text is taken but leaves the member as it was. A text that takes the
    // decode past its budget ends it.
    void _take(VxString& s);
    void _take(VxPack& r) { _takeRecord(r, r.type()); }
    // A nested record whose class code is known: code.
    void _takeRecord(VxPack& r, int code);

    // Passes over the rest of the byte range being read: its decode ends.
    void _skiprest() {
        _buffer += _length;
        _length = 0;
    }
    // The same for a value whose bytes end before the range does: it was cut short.
    void _cutShort() {
        _partial = true;
        _skiprest();
    }
    // True when a value of n bytes follows the header bytes at the position; else ends
    // the range (a negative n is forged, a larger one cut short).
    bool _valueThere(int n, int header);

    // Every record, down to each time and status, carries this state, so it is kept
    // small: a job holds dozens of records.
    char* _buffer;         // writing: owned output buffer; reading: position in the caller's bytes
    VxPackObj* _xml_node;  // node being read while decodeXML() runs, else null
    int _length;           // writing: bytes written; reading: bytes left
    int _capacity;         // size of the owned output buffer, 0 without one
    int _xml_depth;        // indentation level of the XML writer
    short _field_id;       // field id of the field being read
    short _value_type;     // value type of the field being read
    short _nesting;        // levels this record sits below the top of the current decode
    bool _consumed;        // a restore has taken the field being read
    bool _incomplete;      // a write since the last pack was refused
    bool _secure;          // the output buffer has held a secure string: wiped when given back
    bool _partial;         // reading: the range ended inside a value, or the XML held no object
};

#endif
