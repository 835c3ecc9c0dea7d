/*
 * Pins down how a scalar picks its kind from a text and how eval() computes with the kinds. Most
 * tests build operands from texts, run one operator through eval() and compare the text of the
 * result, which shows both its value and its kind. Two integers use the integer rules, a float
 * among numbers moves the work to floats, and a string operand moves it to the string rules.
 * Operators that a kind has no rule for are listed too, since their results are part of the
 * behaviour held here.
 */
#include "expr/VxScalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The text form tells the kind apart: an integer prints without a decimal point, a
// float with six decimals ("%f"), and a string prints its own text.
std::string text(VxScalar& s) { return s.stringvalue().value(); }

// Both operands go through the text classification, so the spelling of a number chooses the rules:
// "2" + "3" gives "5", while "3" + "1.5" gives "4.500000".
std::string binary(const char* a, const char* op, const char* b) {
    VxScalar first{VxString(a)};
    VxScalar second{VxString(b)};
    VxScalar result;
    VxScalar::eval(VxString(op), first, second, result);
    return text(result);
}

// Compares floats by representation, because == takes 0.0 and -0.0 as equal and would miss a wrong
// sign on a zero.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(VxScalarTest, ClassifiesTexts) {
    struct Row {
        const char* input;
        const char* asText;  // the text form after classification
        int asInt;
        float asFloat;
    };
    // Only an optional minus and digits make an integer, so a lone "-" is the integer 0 while "+5"
    // becomes a float. A text that fits neither form stays a string but still reads as a number
    // from its leading part: "1e3" keeps its text, gives 1 as an integer because reading stops at
    // the "e", and 1000 as a float.
    const Row rows[] = {
        {"42", "42", 42, 42.0f},        {"-7", "-7", -7, -7.0f},       {"-", "0", 0, 0.0f},
        {"007", "7", 7, 7.0f},          {"1.5", "1.500000", 1, 1.5f},  {".5", "0.500000", 0, 0.5f},
        {"-.5", "-0.500000", 0, -0.5f}, {"+5", "5.000000", 5, 5.0f},   {".", "0.000000", 0, 0.0f},
        {"1e3", "1e3", 1, 1000.0f},     {"1.2.3", "1.2.3", 1, 1.2f},   {" 5", " 5", 5, 5.0f},
        {"abc", "abc", 0, 0.0f},        {"12abc", "12abc", 12, 12.0f}, {"", "", 0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        VxScalar s{VxString(row.input)};
        // The numbers are read before text() is called, so they come from the value as classified
        // and not from one whose text has already been built.
        EXPECT_EQ(row.asInt, s.integervalue());
        EXPECT_EQ(row.asFloat, s.floatvalue());
        EXPECT_EQ(row.asText, text(s));
    }
}

// Asking for the text must not turn a number into a string. After text(f) the sum 1.5 + 1 is still
// 2.500000; had f become a string, "+" would have no rule and give 0.
TEST(VxScalarTest, StringValueKeepsTheKind) {
    VxScalar f(1.5f);
    EXPECT_EQ("1.500000", text(f));
    EXPECT_EQ(1.5f, f.floatvalue());
    VxScalar sum;
    VxScalar one(1);
    VxScalar::eval(VxString("+"), f, one, sum);
    EXPECT_EQ("2.500000", text(sum));

    VxScalar n(-12);
    EXPECT_EQ("-12", text(n));
    EXPECT_EQ(-12, n.integervalue());
    // A scalar built without a value reads as the integer 0.
    EXPECT_EQ(0, VxScalar().integervalue());
    EXPECT_EQ(73, VxScalar().type());
}

TEST(VxScalarTest, IntegerOperators) {
    struct Row {
        const char* a;
        const char* op;
        const char* b;
        const char* result;
    };
    // A zero divisor gives the dividend for a quotient (7 / 0 is 7) and 0 for a remainder.
    // Quotients are cut toward zero, so -7 div 2 is -3 and the remainder -1 keeps the sign of the
    // dividend. Only the low five bits of a shift count matter: 33 shifts by 1, so 1 << 33 is 2,
    // and 35 shifts by 3, so 8 >> 35 is 1. Right shifts copy the sign bit, which is why -1 >> 31
    // stays -1. With two integers, "in" and "has" are plain equality.
    const Row rows[] = {
        {"7", "/", "2", "3"},
        {"-7", "div", "2", "-3"},
        {"7", "/", "0", "7"},
        {"7", "%", "2", "1"},
        {"-7", "mod", "2", "-1"},
        {"7", "%", "0", "0"},
        {"6", "*", "7", "42"},
        {"6", "mul", "-7", "-42"},
        {"2", "+", "3", "5"},
        {"2", "add", "3", "5"},
        {"2", "-", "3", "-1"},
        {"2", "sub", "3", "-1"},
        {"12", "^", "10", "6"},
        {"12", "xor", "10", "6"},
        {"12", "&", "10", "8"},
        {"12", "|", "10", "14"},
        {"2", "&&", "3", "1"},
        {"2", "and", "0", "0"},
        {"0", "||", "0", "0"},
        {"0", "or", "3", "1"},
        {"1", "<<", "33", "2"},
        {"1", "ls", "31", "-2147483648"},
        {"-8", ">>", "1", "-4"},
        {"-8", "rs", "33", "-4"},
        {"-1", ">>", "31", "-1"},
        {"8", ">>", "35", "1"},
        {"3", "=", "3", "1"},
        {"3", "==", "4", "0"},
        {"3", "eq", "3", "1"},
        {"3", "!=", "4", "1"},
        {"3", "ne", "3", "0"},
        {"3", "<>", "4", "1"},
        {"3", "<", "4", "1"},
        {"3", "lt", "3", "0"},
        {"3", ">", "4", "0"},
        {"4", "gt", "3", "1"},
        {"3", "<=", "3", "1"},
        {"4", "le", "3", "0"},
        {"3", ">=", "3", "1"},
        {"3", "ge", "4", "0"},
        {"5", "in", "5", "1"},
        {"5", "in", "6", "0"},
        {"5", "has", "5", "1"},
        {"3", "max", "5", "5"},
        {"3", "min", "5", "3"},
        {"-3", "max", "-5", "-3"},
        // Wrapping at 32 bits.
        {"2147483647", "+", "1", "-2147483648"},
        {"-2147483648", "-", "1", "2147483647"},
        {"65536", "*", "65536", "0"},
        {"-2147483648", "*", "-1", "-2147483648"},
        // Texts without an integer rule, or no rule at all, give 0.
        {"3", "=~", "3", "0"},
        {"3", ":", "3", "0"},
        {"3", ";", "3", "0"},
        {"3", "(", "3", "0"},
        {"3", "!", "3", "0"},
        {"3", "--", "3", "0"},
        {"3", "ADD", "3", "0"},
        {"3", "", "3", "0"},
    };
    for (const Row& row : rows) {
        // All rows share one check, so the trace is what names the failing operands and operator.
        SCOPED_TRACE(std::string(row.a) + " " + row.op + " " + row.b);
        EXPECT_EQ(row.result, binary(row.a, row.op, row.b));
    }
}

// The quotient of the most negative integer by -1 does not fit; on x86-64 the
// division instruction traps, so it must never be executed.
TEST(VxScalarTest, MostNegativeByMinusOneDoesNotTrap) {
    // The true quotient 2147483648 wraps back to the most negative integer. The remainder by -1 is
    // 0 for every dividend, and 5 div -1 shows that ordinary dividends are still negated.
    EXPECT_EQ("-2147483648", binary("-2147483648", "/", "-1"));
    EXPECT_EQ("0", binary("-2147483648", "%", "-1"));
    EXPECT_EQ("0", binary("5", "mod", "-1"));
    EXPECT_EQ("-5", binary("5", "div", "-1"));
}

TEST(VxScalarTest, FloatToIntegerOutsideTheRangeIsMostNegative) {
    struct Row {
        float value;
        int expected;
    };
    // In range, the fraction is dropped toward zero. The rows step over both ends of the range:
    // 2147483648 is the first float too large, and -2147483904 is the next float below
    // -2147483648, which itself still fits. NaN and the infinities share the result of the
    // overflowing values.
    const Row rows[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN},
        {2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN},
        {3e9f, INT_MIN},
        {std::numeric_limits<float>::infinity(), INT_MIN},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.expected, VxScalar(row.value).integervalue());
    }
}

// Results must equal what single-precision arithmetic gives, one rounding per
// operation, not a double computation narrowed at the end.
TEST(VxScalarTest, FloatOperatorsAreSinglePrecision) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float a;
        const char* op;
        float b;
        float expected;
    };
    // A float holds 24 significant bits, so 16777216 + 1 rounds back to 16777216; a sum kept in
    // double would show 16777217. Division by 0.0 or -0.0 gives the dividend. NaN counts as true
    // in the logical operators because it is not equal to zero, and each comparison with it is
    // false except "!=". Comparisons give 1.0 or 0.0, not integers.
    const Row rows[] = {
        {0.1f, "+", 0.2f, 0.1f + 0.2f},
        {16777216.0f, "add", 1.0f, 16777216.0f},
        {1.1f, "*", 1.1f, 1.1f * 1.1f},
        {1.0f, "mul", 3.0f, 3.0f},
        {1.0f, "/", 3.0f, 1.0f / 3.0f},
        {7.5f, "div", 0.0f, 7.5f},
        {7.5f, "/", -0.0f, 7.5f},
        {0.3f, "-", 0.1f, 0.3f - 0.1f},
        {0.3f, "sub", 0.1f, 0.3f - 0.1f},
        {2.0f, "&&", nan, 1.0f},
        {2.0f, "and", 0.0f, 0.0f},
        {0.0f, "||", -0.0f, 0.0f},
        {0.0f, "or", nan, 1.0f},
        {1.0f, "=", 1.0f, 1.0f},
        {1.0f, "==", 2.0f, 0.0f},
        {1.0f, "eq", 1.0f, 1.0f},
        {2.0f, "in", 2.0f, 1.0f},
        {2.0f, "has", 3.0f, 0.0f},
        {nan, "!=", nan, 1.0f},
        {1.0f, "ne", 1.0f, 0.0f},
        {nan, "<", 1.0f, 0.0f},
        {1.0f, "lt", 2.0f, 1.0f},
        {2.0f, ">", 1.0f, 1.0f},
        {1.0f, "gt", nan, 0.0f},
        {1.0f, "<=", 1.0f, 1.0f},
        {2.0f, "le", 1.0f, 0.0f},
        {1.0f, ">=", 1.0f, 1.0f},
        {nan, "ge", nan, 0.0f},
        {2.5f, "max", 1.0f, 2.5f},
        {2.5f, "min", 1.0f, 1.0f},
        // Rules of the integer table that floats lack give 0.0.
        {7.0f, "%", 2.0f, 0.0f},
        {7.0f, "mod", 2.0f, 0.0f},
        {3.0f, "<>", 4.0f, 0.0f},
        {3.0f, "&", 1.0f, 0.0f},
        {3.0f, "^", 1.0f, 0.0f},
        {3.0f, "<<", 1.0f, 0.0f},
        {3.0f, "=~", 3.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.op) + " " + std::to_string(row.a) + " " + std::to_string(row.b));
        VxScalar first(row.a);
        VxScalar second(row.b);
        // Starts as an integer so that eval() has to change the kind; a result left untouched
        // would print "99" and fail the check for a decimal point.
        VxScalar result(99);
        VxScalar::eval(VxString(row.op), first, second, result);
        // Comparing bits allows no rounding difference at all, and it also requires the zeros to
        // be positive.
        EXPECT_EQ(bits(row.expected), bits(result.floatvalue()));
        EXPECT_NE(std::string::npos, text(result).find('.')) << "result is not a float";
    }
    // A NaN divisor is kept, and NaN sums stay NaN.
    VxScalar one(1.0f), divisor(nan), result;
    // Kept out of the table because many bit patterns are NaN, so a comparison of bits could fail
    // on a correct result. NaN does not equal zero, so the rule for a zero divisor does not apply.
    VxScalar::eval(VxString("/"), one, divisor, result);
    EXPECT_TRUE(std::isnan(result.floatvalue()));
}

TEST(VxScalarTest, MixedKindsWorkInTheLargerKind) {
    struct Row {
        const char* a;
        const char* op;
        const char* b;
        const char* result;
    };
    // One float operand converts the other before the operator runs: 16777217 becomes 16777216.0
    // even though 0.0 is added. The result is a float also for comparisons and for "min" when the
    // integer operand wins. Two integers, as in 3 max 5, stay integers.
    const Row rows[] = {
        {"3", "+", "1.5", "4.500000"},   {"3", "=", "3.0", "1.000000"},
        {"2.5", "min", "1", "1.000000"}, {"3", "max", "5", "5"},
        {"2", "in", "2.0", "1.000000"},  {"16777217", "+", "0.0", "16777216.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " " + row.op + " " + row.b);
        EXPECT_EQ(row.result, binary(row.a, row.op, row.b));
    }
}

TEST(VxScalarTest, StringOperators) {
    struct Row {
        const char* a;
        const char* op;
        const char* b;
        const char* result;
    };
    // One operand that is not a number is enough to bring in these rules, so "5" = "5x" compares
    // texts. Results are the integers 1 and 0. For "and", a string counts by its leading number:
    // "12abc" is 12 and true, "abc" is 0 and false. "in" looks for the left text among the
    // comma-separated items on the right, and "has" swaps the two sides.
    const Row rows[] = {
        {"abc", "=", "abc", "1"},
        {"abc", "==", "ABC", "0"},
        {"abc", "eq", "abc", "1"},
        {"", "=", "", "1"},
        {"abc", "!=", "abd", "1"},
        {"abc", "ne", "abc", "0"},
        {"12abc", "and", "1", "1"},
        {"12abc", "&&", "abc", "0"},
        {"2", "in", "1,2,3", "1"},
        {"4", "in", "1,2,3", "0"},
        {"1,2,3", "has", "2", "1"},
        {"1,2,3", "has", "4", "0"},
        {"2.5", "in", "2.5,3", "0"},  // 2.5 meets the text as '2.500000'
        {"5", "in", "3,5,7", "1"},
        {"b", "in", "a, b ,c", "1"},  // items are trimmed
        {"abc", "=", "5", "0"},
        {"5", "=", "5x", "0"},
        // Gaps of the string table: all give the integer 0.
        {"abc", "+", "1", "0"},
        {"abc", "<>", "abd", "0"},
        {"a", "||", "b", "0"},
        {"1x", "or", "1", "0"},
        {"b", "<", "a", "0"},
        {"abc", "max", "abd", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " " + row.op + " " + row.b);
        EXPECT_EQ(row.result, binary(row.a, row.op, row.b));
    }
}

// Number operands meeting a string are read through their text buffer.
TEST(VxScalarTest, StringComparisonRewritesNumberOperandText) {
    VxScalar number(2.5f);
    VxScalar list{VxString("2.5,3")};
    // Starts at 7 so that the expected 0 must have been written by eval().
    VxScalar result(7);
    VxScalar::eval(VxString("in"), number, list, result);
    EXPECT_EQ(0, result.integervalue());
    // Building the text for the comparison leaves the operand a float with its value unchanged.
    EXPECT_EQ("2.500000", text(number));
    EXPECT_EQ(2.5f, number.floatvalue());
}

TEST(VxScalarTest, UnaryOperators) {
    struct Row {
        const char* op;
        const char* operand;
        const char* result;
    };
    // "-" and "--" both negate, and the most negative integer wraps to itself. An operator without
    // a unary rule gives zero in the kind of the operand: "+" on 5 is "0", on 2.5 it is
    // "0.000000".
    const Row rows[] = {
        {"not", "0", "1"},
        {"!", "5", "0"},
        {"-", "5", "-5"},
        {"--", "-5", "5"},
        {"--", "-2147483648", "-2147483648"},
        {"not", "0.0", "1.000000"},
        {"!", "-0.0", "1.000000"},
        {"!", "0.5", "0.000000"},
        {"-", "2.5", "-2.500000"},
        {"--", "-.5", "0.500000"},
        {"+", "5", "0"},
        {"~", "5", "0"},
        {"+", "2.5", "0.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.op) + " " + row.operand);
        VxScalar operand{VxString(row.operand)};
        // Starts as a string, so a pass means that eval() replaced both kind and value.
        VxScalar result{VxString("junk")};
        VxScalar::eval(VxString(row.op), operand, result);
        EXPECT_EQ(row.result, text(result));
    }
    // Not of a NaN is 0.0.
    VxScalar nan(std::numeric_limits<float>::quiet_NaN()), result;
    VxScalar::eval(VxString("not"), nan, result);
    EXPECT_EQ(bits(0.0f), bits(result.floatvalue()));
}

// A string operand has no unary result: eval() makes the result a string but does not write its
// text.
TEST(VxScalarTest, UnaryOnStringKeepsTheResultText) {
    VxScalar operand{VxString("abc")};
    VxScalar result{VxString("kept")};
    VxScalar::eval(VxString("not"), operand, result);
    EXPECT_EQ("kept", text(result));
    // A number result turned into a string keeps its former text buffer.
    VxScalar number(5);
    // The 5 was never asked for its text, so that buffer is empty and the result reads "" instead
    // of "5".
    VxScalar::eval(VxString("-"), operand, number);
    EXPECT_EQ("", text(number));
}

// The result may be the same object as an operand, so eval() must finish reading its operands
// before it writes. Here 6 * 7 is stored over the 6 and then negated in place.
TEST(VxScalarTest, ResultMayBeAnOperand) {
    VxScalar a(6), b(7);
    VxScalar::eval(VxString("*"), a, b, a);
    EXPECT_EQ("42", text(a));
    VxScalar::eval(VxString("--"), a, a);
    EXPECT_EQ("-42", text(a));
}

// The target takes the kind of the source in both directions, integer to string and string to
// float, and nothing of its former text may show through. Assigning a scalar to itself must leave
// it intact.
TEST(VxScalarTest, CopyTakesKindAndValues) {
    VxScalar source{VxString("word")};
    VxScalar target(5);
    target = source;
    EXPECT_EQ("word", text(target));

    VxScalar f(2.5f);
    VxScalar g{VxString("x")};
    g.copy(f);
    EXPECT_EQ(2.5f, g.floatvalue());
    EXPECT_EQ("2.500000", text(g));

    VxScalar copied(f);
    EXPECT_EQ("2.500000", text(copied));
    copied = copied;
    EXPECT_EQ(2.5f, copied.floatvalue());
}

}  // namespace
