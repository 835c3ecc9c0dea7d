/*
 * Evaluates unary and binary operators on values that are an integer, a float or a text. A value
 * set from text takes the first kind that can read it; eval() then looks the operator up in a
 * table and applies the rules of the operand's kind, or of the higher kind when two operands
 * differ. That choice relies on the kind constants rising from Integer through Float to String. A
 * numeric result sets only the kind and the field that kind uses, so other fields may be stale and
 * a value must be read according to its kind.
 */
#include "expr/VxScalar.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"

namespace {

// Every operator text that has a rule in at least one kind. Texts of the language
// without any rule ("=~", ":", ";", "(") fall to Other and give 0.
enum class Op {
    Other,
    Div,
    Mod,
    Mul,
    Add,
    Sub,
    Xor,
    BitAnd,
    BitOr,
    And,
    Or,
    Shl,
    Shr,
    Eq,
    Ne,
    NotEqualAngle,  // "<>" has a rule for integers only
    Lt,
    Gt,
    Le,
    Ge,
    In,
    Has,
    Max,
    Min,
    Not,
    Neg,
};

struct OpName {
    const char* text;
    Op op;
};

// Binary operator texts. "-" is subtraction here; the unary table below reads it
// as negation.
const OpName kBinary[] = {
    {"/", Op::Div},    {"div", Op::Div}, {"%", Op::Mod},   {"mod", Op::Mod},
    {"*", Op::Mul},    {"mul", Op::Mul}, {"+", Op::Add},   {"add", Op::Add},
    {"-", Op::Sub},    {"sub", Op::Sub}, {"^", Op::Xor},   {"xor", Op::Xor},
    {"&", Op::BitAnd}, {"|", Op::BitOr}, {"&&", Op::And},  {"and", Op::And},
    {"||", Op::Or},    {"or", Op::Or},   {"<<", Op::Shl},  {"ls", Op::Shl},
    {">>", Op::Shr},   {"rs", Op::Shr},  {"=", Op::Eq},    {"==", Op::Eq},
    {"eq", Op::Eq},    {"!=", Op::Ne},   {"ne", Op::Ne},   {"<>", Op::NotEqualAngle},
    {"<", Op::Lt},     {"lt", Op::Lt},   {">", Op::Gt},    {"gt", Op::Gt},
    {"<=", Op::Le},    {"le", Op::Le},   {">=", Op::Ge},   {"ge", Op::Ge},
    {"in", Op::In},    {"has", Op::Has}, {"max", Op::Max}, {"min", Op::Min},
};

// "--" is one operator text here and negates once, exactly like "-".
const OpName kUnary[] = {
    {"!", Op::Not},
    {"not", Op::Not},
    {"-", Op::Neg},
    {"--", Op::Neg},
};

// Byte-exact comparison: an operator text with an embedded NUL matches nothing.
template <size_t N>
Op lookup(const OpName (&table)[N], const VxString& text) {
    // The length test comes first so that "<" cannot match "<=" or "<<", which begin with the same
    // byte. Letter case counts: "AND" finds no row.
    const int length = text.length();
    for (const OpName& row : table) {
        if (static_cast<int>(std::strlen(row.text)) == length &&
            std::memcmp(row.text, text.value(), length) == 0) {
            return row.op;
        }
    }
    return Op::Other;
}

// 32-bit wrapping arithmetic: computed on unsigned values, whose overflow is defined.
int wrap(uint32_t v) { return static_cast<int>(v); }

int integerOp(Op op, int a, int b) {
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (op) {
    case Op::Div:
        if (b == 0) return a;                   // a zero divisor counts as 1
        if (a == INT_MIN && b == -1) return a;  // the wrapped quotient; the hardware traps
        return a / b;
    // A zero divisor gives 0, in keeping with a divisor of 1. The remainder by -1 is 0 for every
    // dividend, and answering early avoids the overflow of INT_MIN % -1. Otherwise the sign
    // follows the dividend: -7 % 3 is -1.
    case Op::Mod:
        if (b == 0 || b == -1) return 0;
        return a % b;
    case Op::Mul: return wrap(ua * ub);
    case Op::Add: return wrap(ua + ub);
    case Op::Sub: return wrap(ua - ub);
    case Op::Xor: return a ^ b;
    case Op::BitAnd: return a & b;
    case Op::BitOr: return a | b;
    case Op::And: return (a != 0 && b != 0) ? 1 : 0;
    case Op::Or: return (a != 0 || b != 0) ? 1 : 0;
    // Only the low five bits of the count are used, since shifting by 32 or more is undefined: a
    // count of 33 shifts by 1, a count of -1 by 31.
    case Op::Shl: return wrap(ua << (ub & 31u));
    // For a negative value the complement is shifted and complemented back: -8 >> 1 turns into 7,
    // then 3, then -4.
    case Op::Shr: {
        const unsigned s = ub & 31u;
        // Copies of the sign bit come in from the left.
        return a < 0 ? ~wrap(~ua >> s) : wrap(ua >> s);
    }
    case Op::Eq:
    case Op::In:
    case Op::Has: return a == b ? 1 : 0;
    case Op::Ne:
    case Op::NotEqualAngle: return a != b ? 1 : 0;
    case Op::Lt: return a < b ? 1 : 0;
    case Op::Gt: return a > b ? 1 : 0;
    case Op::Le: return a <= b ? 1 : 0;
    case Op::Ge: return a >= b ? 1 : 0;
    case Op::Max: return a > b ? a : b;
    case Op::Min: return a > b ? b : a;
    default: return 0;
    }
}

// Operators without a float rule, such as "%", "^", the shifts and "<>", give 0. A NaN differs
// from zero, so "&&" and "||" take it as true.
float floatOp(Op op, float a, float b) {
    switch (op) {
    case Op::Div:
        if (b == 0.0f) return a;  // a zero divisor counts as 1; a NaN divisor is kept
        return a / b;
    case Op::Mul: return a * b;
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::And: return (a != 0.0f && b != 0.0f) ? 1.0f : 0.0f;
    case Op::Or: return (a != 0.0f || b != 0.0f) ? 1.0f : 0.0f;
    case Op::Eq:
    case Op::In:
    case Op::Has: return a == b ? 1.0f : 0.0f;
    case Op::Ne: return a != b ? 1.0f : 0.0f;
    case Op::Lt: return a < b ? 1.0f : 0.0f;
    case Op::Gt: return a > b ? 1.0f : 0.0f;
    case Op::Le: return a <= b ? 1.0f : 0.0f;
    case Op::Ge: return a >= b ? 1.0f : 0.0f;
    // With a NaN on either side the comparison is false, so Max returns the second operand and Min
    // the first: the order of the operands then decides whether the NaN survives.
    case Op::Max: return b < a ? a : b;
    case Op::Min: return b < a ? b : a;
    default: return 0.0f;
    }
}

// True when item equals one of the comma-list items of list.
bool listHolds(const VxString& list, const VxString& item) {
    VxStringList items;
    VxExpression::split(list, items);
    for (int i = 0; i < items.length(); ++i) {
        if (*items.get(i) == item) return true;
    }
    return false;
}

// Used when at least one operand is text. A numeric operand is compared through its formatted
// text, and that call rewrites the operand's text field, which is why the parameters are not
// const. "in" and "has" are the same search with the roles swapped. Operators without a case,
// "||", "<" and "+" among them, give 0.
int stringOp(Op op, VxScalar& first, VxScalar& second) {
    switch (op) {
    case Op::Eq: return first.stringvalue() == second.stringvalue() ? 1 : 0;
    case Op::Ne: return first.stringvalue() != second.stringvalue() ? 1 : 0;
    case Op::And: return (first.integervalue() != 0 && second.integervalue() != 0) ? 1 : 0;
    case Op::In: return listHolds(second.stringvalue(), first.stringvalue()) ? 1 : 0;
    case Op::Has: return listHolds(first.stringvalue(), second.stringvalue()) ? 1 : 0;
    default: return 0;
    }
}

}  // namespace

VxScalar::VxScalar() : _kind(Integer), _ivalue(0), _fvalue(0.0f) {}

VxScalar::VxScalar(int n) : _kind(Integer), _ivalue(n), _fvalue(0.0f) {}

VxScalar::VxScalar(float x) : _kind(Float), _ivalue(0), _fvalue(x) {}

VxScalar::VxScalar(const VxString& text) : _kind(Integer), _ivalue(0), _fvalue(0.0f) { value(text); }

VxScalar::VxScalar(const VxScalar& other) : VxBase(other), _kind(Integer), _ivalue(0), _fvalue(0.0f) {
    copy(other);
}

VxScalar::~VxScalar() = default;

int VxScalar::type() { return vxtype::VxScalar; }

// The integer test precedes the float test, so "12" becomes an integer. Empty text is kept as a
// string and never becomes 0. For a number the original spelling is not stored; stringvalue()
// formats it anew.
void VxScalar::value(const VxString& text) {
    if (text.length() > 0 && text.isinteger()) {
        _kind = Integer;
        _ivalue = text.integervalue();
    } else if (text.length() > 0 && text.isfloat()) {
        _kind = Float;
        _fvalue = text.floatvalue();
    } else {
        _kind = String;
        _text.copy(text);
    }
}

// Truncation toward zero. A NaN or a value outside the 32-bit range has no integer
// value (converting it is undefined), so it reads as the most negative integer.
int VxScalar::floatToInt(float x) {
    // Both bounds are exact as floats, whereas INT_MAX would round up to 2147483648, hence the
    // strict upper comparison. A NaN fails both tests; -2.7 gives -2.
    if (x >= -2147483648.0f && x < 2147483648.0f) return static_cast<int>(x);
    return INT_MIN;
}

int VxScalar::integervalue() {
    switch (_kind) {
    case Integer: return _ivalue;
    case Float: return floatToInt(_fvalue);
    default: return _text.integervalue();
    }
}

// Large integers lose precision here: 16777217 becomes 16777216, so it compares equal to the float
// 16777216 in a mixed expression.
float VxScalar::floatvalue() {
    switch (_kind) {
    case Integer: return static_cast<float>(_ivalue);
    case Float: return _fvalue;
    default: return _text.floatvalue();
    }
}

// The reference points into this scalar. For a number the text is rebuilt at each call, so writing
// to it leaves the number unchanged; for a string it is the value itself. The kind stays as it
// was.
VxString& VxScalar::stringvalue() {
    if (_kind == Integer) {
        _text.clear();
        _text += _ivalue;
    } else if (_kind == Float) {
        _text.clear();
        _text += _fvalue;
    }
    return _text;
}

// For numbers the operand is read before the result is written, so both may be the same object. An
// operator without a unary rule gives 0 in the operand's kind. Negating INT_MIN wraps back to
// INT_MIN.
void VxScalar::eval(const VxString& op, VxScalar& operand, VxScalar& result) {
    const Op o = lookup(kUnary, op);
    if (operand._kind == Integer) {
        const int a = operand._ivalue;
        int r = 0;
        if (o == Op::Not)
            r = (a == 0) ? 1 : 0;
        else if (o == Op::Neg)
            r = wrap(0u - static_cast<uint32_t>(a));
        result._kind = Integer;
        result._ivalue = r;
    } else if (operand._kind == Float) {
        const float a = operand._fvalue;
        float r = 0.0f;
        if (o == Op::Not)
            r = (a == 0.0f) ? 1.0f : 0.0f;
        else if (o == Op::Neg)
            r = -a;
        result._kind = Float;
        result._fvalue = r;
    } else {
        // No unary rule applies to text: the result is a string that keeps its text.
        result._kind = String;
    }
}

// The outcome is computed before result is touched, so result may also be one of the operands.
void VxScalar::eval(const VxString& op, VxScalar& first, VxScalar& second, VxScalar& result) {
    const Op o = lookup(kBinary, op);
    // One float makes the whole operation float: 7 / 2 gives 3, but 7 / 2.0 gives 3.5. One text
    // operand sends both to the string rules.
    const int kind = first._kind > second._kind ? first._kind : second._kind;
    if (kind == Integer) {
        const int r = integerOp(o, first._ivalue, second._ivalue);
        result._kind = Integer;
        result._ivalue = r;
    } else if (kind == Float) {
        // Operands go through floatvalue() because one of them may be an integer, whose float
        // field does not hold its value.
        const float r = floatOp(o, first.floatvalue(), second.floatvalue());
        result._kind = Float;
        result._fvalue = r;
    } else {
        // String rules yield only 1 or 0, so the result is an integer even though an operand was
        // text.
        const int r = stringOp(o, first, second);
        result._kind = Integer;
        result._ivalue = r;
    }
}

// Takes over all fields, not just the one in use, so text left by an earlier stringvalue() comes
// along.
void VxScalar::copy(const VxScalar& other) {
    if (&other == this) return;
    _kind = other._kind;
    _ivalue = other._ivalue;
    _fvalue = other._fvalue;
    _text.copy(other._text);
}

VxScalar& VxScalar::operator=(const VxScalar& other) {
    copy(other);
    return *this;
}
