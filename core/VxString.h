#ifndef VX_CORE_VXSTRING_H
#define VX_CORE_VXSTRING_H

#include <cstdint>
#include <iosfwd>

#include "core/VxBase.h"
#include "core/VxBlockCached.h"

// The library's string: a counted byte string that may hold NUL bytes, is always
// NUL-terminated for the platform's text functions, and never hands out a null pointer.
// A secure string (passwords) zeroes every buffer it gives back to the allocator.
//
// Buffers: a string starts without one and gets one with the first text that needs it.
// Replacing the whole text sizes the buffer to fit (at least 16 bytes); appending grows
// it to four times what is needed, so byte-wise appends stay linear. A buffer never
// shrinks; clear() and shorter texts reuse it. No size wraps: an append whose result
// would not fit in a 32-bit length is refused and leaves the string as it was.
//
// Numbers are written and read the same way whatever the process locale.
class VxString : public VxBase, public VxBlockCached {
public:
    VxString() { _init(); }
    VxString(const VxString& other);
    VxString(VxString&& other) noexcept;
    VxString(const char* s);
    VxString(const char* s, int n);
    VxString(int v);    // "%d"; a char argument gives its code: 'A' is "65"
    VxString(float f);  // "%f": 1.5 is "1.500000"
    VxString(long long v);
    ~VxString() override {
        if (_buf) _release();
    }

    int type() override;
    virtual void copy(const VxString& other);  // text and secure flag of other

    // Replacing the whole text.
    void copy(const char* s, int n);
    void copy(const char* s);
    void copy(int v);
    void copy(float f);
    VxString& operator=(const VxString& other);
    VxString& operator=(VxString&& other) noexcept;
    VxString& operator=(const char* s);
    VxString& operator=(VxString* p);
    VxString& operator=(int v);
    void clear();

    // Appending.
    void append(char c);
    void append(const char* s, int n);
    void append(const char* s);
    VxString& operator+=(char c);
    VxString& operator+=(const char* s);
    VxString& operator+=(const VxString& other);
    VxString& operator+=(VxString* p);
    VxString& operator+=(int v);
    VxString& operator+=(float f);
    VxString& operator+=(long long v);
    void integervalue(int v, int width);            // "%0<width>d"
    void integervalue(int v, int width, char pad);  // pad copies, then "%d"
    void hexvalue(char c);                          // two upper-case hex digits
    void floatvalue(float f);                       // replaces the text with "%f"

    // Access.
    const char* value() const { return _buf ? _buf : &_empty; }
    int length() const { return _length; }
    // Bytes of the text buffer held (0 without one).
    int capacity() const { return _size; }
    char get(int i) const { return (i >= 0 && i < _length) ? _buf[i] : 0; }
    void set(int i, char c) {
        if (i >= 0 && i < _length) _buf[i] = c;
    }
    bool isundef() const { return _buf == nullptr; }
    char* copyvalue() const;  // new[]-allocated, freed by the caller with delete[]

    // Comparison. Bytes compare as strcmp does (up to the first NUL); the empty
    // string sorts before every other.
    bool operator==(const VxString& o) const;
    bool operator!=(const VxString& o) const { return !(*this == o); }
    bool compare(const VxString& o, int mode) const;  // 0 exact, 1 ignoring case
    int cmp(const VxString& o) const;
    bool operator<(const VxString& o) const;
    bool operator>(const VxString& o) const { return !(*this < o) && !(*this == o); }
    bool operator<=(const VxString& o) const { return *this < o || *this == o; }
    bool operator>=(const VxString& o) const { return !(*this < o); }

    // Search and transformation.
    bool find(const VxString& key) const;
    VxString replacevalue(const VxString& search, const VxString& repl, unsigned char exact) const;
    VxString substr(int start, int end) const;  // positions start .. end-1
    VxString tolower() const;
    VxString toupper() const;
    VxString removecontrolchars() const;
    VxString LFtoCRLF();

    // Numbers from text.
    int integervalue() const;  // clamps to INT_MIN/INT_MAX
    long long longlongvalue() const;
    float floatvalue() const;
    unsigned char hexchar() const;  // first two bytes only
    int hexvalue() const;

    static VxString padded_int(int v, int width);

    // Predicates.
    bool isinteger() const;
    bool isfloat() const;
    bool multiline() const;
    bool haschar(char c) const;
    bool hasspace() const;

    // Security.
    unsigned char secure() const { return _secure; }
    void secure(unsigned char flag) { _secure = flag; }
    void wipe() const;

    void _debug_info();

private:
    friend struct VxStringJoin;

    void _init() {
        _buf = nullptr;
        _length = 0;
        _empty = 0;
        _size = 0;
        _secure = 0;
    }
    void _resize(int size);
    void _release();
    void _append(const char* s, int n);
    bool _reserve(int64_t need);
    void _appendpadded(const char* digits, int n, int64_t width, char pad, bool after_sign);

    char* _buf;
    int _length;
    char _empty;
    int _size;
    unsigned char _secure;
};

VxString operator+(const VxString& a, const VxString& b);
VxString operator+(const VxString& a, const char* s);
VxString operator+(const char* s, const VxString& b);
VxString operator+(const VxString& a, int v);
VxString operator+(int v, const VxString& b);
VxString operator+(const VxString& a, float f);
VxString operator+(float f, const VxString& b);
VxString operator+(const VxString& a, char c);
VxString operator+(char c, const VxString& b);

std::ostream& operator<<(std::ostream& out, const VxString& s);

#endif
