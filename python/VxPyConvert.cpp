#include "python/VxPyConvert.h"

#include <climits>
#include <cstring>

#include "python/VxPyRef.h"

namespace {

// Longest text a VxString holds (its length and the NUL must fit in an int).
constexpr Py_ssize_t LongestText = INT_MAX - 1;

// The n bytes at text; false with OverflowError when they are more than a VxString holds.
bool boundedText(const char* bytes, size_t n, VxString& out) {
    if (n > static_cast<size_t>(LongestText)) {
        PyErr_Format(PyExc_OverflowError, "text of %zu bytes is longer than %zd bytes", n, LongestText);
        return false;
    }
    // Copied into out's own buffer, so a secure out (a password) stays secure: a fresh
    // string moved in would bring its plain flag along.
    out.copy(bytes, static_cast<int>(n));
    return true;
}

// The bytes of a str up to its first NUL byte.
bool strText(PyObject* str, VxString& out) {
    const char* bytes = PyString_AS_STRING(str);
    return boundedText(bytes, strnlen(bytes, static_cast<size_t>(PyString_GET_SIZE(str))), out);
}

// All the bytes of a str that names a file; false with TypeError when one is a NUL byte.
bool pathText(PyObject* str, VxString& out) {
    const char* bytes = PyString_AS_STRING(str);
    const size_t n = static_cast<size_t>(PyString_GET_SIZE(str));
    if (std::memchr(bytes, 0, n) != nullptr) {
        PyErr_SetString(PyExc_TypeError, "file path must be encoded string without null bytes");
        return false;
    }
    return boundedText(bytes, n, out);
}

// The leading decimal number of a str, clamped to 32 bits. A text longer than a VxString
// holds is read from its first bytes, which hold any number it starts with.
int strNumber(PyObject* str) {
    const char* bytes = PyString_AS_STRING(str);
    const size_t n = strnlen(bytes, static_cast<size_t>(PyString_GET_SIZE(str)));
    return VxString(bytes, static_cast<int>(n > static_cast<size_t>(LongestText) ? LongestText : n))
        .integervalue();
}

// read(str) of the str a unicode encodes to with the default encoding, the temporary
// wiped after (its text may be a password); a codec that gives no str gives nothing to
// read. What the encoding raised is the caller's, as str() of the unicode would raise it:
// a unicode that does not encode (UnicodeEncodeError) has no text to go on with, and a
// codec written in Python (the default encoding may be one) runs the caller's code, and
// Ctrl-C's handler with it.
template <class Read>
bool encoded(PyObject* unicode, Read read) {
    VxPyRef str(PyUnicode_AsEncodedString(unicode, nullptr, nullptr));
    if (!str) return false;
    if (!PyString_Check(str.get())) return true;
    const bool ok = read(str.get());
    vxpy::wipeTemporary(str.get());
    return ok;
}

}  // namespace

int _py_is_int(PyObject* value) { return PyInt_Check(value) || PyLong_Check(value) ? 1 : 0; }

int _py_int(PyObject* value) {
    int out = 0;
    if (!vxpy::integer(value, out)) PyErr_Clear();
    return out;
}

VxString _py_string(PyObject* value) {
    VxString out;
    if (!vxpy::looseText(value, out)) PyErr_Clear();
    return out;
}

namespace vxpy {

bool holdsInterpreter() {
    PyThreadState* current = _PyThreadState_Current;
    return current != nullptr && current == PyGILState_GetThisThreadState();
}

bool text(PyObject* value, VxString& out) {
    out.clear();
    if (PyString_Check(value)) return strText(value, out);
    if (PyUnicode_Check(value)) return encoded(value, [&](PyObject* str) { return strText(str, out); });
    return true;
}

void wipeTemporary(PyObject* str) {
    if (str == nullptr || !PyString_Check(str) || Py_REFCNT(str) != 1 || PyString_CHECK_INTERNED(str)) return;
    explicit_bzero(PyString_AS_STRING(str), static_cast<size_t>(PyString_GET_SIZE(str)));
    reinterpret_cast<PyStringObject*>(str)->ob_shash = -1;  // a hash taken of the old bytes
}

bool text(const char* parsed, VxString& out) {
    out.clear();
    return parsed == nullptr || boundedText(parsed, strlen(parsed), out);
}

bool looseText(PyObject* value, VxString& out) {
    out.clear();
    if (PyString_Check(value) || PyUnicode_Check(value)) return text(value, out);
    if (PyInt_Check(value) || PyLong_Check(value)) out = decimal(value);
    return true;
}

bool path(PyObject* value, VxString& out) {
    out.clear();
    if (PyString_Check(value)) return pathText(value, out);
    if (PyUnicode_Check(value)) return encoded(value, [&](PyObject* str) { return pathText(str, out); });
    return looseText(value, out);
}

bool integer(PyObject* value, int& out) {
    out = 0;
    if (PyInt_Check(value)) {
        const long v = PyInt_AS_LONG(value);
        out = v < INT_MIN || v > INT_MAX ? -1 : static_cast<int>(v);
    } else if (PyLong_Check(value)) {
        int overflow = 0;
        const long v = PyLong_AsLongAndOverflow(value, &overflow);
        if (v == -1 && PyErr_Occurred()) PyErr_Clear();
        out = overflow || v < INT_MIN || v > INT_MAX ? -1 : static_cast<int>(v);
    } else if (PyString_Check(value)) {
        out = strNumber(value);
    } else if (PyUnicode_Check(value)) {
        return encoded(value, [&](PyObject* str) {
            out = strNumber(str);
            return true;
        });
    }
    return true;
}

VxString decimal(PyObject* number) {
    if (PyInt_Check(number)) return VxString(static_cast<long long>(PyInt_AS_LONG(number)));
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(number, &overflow);
    if (v == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return VxString(-1);
    }
    return overflow ? VxString(-1) : VxString(v);
}

}  // namespace vxpy
