#include "python/VxPyKeyTable.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/VxAddress.h"
#include "python/VxPyChecks.h"
#include "python/VxPyConvert.h"
#include "python/VxPyPackage.h"

namespace {

// An int or long in 64 bits, saturated beyond them; false for other types.
bool wideInteger(PyObject* value, int64_t& out) {
    if (PyInt_Check(value)) {
        out = PyInt_AS_LONG(value);
        return true;
    }
    if (!PyLong_Check(value)) return false;
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (v == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        out = -1;
        return true;
    }
    out = overflow > 0 ? INT64_MAX : overflow < 0 ? INT64_MIN : v;
    return true;
}

// Unix seconds: a number in 64 bits (the time clamps it to its own range), a str or a
// unicode by its leading number, anything else 0. False with what a unicode's encoding
// raised; a text too long for a VxString reads as 0, as a str always did.
bool seconds(PyObject* value, int64_t& out) {
    out = 0;
    if (wideInteger(value, out) || (!PyString_Check(value) && !PyUnicode_Check(value))) return true;
    VxString text;
    if (vxpy::text(value, text)) {
        out = text.longlongvalue();
        return true;
    }
    return vxpy::dropped(PyExc_OverflowError);
}

// An address: the dotted text of one, or an int of 0 to 2^32-1 as its 32 bits (in 64-bit
// Python every address past 127.255.255.255 is such an int); anything else as an integer
// key, so a text (a str, or a unicode by its encoding) reads by its leading number as it
// always did.
bool address(PyObject* value, int64_t& out) {
    if (PyString_Check(value) || PyUnicode_Check(value)) {
        VxString text;
        if (!vxpy::text(value, text)) return false;
        out = VxAddress::isaddress(text) ? VxAddress(text).value() : text.integervalue();
        return true;
    }
    int64_t n = 0;
    if (wideInteger(value, n) && n >= 0 && n <= UINT32_MAX) {
        out = static_cast<int32_t>(static_cast<uint32_t>(n));
        return true;
    }
    int number = 0;
    if (!vxpy::integer(value, number)) return false;
    out = number;
    return true;
}

// The number kind into a 64-bit field; false with its exception.
bool number(PyObject* value, int64_t& out) {
    int n = 0;
    const bool read = vxpy::integer(value, n);
    out = n;
    return read;
}

}  // namespace

namespace vxpy {

bool scalarIn(VxPyKind kind, PyObject* value, VxPyScalar& out) {
    out.number = 0;
    out.counted = false;
    out.text.clear();
    switch (kind) {
    case VxPyKind::Integer: return number(value, out.number);
    case VxPyKind::Text:
    case VxPyKind::Status: return text(value, out.text);
    case VxPyKind::LooseText: return looseText(value, out.text);
    case VxPyKind::Time: return seconds(value, out.number);
    case VxPyKind::MaxCpus:
        if (!looseText(value, out.text)) return false;
        out.number = out.text == VxString("*") ? -1 : out.text.integervalue();
        return true;
    case VxPyKind::Address: return address(value, out.number);
    case VxPyKind::Package:
        // Counted in the call's job conversion as it is packed.
        out.counted = true;
        return packageText(value, out.text);
    }
    return true;
}

PyObject* scalarOut(VxPyKind kind, const VxPyScalar& value) {
    switch (kind) {
    case VxPyKind::Integer:
    case VxPyKind::MaxCpus:
    case VxPyKind::Time: return PyInt_FromLong(static_cast<long>(value.number));
    case VxPyKind::Package: return packageValue(value.text.value());
    case VxPyKind::Text:
    case VxPyKind::LooseText:
    case VxPyKind::Status:
    case VxPyKind::Address: break;
    }
    return textObject(value.text);
}

PyObject* textObject(const VxString& text) {
    const char* bytes = text.value();
    return PyString_FromStringAndSize(
        bytes, static_cast<Py_ssize_t>(strnlen(bytes, static_cast<size_t>(text.length()))));
}

}  // namespace vxpy
