#ifndef VX_EXPR_VXSCALAR_H
#define VX_EXPR_VXSCALAR_H

#include "core/VxBase.h"
#include "core/VxString.h"

// A value of the expression language: an integer, a float or a string.
//
// A scalar is made from an operand text (which decides its kind), hands out its value
// as any of the three kinds, and the two static eval() functions apply every operator
// of the language. The kinds are ordered integer < float < string; a binary operator
// works in the larger kind of its operands, and each kind has its own operator table.
// Operators missing from a kind's table give 0 of that kind.
//
// Integer arithmetic is 32-bit two's complement and wraps; float arithmetic is IEEE
// single precision, each operation rounded to a 32-bit float.
class VxScalar : public VxBase {
public:
    VxScalar();
    VxScalar(int n);
    VxScalar(float x);
    VxScalar(const VxString& text);
    VxScalar(const VxScalar& other);
    ~VxScalar() override;

    int type() override;

    // Sets the scalar from a text: an integer text gives an integer, a float text a
    // float, anything else (the empty text included) a string.
    void value(const VxString& text);

    // The value seen as each kind. stringvalue() writes the text form of a number into
    // the scalar's text buffer ("%d" or "%f") and returns that buffer; the kind stays.
    int integervalue();
    float floatvalue();
    VxString& stringvalue();

    // Unary operator ("!", "not", "-", "--") on operand; the result has its kind.
    static void eval(const VxString& op, VxScalar& operand, VxScalar& result);
    // Binary operator with first as the left operand. Number operands that meet a
    // string are converted to text, which rewrites their text buffer.
    static void eval(const VxString& op, VxScalar& first, VxScalar& second, VxScalar& result);

    // Copies the kind and all three values.
    void copy(const VxScalar& other);
    VxScalar& operator=(const VxScalar& other);

private:
    enum Kind { Integer = 0, Float = 1, String = 2 };

    static int floatToInt(float x);

    int _kind;
    int _ivalue;
    float _fvalue;
    VxString _text;
};

#endif
