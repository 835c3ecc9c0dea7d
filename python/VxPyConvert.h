#ifndef VX_PYTHON_VXPYCONVERT_H
#define VX_PYTHON_VXPYCONVERT_H

#include <Python.h>

#include "core/VxString.h"

// The scalar converters between Python values and the library's numbers and texts, on
// which every method and dictionary of the module rests. They create and read Python
// objects, so they run only with the interpreter lock held.
//
// Numbers: the library's integers are 32 bits wide, Python's are not. A number outside
// 32 bits never wraps onto another value (2^32 + 12 must not name job 12): it reads as
// -1, as the interpreter's own conversion gives on a 32-bit platform. Texts of numbers
// are written in full up to 64 bits.

// 1 for an int or a long (or a subclass of either, so also a bool), else 0.
int _py_is_int(PyObject* value);
// The number vxpy::integer reads; 0 for a unicode that does not encode. Never leaves an
// exception (the module's own reads use vxpy::integer, which raises there).
int _py_int(PyObject* value);
// The loose text vxpy::looseText reads; empty for a unicode that does not encode or a text
// too long. Never leaves an exception (the module's own reads use vxpy::looseText).
VxString _py_string(PyObject* value);

namespace vxpy {

// Whether the calling thread holds the interpreter lock (for assertions).
bool holdsInterpreter();

// The text kind: a str up to its first NUL byte, a unicode encoded with the default
// encoding, anything else the empty text. False, with OverflowError set, for a text
// longer than a VxString holds, or with what the encoding raised (UnicodeEncodeError for
// a unicode that does not encode): the caller's read ends there, nothing of it used.
bool text(PyObject* value, VxString& out);
// A text the argument parser gave ("s", "z"; null for None gives the empty text), with
// the same OverflowError as text().
bool text(const char* parsed, VxString& out);
// The loose text: None empty; str or unicode its text as the text kind reads it; int or
// long its decimal text, "-1" outside 64 bits; anything else empty. False with the text
// kind's exceptions (OverflowError, what the encoding of a unicode raised).
bool looseText(PyObject* value, VxString& out);
// The loose text of a file path, for a method that opens, writes, reads or removes the
// file it names. A str holding a NUL byte, or a unicode whose encoding holds one, is
// refused with TypeError, as open() refuses it: the bytes before the NUL would name
// another file. Otherwise as looseText().
bool path(PyObject* value, VxString& out);
// The number kind: int or long its value, -1 outside 32 bits; str, or a unicode encoded
// with the default encoding, its leading decimal number (blanks and a sign first; clamped
// to 32 bits); anything else 0. False with what the encoding raised (UnicodeEncodeError
// for a unicode that does not encode), out then 0.
bool integer(PyObject* value, int& out);
// The decimal text of an int or long (a value of either type), "-1" outside 64 bits.
VxString decimal(PyObject* number);
// Zeroes the bytes of a str that the caller alone holds (a temporary a unicode was
// encoded into, whose text may be a password) before its last reference goes. A str
// anyone else holds, or one the interpreter shares (interned), is left as it is.
void wipeTemporary(PyObject* str);

}  // namespace vxpy

#endif
