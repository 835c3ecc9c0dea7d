#include "core/VxPack.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <expat.h>

#include "core/VxFieldTable.h"
#include "core/VxLimits.h"
#include "core/VxPackObj.h"
#include "core/VxPackObjList.h"
#include "core/VxStringAlloc.h"
#include "core/VxTypeCodes.h"

static_assert(vxlimit::RecordNesting < SHRT_MAX, "a record's nesting level fits its counter");

VxPack::VxPack()
    : _buffer(nullptr),
      _xml_node(nullptr),
      _length(0),
      _capacity(0),
      _xml_depth(0),
      _field_id(0),
      _value_type(0),
      _nesting(0),
      _consumed(false),
      _incomplete(false),
      _secure(false),
      _partial(false) {}

VxPack::VxPack(const VxPack& other) : VxPack() { _xml_depth = other._xml_depth; }

VxPack& VxPack::operator=(const VxPack& other) {
    if (this != &other) {
        _clear();
        _xml_depth = other._xml_depth;
    }
    return *this;
}

int VxPack::type() { return vxtype::VxPack; }

VxString VxPack::typeXML() { return VxString(vxxml::VxPack); }

const VxFieldTable& VxPack::fieldTable() const {
    static const VxFieldTable& none = *new VxFieldTable();
    return none;
}

void VxPack::encode() { fieldTable().encode(*this); }

void VxPack::decode() { fieldTable().decodeRange(*this); }

void VxPack::decodeField() { fieldTable().decode(*this); }

void VxPack::encodeXML() { fieldTable().encodeXML(*this); }

void VxPack::decodeXML() { fieldTable().decodeXML(*this); }

// ---- writing ----

// Output buffers come from the strings' allocator, so a buffer that held a secret is
// given back the way a secure string's is.
void VxPack::_giveBack(char* buffer, int capacity, bool secure) {
    if (buffer == nullptr || capacity <= 0) return;
    if (secure) explicit_bzero(buffer, static_cast<size_t>(capacity));
    vx_internal::vx_string_allocator.release(buffer, static_cast<size_t>(capacity));
}

// Output buffer growth: 4 x (needed) + 16 bytes. The bytes move to a new buffer and the
// old one is given back (zeroed when it has held a secret).
bool VxPack::_grow(int64_t n) {
    int64_t need = static_cast<int64_t>(_length) + n;
    if (need <= _capacity) return true;
    if (n < 0 || need > INT32_MAX) {
        _incomplete = true;
        return false;
    }
    int64_t grown = 4 * need + 16;
    if (grown > INT32_MAX) grown = INT32_MAX;
    char* bigger = vx_internal::vx_string_allocator.allocate(static_cast<size_t>(grown));
    if (bigger == nullptr) {
        _incomplete = true;
        return false;
    }
    // Without an owned buffer the pointer may still be a read position in someone
    // else's bytes: start afresh then.
    if (_capacity > 0) {
        // Only the bytes written move (never more than the old buffer holds).
        const int kept = _length < _capacity ? _length : _capacity;
        if (kept > 0) std::memcpy(bigger, _buffer, static_cast<size_t>(kept));
        _giveBack(_buffer, _capacity, _secure);
    }
    _buffer = bigger;
    _capacity = static_cast<int>(grown);
    return true;
}

void VxPack::_startWrite() {
    // Without an owned buffer the pointer may still be a read position.
    if (_capacity == 0) _buffer = nullptr;
    _length = 0;
    _incomplete = false;
}

void VxPack::_lend(VxPack& r) {
    if (r._capacity > 0) r._clear();
    r._buffer = _buffer;
    r._length = _length;
    r._capacity = _capacity;
    r._incomplete = false;
    r._secure = _secure;
}

void VxPack::_reclaim(VxPack& r) {
    _buffer = r._buffer;
    _length = r._length;
    _capacity = r._capacity;
    _incomplete |= r._incomplete;
    _secure |= r._secure;
    r._buffer = nullptr;
    r._length = 0;
    r._capacity = 0;
    r._secure = false;
}

void VxPack::pack() {
    _startWrite();
    if (!_reserve(4)) return;
    _wc_int32(_buffer, 1);  // format word
    _length = 4;
    encode();
}

void VxPack::_package() {
    _startWrite();
    encode();
}

void VxPack::_clear() {
    if (_capacity > 0) _giveBack(_buffer, _capacity, _secure);
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
    _secure = false;
}

void VxPack::_tag(short id, short type) {
    if (!_reserve(4)) return;
    _wc_tag(_buffer + _length, id, type);
    _length += 4;
}

void VxPack::_store(const char* p, int n) {
    if (p == nullptr || n <= 0 || !_reserve(n)) return;
    std::memcpy(_buffer + _length, p, static_cast<size_t>(n));
    _length += n;
}

void VxPack::store(short id, int v) { _put(id, v); }

void VxPack::store(short id, char c) { _put(id, c); }

void VxPack::store(short id, unsigned char f) { _put(id, f); }

void VxPack::store(short id, float f) { _put(id, f); }

void VxPack::store(short id, long long v) { _put(id, v); }

void VxPack::store(short id, const VxString& s) { _putString(id, s); }

void VxPack::store(short id, const char* s) {
    size_t n = s ? std::strlen(s) : 0;
    if (n > INT32_MAX) {
        _incomplete = true;
        return;
    }
    if (!_reserve(8 + static_cast<int64_t>(n))) return;
    char* p = _buffer + _length;
    _wc_tag(p, id, FieldString);
    _wc_int32(p + 4, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(p + 8, s, n);
    _length += 8 + static_cast<int>(n);
}

void VxPack::store(short id, VxPack& r) {
    if (&r == this) {
        _incomplete = true;
        return;
    }
    if (!_reserve(12)) return;
    char* p = _buffer + _length;
    _wc_tag(p, id, FieldPack);
    _wc_int32(p + 4, static_cast<uint32_t>(r.type()));
    const int lengthAt = _length + 8;
    _length += 12;
    const int start = _length;
    // The nested record writes its fields straight into this buffer (the bytes it would
    // write into its own, without the copy); the length in front is filled in after.
    _lend(r);
    r.encode();
    _reclaim(r);
    _wc_int32(_buffer + lengthAt, static_cast<uint32_t>(_length - start));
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
    if (data == nullptr || size < 4) return UnpackNoFormat;
    // The record gives up its output buffer, but frees it only after the decode: the
    // bytes may be the record's own last pack.
    char* owned = _capacity > 0 ? _buffer : nullptr;
    const int ownedCapacity = _capacity;
    const bool ownedSecure = _secure;
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
    _secure = false;
    int rc = Unpacked;
    if (_rc_int32(data) != 1) {
        rc = UnpackBadFormat;
    } else if (size == 4) {
        rc = UnpackNoFields;
    } else {
        _nesting = 0;
        VxDecodeBudget budget(size);
        try {
            _unpack(data + 4, size - 4);
        } catch (const std::bad_alloc&) {
            // Out of memory is the end of a decode like a forged field: the elements made
            // so far are the record's, and the read state points into no one's bytes.
            _buffer = nullptr;
            _length = 0;
            _capacity = 0;
        }
    }
    _giveBack(owned, ownedCapacity, ownedSecure);
    return rc;
}

bool VxPack::_valueThere(int n, int header) {
    if (n < 0) {
        _skiprest();  // a forged length
        return false;
    }
    if (n > _length - header) {
        _cutShort();
        return false;
    }
    return true;
}

int VxPack::_unpack(char* data, int n) {
    // An output buffer left from an earlier pack is freed (not lost), after the decode.
    char* owned = _capacity > 0 ? _buffer : nullptr;
    const int ownedCapacity = _capacity;
    const bool ownedSecure = _secure;
    _capacity = 0;
    _secure = false;
    _buffer = data;
    _length = (data != nullptr && n > 0) ? n : 0;
    _partial = false;
    while (_readtag()) {
        decode();
        _yank();
    }
    _buffer = nullptr;
    _length = 0;
    _capacity = 0;
    _giveBack(owned, ownedCapacity, ownedSecure);
    return 0;
}

void VxPack::restore(short id, int& v) {
    if (_field_id == id) _take(v);
}

void VxPack::restore(short id, char& c) {
    if (_field_id == id) _take(c);
}

void VxPack::restore(short id, unsigned char& f) {
    if (_field_id == id) _take(f);
}

void VxPack::restore(short id, float& f) {
    if (_field_id == id) _take(f);
}

void VxPack::restore(short id, long long& v) {
    if (_field_id == id) _take(v);
}

void VxPack::restore(short id, VxString& s) {
    if (_field_id == id) _take(s);
}

void VxPack::restore(short id, VxPack& r) {
    if (_field_id == id) _take(r);
}

void VxPack::_take(VxString& s) {
    if (_value_type != FieldString) return;
    if (_length < 4) return _cutShort();
    const int n = _rc_int32(_buffer);
    if (!_valueThere(n, 4)) return;
    if (n > 0) {
        const int held = s.capacity();
        s.copy(_buffer + 4, n);
        if (!VxDecodeBudget::charge(s.capacity() - held)) return _skiprest();
    }
    _buffer += 4 + n;
    _length -= 4 + n;
    _consumed = true;
}

void VxPack::_takeRecord(VxPack& r, int code) {
    if (_value_type != FieldPack) return;
    if (_length < 8) return _cutShort();
    // A class mismatch or a record nested too deep ends the enclosing range: what follows
    // cannot be trusted to belong to this record.
    if (_rc_int32(_buffer) != code) return _skiprest();
    int n = _rc_int32(_buffer + 4);
    if (!_valueThere(n, 8)) return;
    if (_nesting >= vxlimit::RecordNesting) return _skiprest();
    r._nesting = static_cast<short>(_nesting + 1);
    r._unpack(_buffer + 8, n);
    // A decode past its budget ends at every level, not only inside the nested bytes.
    if (VxDecodeBudget::passed()) return _skiprest();
    _buffer += 8 + n;
    _length -= 8 + n;
    _consumed = true;
}

void VxPack::trashObj(short id) {
    if (_field_id != id || _value_type != FieldPack) return;
    if (_length < 8) return _cutShort();
    int n = _rc_int32(_buffer + 4);  // the class code is not looked at
    if (!_valueThere(n, 8)) return;
    _buffer += 8 + n;
    _length -= 8 + n;
    _consumed = true;
}

// Passes over a field that no reader took. Every value type with a known size is passed
// over, the 64-bit integer included: stopping there would drop every later field of the
// record while the decode still reports success. An unknown type ends the range.
void VxPack::_pass() {
    int size;
    switch (_value_type) {
    case FieldInt:
    case FieldFloat: size = 4; break;
    case FieldChar:
    case FieldFlag: size = 1; break;
    case FieldInt64: size = 8; break;
    case FieldString:
        if (_length < 4) return _cutShort();
        size = _rc_int32(_buffer);
        if (!_valueThere(size, 4)) return;
        size += 4;
        break;
    case FieldPack:
        if (_length < 8) return _cutShort();
        size = _rc_int32(_buffer + 4);
        if (!_valueThere(size, 8)) return;
        size += 8;
        break;
    default: return _skiprest();
    }
    if (size > _length) return _cutShort();
    _buffer += size;
    _length -= size;
    _consumed = true;
}

// ---- XML record format: writing ----

void VxPack::_storeXML(const char* p, int n) {
    if (p == nullptr || n <= 0 || !_reserve(static_cast<int64_t>(n) + 1)) return;
    std::memcpy(_buffer + _length, p, static_cast<size_t>(n));
    _length += n;
    _buffer[_length] = 0;  // the text stays NUL-terminated
}

short VxPack::_tagXML(const VxString&, short type) { return type; }

void VxPack::_indentXML(int depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    for (; depth > 0; depth -= 16)
        _storeXML(tabs, depth < 16 ? depth : 16);
}

namespace {

// Text escaping: &, <, >, " and CR become references. CR is written as a character
// reference because an XML reader turns a raw CR (and CR LF) into LF; every other byte,
// the apostrophe included, is written as it is.
const char* xmlEscape(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

// Whether the XML reader gives the text back as it is: it must be UTF-8 (shortest forms,
// no surrogate halves, nothing past U+10FFFF) of characters that XML allows. That leaves
// out NUL and the other control bytes below 0x20 except TAB, LF and CR (which go through:
// CR as its reference), and U+FFFE and U+FFFF. One such byte anywhere makes the whole
// document unreadable.
bool xmlReadable(const char* text, int n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < n;) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
            ++i;
            continue;
        }
        int length;
        unsigned code;
        unsigned shortest;  // the least code point that needs this many bytes
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            shortest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            shortest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            shortest = 0x10000;
        } else {
            return false;  // a continuation byte without a lead, or no lead of UTF-8
        }
        if (n - i < length) return false;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
            code == 0xFFFF)
            return false;
        i += length;
    }
    return true;
}

}  // namespace

// A text the reader would not give back is still written as it is (showXML() prints it),
// but the document is marked incomplete, so that archiveXML() stores nothing.
void VxPack::_textXML(const char* name, int nameLength, const char* p, int n, bool escape) {
    _indentXML(_xml_depth);
    _storeXML("<");
    _storeXML(name, nameLength);
    _storeXML(">");
    if (escape) {
        if (!xmlReadable(p, n)) _incomplete = true;
        int run = 0;  // bytes before i not yet written
        for (int i = 0; i < n; ++i) {
            const char* ref = xmlEscape(p[i]);
            if (ref == nullptr) continue;
            _storeXML(p + run, i - run);
            _storeXML(ref, static_cast<int>(std::strlen(ref)));
            run = i + 1;
        }
        _storeXML(p + run, n - run);
    } else {
        _storeXML(p, n);
    }
    _storeXML("</");
    _storeXML(name, nameLength);
    _storeXML(">\n");
}

namespace {

int textLength(const char* s) {
    size_t n = s != nullptr ? std::strlen(s) : 0;
    return n > INT32_MAX ? 0 : static_cast<int>(n);
}

// A member's text as a string the number readers take: one string per thread, reused, so
// that reading a number builds none.
const VxString& numberText(const char* p, int n) {
    thread_local VxString text;
    text.copy(p, n);
    return text;
}

}  // namespace

void VxPack::storeXML(const char* name, const VxString& value) {
    if (value.secure()) _secure = true;
    _textXML(name, textLength(name), value.value(), value.length(), true);
}

void VxPack::storeXML(const char* name, const char* value) {
    if (value != nullptr && std::strlen(value) > INT32_MAX) {
        _incomplete = true;
        return;
    }
    _textXML(name, textLength(name), value, textLength(value), true);
}

void VxPack::storeXML(const char* name, int value) {
    VxString text(value);
    _textXML(name, textLength(name), text.value(), text.length(), false);
}

void VxPack::storeXML(const char* name, long long value) {
    VxString text(value);
    _textXML(name, textLength(name), text.value(), text.length(), false);
}

void VxPack::storeXML(const char* name, float value) {
    VxString text(value);
    _textXML(name, textLength(name), text.value(), text.length(), false);
}

// A NUL byte has no form in XML and would make the document unreadable: char 0 is the
// empty element, which reads back as 0.
void VxPack::storeXML(const char* name, char value) {
    _textXML(name, textLength(name), &value, value != 0 ? 1 : 0, true);
}

void VxPack::storeXML(const char* name, unsigned char value) {
    _textXML(name, textLength(name), value ? "1" : "0", 1, false);
}

void VxPack::storeXML(const char* name, VxPack& r) { _recordXML(name, textLength(name), r); }

void VxPack::storeXML(const VxString& name, const VxString& value) {
    if (value.secure()) _secure = true;
    _textXML(name.value(), name.length(), value.value(), value.length(), true);
}

void VxPack::storeXML(const VxString& name, const char* value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, int value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, long long value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, float value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, char value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, unsigned char value) { storeXML(name.value(), value); }

void VxPack::storeXML(const VxString& name, VxPack& r) { _recordXML(name.value(), name.length(), r); }

void VxPack::_objectXML(bool lineFeed) {
    VxString name = typeXML();
    _indentXML(_xml_depth);
    _storeXML("<object type = '");
    _storeXML(name.value(), name.length());
    _storeXML("'>\n");
    ++_xml_depth;
    encodeXML();
    --_xml_depth;
    _indentXML(_xml_depth);
    if (lineFeed) {
        _storeXML("</object>\n");
    } else {
        _storeXML("</object>");
    }
}

void VxPack::_packageXML() {
    _startWrite();
    _objectXML(true);
}

void VxPack::_recordXML(const char* name, int nameLength, VxPack& r) {
    if (&r == this) {
        _incomplete = true;
        return;
    }
    _indentXML(_xml_depth);
    _storeXML("<");
    _storeXML(name, nameLength);
    _storeXML(">\n");

    // The nested record writes its object element straight into this buffer (the text it
    // would write into its own, without the copy), one level deeper.
    _lend(r);
    r._xml_depth = _xml_depth + 1;
    r._objectXML(true);
    _reclaim(r);

    _indentXML(_xml_depth);
    _storeXML("</");
    _storeXML(name, nameLength);
    _storeXML(">\n");
}

void VxPack::packXML() {
    _startWrite();
    _xml_depth = 0;
    storeXML("version", "1");
    _objectXML(false);  // the document's last line has no line feed
}

void VxPack::showXML() {
    packXML();
    if (_length > 0) std::fwrite(_buffer, 1, static_cast<size_t>(_length), stdout);
    std::fputc('\n', stdout);
}

// ---- XML record format: reading ----
//
// expat calls the three handlers below with the parser as their argument; the parser's
// user data is the document being built (VxPackObjList). Building throws only when memory
// runs out; an exception must not cross the parser, so that stops the parse and the
// document reads as malformed.

namespace {

VxPackObjList* documentOf(void* parser) {
    XML_ParsingStatus status;
    XML_GetParsingStatus(static_cast<XML_Parser>(parser), &status);
    if (status.parsing == XML_FINISHED) return nullptr;  // stopped: ignore what follows
    return static_cast<VxPackObjList*>(XML_GetUserData(static_cast<XML_Parser>(parser)));
}

bool isObject(const char* name) { return std::strcmp(name, "object") == 0; }

}  // namespace

// Objects nest no deeper than binary records may: the input would otherwise choose the
// depth of the tree and of the decode that walks it.
static void _pack_xml_start_element(void* parser, const XML_Char* name, const XML_Char**) {
    VxPackObjList* document = documentOf(parser);
    if (document == nullptr) return;
    try {
        if (!isObject(name)) return document->startMember(name);
        if (document->depth() <= vxlimit::RecordNesting) return document->openObject();
    } catch (const std::bad_alloc&) {}
    XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
}

// The element name handed in only tells an object from a text element.
static void _pack_xml_end_element(void* parser, const XML_Char* name) {
    VxPackObjList* document = documentOf(parser);
    if (document == nullptr) return;
    try {
        if (isObject(name)) return document->closeObject();
        document->closeMember();
    } catch (const std::bad_alloc&) {
        XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
    }
}

static void _pack_xml_characters(void* parser, const XML_Char* text, int length) {
    VxPackObjList* document = documentOf(parser);
    if (document == nullptr) return;
    try {
        document->characters(text, length);
    } catch (const std::bad_alloc&) {
        XML_StopParser(static_cast<XML_Parser>(parser), XML_FALSE);
    }
}

int VxPack::unpackXML(char* text, int size) {
    if (text == nullptr || size < 0) size = 0;
    std::unique_ptr<VxPackObjList> document;
    try {
        document.reset(new VxPackObjList(static_cast<size_t>(size)));
    } catch (const std::bad_alloc&) {
        return UnpackXMLNoParser;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) return UnpackXMLNoParser;
    XML_SetUserData(parser, document.get());
    XML_UseParserAsHandlerArg(parser);
    XML_SetElementHandler(parser, _pack_xml_start_element, _pack_xml_end_element);
    XML_SetCharacterDataHandler(parser, _pack_xml_characters);

    const XML_Status parsed = XML_Parse(parser, text, size, XML_TRUE);
    XML_ParserFree(parser);
    if (parsed != XML_STATUS_OK) return UnpackXMLMalformed;
    if (document->depth() != 1) return UnpackXMLNoParser;
    VxPackObj* root = document->root();

    int length = 0;
    const char* version = root->text("version", 7, length);
    if (version == nullptr) return UnpackXMLNoVersion;
    if (numberText(version, length).integervalue() != 1) return UnpackXMLBadVersion;
    VxPackObj* object = root->object("undef_obj", 9);
    _partial = object == nullptr;  // a document that holds no record
    VxDecodeBudget budget(size);
    try {
        _unpackXML(object);
    } catch (const std::bad_alloc&) {
        // Out of memory ends the decode as its budget does: what was read is kept.
        _xml_node = nullptr;
    }
    return UnpackedXML;
}

int VxPack::_unpackXML(VxPackObj* node) {
    if (node == nullptr) return 0;
    VxPackObj* outer = _xml_node;
    _xml_node = node;
    decodeXML();
    _xml_node = outer;
    return 0;
}

const char* VxPack::_variableXML(const char* name, int nameLength, int& length) const {
    return _xml_node != nullptr ? _xml_node->text(name, nameLength, length) : nullptr;
}

// The flag of a secure member (a password) survives: its text is replaced in place, and
// the old buffer is wiped if it has to be given back.
void VxPack::_readXML(const char* name, int nameLength, VxString& value) {
    int n = 0;
    const char* text = _variableXML(name, nameLength, n);
    if (text == nullptr) return;
    if (n > 0) {
        const int held = value.capacity();
        value.copy(text, n);
        VxDecodeBudget::charge(value.capacity() - held);  // the decode's loops stop once it is passed
    } else {
        value.clear();
    }
}

void VxPack::_readXML(const char* name, int nameLength, int& value) {
    int n = 0;
    if (const char* text = _variableXML(name, nameLength, n)) value = numberText(text, n).integervalue();
}

void VxPack::_readXML(const char* name, int nameLength, long long& value) {
    int n = 0;
    if (const char* text = _variableXML(name, nameLength, n)) value = numberText(text, n).longlongvalue();
}

void VxPack::_readXML(const char* name, int nameLength, float& value) {
    int n = 0;
    if (const char* text = _variableXML(name, nameLength, n)) value = numberText(text, n).floatvalue();
}

void VxPack::_readXML(const char* name, int nameLength, char& value) {
    int n = 0;
    if (const char* text = _variableXML(name, nameLength, n)) value = n > 0 ? text[0] : 0;
}

void VxPack::_readXML(const char* name, int nameLength, unsigned char& value) {
    int n = 0;
    if (const char* text = _variableXML(name, nameLength, n))
        value = numberText(text, n).integervalue() != 0 ? 1 : 0;
}

void VxPack::_readXML(const char* name, int nameLength, VxPack& r) {
    if (_xml_node == nullptr || &r == this) return;
    r._unpackXML(_xml_node->object(name, nameLength));
}

void VxPack::restoreXML(const char* name, VxString& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, int& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, long long& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, float& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, char& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, unsigned char& value) { _readXML(name, textLength(name), value); }

void VxPack::restoreXML(const char* name, VxPack& r) { _readXML(name, textLength(name), r); }

void VxPack::restoreXML(const VxString& name, VxString& value) {
    _readXML(name.value(), name.length(), value);
}

void VxPack::restoreXML(const VxString& name, int& value) { _readXML(name.value(), name.length(), value); }

void VxPack::restoreXML(const VxString& name, long long& value) {
    _readXML(name.value(), name.length(), value);
}

void VxPack::restoreXML(const VxString& name, float& value) { _readXML(name.value(), name.length(), value); }

void VxPack::restoreXML(const VxString& name, char& value) { _readXML(name.value(), name.length(), value); }

void VxPack::restoreXML(const VxString& name, unsigned char& value) {
    _readXML(name.value(), name.length(), value);
}

void VxPack::restoreXML(const VxString& name, VxPack& r) { _readXML(name.value(), name.length(), r); }
