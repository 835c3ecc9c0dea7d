#ifndef VX_PYTHON_VXPYKEYTABLE_H
#define VX_PYTHON_VXPYKEYTABLE_H

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VxString.h"
#include "python/VxPyItems.h"
#include "python/VxPyPackage.h"
#include "python/VxPyRef.h"

// The scalar keys of a record's dict, as data: each row names the key, the kind of its
// value, the direction it travels and the record field it maps to. One engine reads an
// incoming dict into a record and writes a record into a new dict from the same rows,
// in row order, so where two keys feed one field the later row wins.

// How a key's value looks on the Python side.
enum class VxPyKind {
    Integer,    // in: vxpy::integer (-1 outside 32 bits); out: int
    Text,       // in: the text kind (vxpy::text), other types empty; out: str
    LooseText,  // in: vxpy::looseText (numbers as their full decimal text); out: str
    Time,       // in: Unix seconds in 64 bits (a text by its leading number); out: Unix seconds
    Status,     // in: a status name (unknown: none); out: the name
    MaxCpus,    // in: loose text, "*" for -1, else its leading number clamped; out: int
    Address,    // in: a dotted address, or an int 0..2^32-1 as the 32 bits; out: dotted str
    Package,    // in: the compact text of the packed value, None none; out: the unpacked value
};

enum class VxPyWay { In, Out, Both };

// A key's value between its Python form and the record field: numbers (times in Unix
// seconds, addresses as their 32 bits) in number, everything else in text.
struct VxPyScalar {
    int64_t number = 0;
    VxString text;
    // Whether reading the last value counted its text in the call's job conversion already
    // (a package, counted as it was packed); false for the other kinds.
    bool counted = false;
};

namespace vxpy {

// The Python value of a key into its scalar (text empty for the kinds that keep a number);
// false with an exception set (an overlong text, a unicode that does not encode, a package
// that cannot be packed).
bool scalarIn(VxPyKind kind, PyObject* value, VxPyScalar& out);
// The scalar of a key as a new Python value, or null with an exception set.
PyObject* scalarOut(VxPyKind kind, const VxPyScalar& value);
// A str of a text up to its first NUL byte (new reference, null on failure).
PyObject* textObject(const VxString& text);

}  // namespace vxpy

template <class Record>
class VxPyKeyTable {
public:
    struct Key {
        const char* key;
        VxPyKind kind;
        VxPyWay way;
        // Stores value into the record's field (in) or the field into value (out).
        void (*access)(Record& record, VxPyScalar& value, bool in);
    };

    template <size_t N>
    explicit VxPyKeyTable(const Key (&keys)[N]) : _keys(keys), _count(N) {}
    ~VxPyKeyTable() = default;
    VxPyKeyTable(const VxPyKeyTable&) = delete;
    VxPyKeyTable& operator=(const VxPyKeyTable&) = delete;

    // Reads every incoming key that dict holds into record; false with an exception set.
    bool read(PyObject* dict, Record& record) const {
        return read(dict, record, [](const VxPyScalar&) { return true; });
    }
    // The same, handing each value to take(value) before it is stored: false from take
    // (with its exception set) ends the read, the value not stored.
    template <class Take>
    bool read(PyObject* dict, Record& record, Take take) const {
        VxPyScalar value;
        return eachIn(dict, [&](const Key& k, PyObject* item) {
            if (!vxpy::scalarIn(k.kind, item, value) || !take(value)) return false;
            k.access(record, value, true);
            return true;
        });
    }

    // Calls each(key, value) for every incoming key that dict holds, in row order (a
    // package of None passed over, so the text its partner set stays), holding
    // a reference to the value meanwhile; false when each gives false, or with the
    // exception when a key's name cannot be made or its lookup raised.
    template <class Each>
    bool eachIn(PyObject* dict, Each each) const {
        for (size_t i = 0; i < _count; ++i) {
            const Key& k = _keys[i];
            if (k.way == VxPyWay::Out) continue;
            PyObject* key = name(i);
            if (key == nullptr) return false;
            // Held across the read: reading a value may run the caller's code (a codec, a
            // package's keys()), which may drop it from the dict.
            VxPyRef item;
            if (!vxpy::dictItem(dict, key, item)) return false;
            if (!item || (k.kind == VxPyKind::Package && !vxpy::givenPackage(item.get()))) continue;
            if (!each(k, item.get())) return false;
        }
        return true;
    }

    // Writes every outgoing key of record into dict; false with an exception set.
    bool write(Record& record, PyObject* dict) const {
        VxPyScalar value;
        for (size_t i = 0; i < _count; ++i) {
            const Key& k = _keys[i];
            if (k.way == VxPyWay::In) continue;
            k.access(record, value, false);
            VxPyRef object(vxpy::scalarOut(k.kind, value));
            PyObject* key = name(i);
            if (!object || key == nullptr || PyDict_SetItem(dict, key, object.get()) != 0) return false;
        }
        return true;
    }

private:
    // The key of row i as a str, made on first use and kept (interned) for the process:
    // a dict of thousands of jobs would otherwise make every key anew for every job.
    // Borrowed; null with an exception when it cannot be made.
    PyObject* name(size_t i) const {
        if (_names.empty()) _names.assign(_count, nullptr);
        if (_names[i] == nullptr) _names[i] = PyString_InternFromString(_keys[i].key);
        return _names[i];
    }

    const Key* _keys;
    size_t _count;
    mutable std::vector<PyObject*> _names;
};

// Row accessors, one per kind of field. Numbers of 32 bits, texts, times, statuses.
#define VXPY_NUMBER(Record, field)               \
    [](Record& r, VxPyScalar& v, bool in) {      \
        if (in)                                  \
            r.field(static_cast<int>(v.number)); \
        else                                     \
            v.number = r.field();                \
    }
#define VXPY_TEXT(Record, field)            \
    [](Record& r, VxPyScalar& v, bool in) { \
        if (in)                             \
            r.field(v.text);                \
        else                                \
            v.text = r.field();             \
    }
#define VXPY_TIME(Record, field)              \
    [](Record& r, VxPyScalar& v, bool in) {   \
        if (in)                               \
            r.field(VxTime(v.number, 1));     \
        else                                  \
            v.number = r.field().unixvalue(); \
    }
#define VXPY_STATUS(Record, field)          \
    [](Record& r, VxPyScalar& v, bool in) { \
        if (in)                             \
            r.field(VxStatus(v.text));      \
        else                                \
            v.text = r.field().value();     \
    }

#endif
