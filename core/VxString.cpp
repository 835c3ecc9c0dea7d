#include "core/VxString.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <new>
#include <ostream>

#include "core/VxBlockCache.h"
#include "core/VxStringAlloc.h"
#include "core/VxTypeCodes.h"

namespace vx_internal {

static char* default_allocate(size_t size) { return static_cast<char*>(VxBlockCache::take(size)); }
static void default_release(char* buffer, size_t size) { VxBlockCache::give(buffer, size); }

VxStringAllocator vx_string_default_allocator() { return {default_allocate, default_release}; }

VxStringAllocator vx_string_allocator = {default_allocate, default_release};

}  // namespace vx_internal

namespace {

using vx_internal::vx_string_allocator;

// The "C" locale, made once. Number texts are written and read in it so that a caller
// that sets a decimal-comma LC_NUMERIC still gets "1.500000" and reads "1.5" as 1.5.
locale_t c_locale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Longest decimal text of a 64-bit integer: 19 digits and a sign.
constexpr int kIntText = 24;
// Longest "%f" text of a float: FLT_MAX has 39 digits before the six decimals.
constexpr int kFloatText = 64;

// Writes the decimal text of v at the end of out[kIntText]; returns its first byte.
char* format_int(char* out, long long v) {
    char* p = out + kIntText;
    unsigned long long u = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) *--p = '-';
    return p;
}

// "%f" of f into out[kFloatText]; returns the number of bytes written (0 on failure).
int format_float(char* out, float f) {
    locale_t loc = c_locale();
    locale_t old = loc ? uselocale(loc) : static_cast<locale_t>(nullptr);
    int n = snprintf(out, kFloatText, "%f", static_cast<double>(f));
    if (loc) uselocale(old);
    if (n < 0) return 0;
    return n < kFloatText ? n : kFloatText - 1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

unsigned hex_digit(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    return 0;
}

// How many leading bytes of key a strcmp-style comparison looks at: up to and
// including its first NUL byte, else all of them.
size_t compared_prefix(const char* key, int n) {
    const char* z = static_cast<const char*>(memchr(key, 0, size_t(n)));
    return z ? size_t(z - key) + 1 : size_t(n);
}

// First position i >= from where the n-byte key matches text of length len the way
// `==` compares two texts of equal length, with i + n <= len; -1 when none.
int find_key(const char* text, int len, int from, const char* key, int n) {
    if (n > len - from) return -1;
    size_t pl = compared_prefix(key, n);
    const void* m = memmem(text + from, size_t(len - n - from) + pl, key, pl);
    return m ? int(static_cast<const char*>(m) - text) : -1;
}

}  // namespace

// Builds concatenations in one allocation of the appending growth size.
struct VxStringJoin {
    static VxString join(const char* a, int an, const char* b, int bn, unsigned char secure) {
        VxString r;
        r._secure = secure;
        int64_t need = int64_t(an) + bn + 1;
        if (need > 1 && r._reserve(need)) {
            if (an > 0) r._append(a, an);
            if (bn > 0) r._append(b, bn);
        } else if (an > 0) {
            r._append(a, an);  // the whole would not fit: b is refused as by an append
        }
        return r;
    }
};

// ---- construction and lifetime

VxString::VxString(const VxString& other) : VxBase(other) {
    _init();
    VxString::copy(other);
}

VxString::VxString(VxString&& other) noexcept : VxBase(other) {
    _buf = other._buf;
    _length = other._length;
    _empty = 0;
    _size = other._size;
    _secure = other._secure;
    other._buf = nullptr;
    other._length = 0;
    other._size = 0;
}

VxString::VxString(const char* s) {
    _init();
    copy(s);
}

VxString::VxString(const char* s, int n) {
    _init();
    copy(s, n);
}

VxString::VxString(int v) {
    _init();
    *this += v;
}

VxString::VxString(float f) {
    _init();
    *this += f;
}

VxString::VxString(long long v) {
    _init();
    *this += v;
}

int VxString::type() { return vxtype::VxString; }

// Gives the buffer back, zeroed first when the string is secure. The length is left
// to the caller.
void VxString::_release() {
    if (!_buf) return;
    if (_secure) wipe();
    vx_string_allocator.release(_buf, size_t(_size));
    _buf = nullptr;
    _size = 0;
}

// A fresh buffer of at least size bytes for a whole new text; the old text is not kept.
void VxString::_resize(int size) {
    _release();
    int cap = size < 16 ? 16 : size;
    _buf = vx_string_allocator.allocate(size_t(cap));
    _length = 0;
    if (!_buf) {
        _size = 0;
        return;
    }
    _size = cap;
    _buf[0] = 0;
}

// Makes room for need bytes (terminator included) keeping the text; grows to four times
// the need, clamped to the largest 32-bit size. False when it cannot.
bool VxString::_reserve(int64_t need) {
    if (need <= _size) return true;
    if (need > INT32_MAX) return false;
    int64_t cap = 4 * need;
    if (cap < 16) cap = 16;
    if (cap > INT32_MAX) cap = INT32_MAX;
    char* nb = vx_string_allocator.allocate(size_t(cap));
    if (!nb) return false;
    if (_buf)
        memcpy(nb, _buf, size_t(_length) + 1);
    else
        nb[0] = 0;
    _release();
    _buf = nb;
    _size = int(cap);
    return true;
}

void VxString::wipe() const {
    if (_buf) explicit_bzero(_buf, size_t(_size));
}

// ---- replacing the text

void VxString::copy(const VxString& other) {
    if (&other == this) return;
    // A secret must not linger once the string stops being secure.
    if (_secure && !other._secure) wipe();
    _secure = other._secure;
    if (other._length > 0)
        copy(other._buf, other._length);
    else
        clear();
}

void VxString::copy(const char* s, int n) {
    if (!s || s == _buf) return;
    if (n < 1) {
        clear();
        return;
    }
    uintptr_t off = uintptr_t(s) - uintptr_t(_buf);
    if (_buf && off < uintptr_t(_size)) {
        // A piece of the own text: it fits and only moves to the front.
        if (int64_t(n) > int64_t(_length) - int64_t(off)) n = _length - int(off);
        if (n < 1) {
            clear();
            return;
        }
        memmove(_buf, s, size_t(n));
    } else {
        if (n == INT32_MAX) return;  // no room for the terminator
        if (n + 1 > _size) {
            _resize(n + 1);
            if (!_buf) return;
        }
        memcpy(_buf, s, size_t(n));
    }
    _length = n;
    _buf[n] = 0;
}

void VxString::copy(const char* s) {
    if (!s || s == _buf) return;
    size_t n = strlen(s);
    if (n >= size_t(INT32_MAX)) return;
    if (n == 0) {
        if (!_buf) {
            _resize(16);
            return;
        }
        clear();
        return;
    }
    copy(s, int(n));
}

void VxString::copy(int v) {
    clear();
    *this += v;
}

void VxString::copy(float f) {
    clear();
    *this += f;
}

void VxString::floatvalue(float f) { copy(f); }

VxString& VxString::operator=(const VxString& other) {
    copy(other);
    return *this;
}

VxString& VxString::operator=(VxString&& other) noexcept {
    if (&other == this) return *this;
    _release();
    _buf = other._buf;
    _length = other._length;
    _size = other._size;
    _secure = other._secure;
    other._buf = nullptr;
    other._length = 0;
    other._size = 0;
    return *this;
}

VxString& VxString::operator=(const char* s) {
    copy(s);
    return *this;
}

VxString& VxString::operator=(VxString* p) {
    if (p) copy(*p);
    return *this;
}

VxString& VxString::operator=(int v) {
    copy(v);
    return *this;
}

void VxString::clear() {
    if (!_buf) return;
    _length = 0;
    _buf[0] = 0;
}

// ---- appending

// Appends n >= 1 bytes from s, which may lie inside the own text.
void VxString::_append(const char* s, int n) {
    uintptr_t off = uintptr_t(s) - uintptr_t(_buf);
    bool own = _buf && off < uintptr_t(_size);
    if (own) {
        // Only the own text is read, never stale bytes beyond it.
        if (int64_t(n) > int64_t(_length) - int64_t(off)) n = _length - int(off);
        if (n < 1) return;
    }
    int64_t need = int64_t(_length) + n + 1;
    if (need > _size) {
        if (!_reserve(need)) return;
        if (own) s = _buf + off;
    }
    memcpy(_buf + _length, s, size_t(n));
    _length += n;
    _buf[_length] = 0;
}

void VxString::append(char c) {
    if (int64_t(_length) + 2 > _size && !_reserve(int64_t(_length) + 2)) return;
    _buf[_length++] = c;
    _buf[_length] = 0;
}

void VxString::append(const char* s, int n) {
    if (!s || n < 1) return;
    _append(s, n);
}

void VxString::append(const char* s) {
    if (!s || !*s) return;
    size_t n = strlen(s);
    if (n >= size_t(INT32_MAX)) return;
    _append(s, int(n));
}

VxString& VxString::operator+=(char c) {
    append(c);
    return *this;
}

VxString& VxString::operator+=(const char* s) {
    append(s);
    return *this;
}

VxString& VxString::operator+=(const VxString& other) {
    if (other._length > 0) _append(other._buf, other._length);
    return *this;
}

VxString& VxString::operator+=(VxString* p) {
    if (p) *this += *p;
    return *this;
}

VxString& VxString::operator+=(int v) { return *this += static_cast<long long>(v); }

VxString& VxString::operator+=(long long v) {
    char tmp[kIntText];
    char* p = format_int(tmp, v);
    _append(p, int(tmp + kIntText - p));
    return *this;
}

VxString& VxString::operator+=(float f) {
    char tmp[kFloatText];
    int n = format_float(tmp, f);
    if (n > 0) _append(tmp, n);
    return *this;
}

// Appends the n bytes of digits padded with pad to at least width bytes; with
// after_sign the padding goes between a leading '-' and the digits.
void VxString::_appendpadded(const char* digits, int n, int64_t width, char pad, bool after_sign) {
    int64_t pads = width > n ? width - n : 0;
    if (!_reserve(int64_t(_length) + n + pads + 1)) return;
    char* p = _buf + _length;
    if (after_sign && digits[0] == '-') {
        *p++ = '-';
        ++digits;
        --n;
    }
    memset(p, pad, size_t(pads));
    p += pads;
    memcpy(p, digits, size_t(n));
    p += n;
    *p = 0;
    _length = int(p - _buf);
}

void VxString::integervalue(int v, int width) {
    char tmp[kIntText];
    char* p = format_int(tmp, v);
    int n = int(tmp + kIntText - p);
    if (width >= 0) {
        _appendpadded(p, n, width, '0', true);
    } else {
        // A negative width reads as printf's '-' flag: left-justified, padded with blanks.
        int64_t w = -int64_t(width);
        int64_t pads = w > n ? w - n : 0;
        if (!_reserve(int64_t(_length) + n + pads + 1)) return;
        _append(p, n);
        memset(_buf + _length, ' ', size_t(pads));
        _length += int(pads);
        _buf[_length] = 0;
    }
}

void VxString::integervalue(int v, int width, char pad) {
    char tmp[kIntText];
    char* p = format_int(tmp, v);
    _appendpadded(p, int(tmp + kIntText - p), width, pad, false);
}

void VxString::hexvalue(char c) {
    static const char digits[] = "0123456789ABCDEF";
    unsigned char b = static_cast<unsigned char>(c);
    char two[2] = {digits[b >> 4], digits[b & 15]};
    _append(two, 2);
}

VxString VxString::padded_int(int v, int width) {
    VxString r;
    r.integervalue(v, width);
    return r;
}

// ---- concatenation

VxString operator+(const VxString& a, const VxString& b) {
    // The result holds both texts, so it is secure when either is.
    return VxStringJoin::join(a.value(), a.length(), b.value(), b.length(), a.secure() | b.secure());
}

VxString operator+(const VxString& a, const char* s) {
    size_t n = s ? strlen(s) : 0;
    if (n >= size_t(INT32_MAX)) n = 0;
    return VxStringJoin::join(a.value(), a.length(), s, int(n), a.secure());
}

VxString operator+(const char* s, const VxString& b) {
    size_t n = s ? strlen(s) : 0;
    if (n >= size_t(INT32_MAX)) n = 0;
    return VxStringJoin::join(s, int(n), b.value(), b.length(), b.secure());
}

VxString operator+(const VxString& a, int v) {
    char tmp[kIntText];
    char* p = format_int(tmp, v);
    return VxStringJoin::join(a.value(), a.length(), p, int(tmp + kIntText - p), a.secure());
}

VxString operator+(int v, const VxString& b) {
    char tmp[kIntText];
    char* p = format_int(tmp, v);
    return VxStringJoin::join(p, int(tmp + kIntText - p), b.value(), b.length(), b.secure());
}

VxString operator+(const VxString& a, float f) {
    char tmp[kFloatText];
    int n = format_float(tmp, f);
    return VxStringJoin::join(a.value(), a.length(), tmp, n, a.secure());
}

VxString operator+(float f, const VxString& b) {
    char tmp[kFloatText];
    int n = format_float(tmp, f);
    return VxStringJoin::join(tmp, n, b.value(), b.length(), b.secure());
}

VxString operator+(const VxString& a, char c) {
    return VxStringJoin::join(a.value(), a.length(), &c, 1, a.secure());
}

VxString operator+(char c, const VxString& b) {
    return VxStringJoin::join(&c, 1, b.value(), b.length(), b.secure());
}

// ---- access

char* VxString::copyvalue() const {
    char* p = new (std::nothrow) char[size_t(_length) + 1];
    if (!p) return nullptr;
    size_t n = _buf ? strnlen(_buf, size_t(_length)) : 0;
    memcpy(p, value(), n);
    memset(p + n, 0, size_t(_length) + 1 - n);
    return p;
}

// ---- comparison

bool VxString::operator==(const VxString& o) const {
    if (_length != o._length) return false;
    if (_length <= 0) return true;
    return strcmp(_buf, o._buf) == 0;
}

bool VxString::compare(const VxString& o, int mode) const {
    if (_length != o._length) return false;
    if (_length <= 0) return true;
    if (mode == 0) return strcmp(_buf, o._buf) == 0;
    if (mode == 1) return strcasecmp(_buf, o._buf) == 0;
    return false;
}

int VxString::cmp(const VxString& o) const {
    bool empty = _length <= 0, oempty = o._length <= 0;
    if (empty) return oempty ? 0 : -1;
    if (oempty) return 1;
    return strcmp(_buf, o._buf);
}

bool VxString::operator<(const VxString& o) const {
    if (o._length <= 0) return false;
    if (_length <= 0) return true;
    return strcmp(_buf, o._buf) < 0;
}

// ---- search and transformation

bool VxString::find(const VxString& key) const {
    if (key._length <= 0) return true;
    return find_key(value(), _length, 0, key._buf, key._length) >= 0;
}

VxString VxString::replacevalue(const VxString& search, const VxString& repl, unsigned char exact) const {
    if (search._length <= 0) return *this;
    // Without exact, match on case-folded copies and take the bytes from the original.
    VxString ftext, fkey;
    const char* text = value();
    const char* key = search._buf;
    if (!exact) {
        ftext = tolower();
        fkey = search.tolower();
        text = ftext.value();
        key = fkey._buf;
    }
    VxString r;
    int n = search._length, i = 0;
    while (i < _length) {
        int j = find_key(text, _length, i, key, n);
        if (j < 0) {
            r.append(_buf + i, _length - i);
            break;
        }
        r.append(_buf + i, j - i);
        r += repl;
        i = j + n;  // replaced text is never searched again
    }
    return r;
}

VxString VxString::substr(int start, int end) const {
    if (start < 0) start = 0;  // no bytes before the first
    if (end > _length) end = _length;
    if (start >= _length || end <= start) return VxString();
    return VxString(_buf + start, end - start);
}

VxString VxString::tolower() const {
    VxString r(value(), _length);
    for (int i = 0; i < r._length; ++i)
        r._buf[i] = char(::tolower(static_cast<unsigned char>(r._buf[i])));
    return r;
}

VxString VxString::toupper() const {
    VxString r(value(), _length);
    for (int i = 0; i < r._length; ++i)
        r._buf[i] = char(::toupper(static_cast<unsigned char>(r._buf[i])));
    return r;
}

VxString VxString::removecontrolchars() const {
    VxString r;
    if (_length <= 0 || !r._reserve(int64_t(_length) + 1)) return r;
    char* out = r._buf;
    for (int i = 0; i < _length; ++i) {
        signed char c = static_cast<signed char>(_buf[i]);
        // Bytes of 0x80 and above are negative here and go with the control bytes.
        if ((c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r') *out++ = char(c);
    }
    *out = 0;
    r._length = int(out - r._buf);
    return r;
}

VxString VxString::LFtoCRLF() {
    VxString r;
    char prev = 0;
    for (int i = 0; i < _length; ++i) {
        char c = _buf[i];
        if (c == '\n' && prev != '\r') r.append('\r');
        r.append(c);
        prev = c;
    }
    return r;
}

// ---- numbers from text

int VxString::integervalue() const {
    const char* p = value();
    const char* end = p + _length;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    // Accumulate as a negative number, which has room for INT_MIN.
    long long v = 0;
    for (; p < end && is_digit(*p); ++p) {
        v = v * 10 - (*p - '0');
        if (v < -static_cast<long long>(INT_MAX) - 1) return neg ? INT_MIN : INT_MAX;
    }
    if (neg) return int(v);
    return v < -static_cast<long long>(INT_MAX) ? INT_MAX : int(-v);
}

long long VxString::longlongvalue() const {
    if (_length <= 0) return 0;
    locale_t loc = c_locale();
    return loc ? strtoll_l(_buf, nullptr, 10, loc) : strtoll(_buf, nullptr, 10);
}

float VxString::floatvalue() const {
    if (_length <= 0) return 0;
    locale_t loc = c_locale();
    return float(loc ? strtod_l(_buf, nullptr, loc) : strtod(_buf, nullptr));
}

unsigned char VxString::hexchar() const {
    unsigned v = 0;
    for (int i = 0; i < _length && i < 2; ++i)
        v = (v << 4) + hex_digit(_buf[i]);
    return static_cast<unsigned char>(v);
}

int VxString::hexvalue() const {
    uint32_t v = 0;
    for (int i = 0; i < _length; ++i)
        v = (v << 4) + hex_digit(_buf[i]);
    return int(v);
}

// ---- predicates

bool VxString::isinteger() const {
    if (_length <= 0) return false;
    if (!is_digit(_buf[0]) && _buf[0] != '-') return false;
    for (int i = 1; i < _length; ++i)
        if (!is_digit(_buf[i])) return false;
    return true;
}

bool VxString::isfloat() const {
    if (_length <= 0) return false;
    char c = _buf[0];
    if (!is_digit(c) && c != '-' && c != '+' && c != '.') return false;
    int dots = c == '.';
    for (int i = 1; i < _length; ++i) {
        if (_buf[i] == '.')
            ++dots;
        else if (!is_digit(_buf[i]))
            return false;
    }
    return dots <= 1;
}

bool VxString::multiline() const { return haschar('\n') || haschar('\r'); }

bool VxString::haschar(char c) const { return _length > 0 && memchr(_buf, c, size_t(_length)) != nullptr; }

bool VxString::hasspace() const {
    for (int i = 0; i < _length; ++i) {
        char c = _buf[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
    }
    return false;
}

// ---- output

void VxString::_debug_info() {
    printf("VxString:\n\tsize: %d\n\tlength: %d\n\tdata: '%s'\n", _size, _length, value());
}

std::ostream& operator<<(std::ostream& out, const VxString& s) { return out << s.value(); }
