// The scalar converters, called on values the embedded interpreter makes: every kind's
// edges, subclasses and the values no converter takes.
#include "python/VxPyConvert.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/python/EmbeddedPython.h"

namespace {

class VxPyConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        startPython();
        ASSERT_EQ(runPython("class IntSub(int): pass\n"
                            "class LongSub(long): pass\n"
                            "class StrSub(str): pass\n"),
                  "");
    }

    static VxPyRef eval(const char* expression) { return evalPython(expression); }
};

TEST_F(VxPyConvertTest, EachKindConvertsAsTheModuleReadsIt) {
    struct Row {
        const char* value;
        int isInt;
        int integer;        // _py_int and vxpy::integer
        const char* loose;  // _py_string and vxpy::looseText
        const char* text;   // the text kind
    };
    const Row rows[] = {
        {"True", 1, 1, "1", ""},
        {"False", 1, 0, "0", ""},
        {"0", 1, 0, "0", ""},
        {"2147483647", 1, INT_MAX, "2147483647", ""},
        {"-2147483648", 1, INT_MIN, "-2147483648", ""},
        // Outside 32 bits a number is -1, never wrapped onto another value; its text
        // stays whole up to 64 bits.
        {"2147483648", 1, -1, "2147483648", ""},
        {"-2147483649", 1, -1, "-2147483649", ""},
        {"2**32 + 12", 1, -1, "4294967308", ""},
        {"9223372036854775807", 1, -1, "9223372036854775807", ""},
        {"-9223372036854775808", 1, -1, "-9223372036854775808", ""},
        {"9223372036854775808", 1, -1, "-1", ""},
        {"2**100", 1, -1, "-1", ""},
        {"-2**100", 1, -1, "-1", ""},
        {"12L", 1, 12, "12", ""},
        {"-5L", 1, -5, "-5", ""},
        {"IntSub(7)", 1, 7, "7", ""},
        {"LongSub(2**40)", 1, -1, "1099511627776", ""},
        {"LongSub(-3)", 1, -3, "-3", ""},
        // Texts: the leading number, clamped; the text up to its first NUL byte.
        {"'12abc'", 0, 12, "12abc", "12abc"},
        {"'abc'", 0, 0, "abc", "abc"},
        {"' \\t-42x'", 0, -42, " \t-42x", " \t-42x"},
        {"'99999999999'", 0, INT_MAX, "99999999999", "99999999999"},
        {"'-99999999999'", 0, INT_MIN, "-99999999999", "-99999999999"},
        {"'4\\x005'", 0, 4, "4", "4"},
        {"''", 0, 0, "", ""},
        {"StrSub('8x')", 0, 8, "8x", "8x"},
        // A unicode is the str of its default encoding: its text, and its leading number.
        {"u'17'", 0, 17, "17", "17"},
        {"u' -42x'", 0, -42, " -42x", " -42x"},
        {"u'99999999999'", 0, INT_MAX, "99999999999", "99999999999"},
        {"u'a\\x00b'", 0, 0, "a", "a"},
        {"u'4\\x005'", 0, 4, "4", "4"},
        // Everything else is 0 and no text.
        {"2.5", 0, 0, "", ""},
        {"3.9", 0, 0, "", ""},
        {"None", 0, 0, "", ""},
        {"[1]", 0, 0, "", ""},
        {"{'a': 1}", 0, 0, "", ""},
        {"object()", 0, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        VxPyRef value = eval(row.value);
        ASSERT_TRUE(value);
        const Py_ssize_t references = Py_REFCNT(value.get());
        EXPECT_EQ(_py_is_int(value.get()), row.isInt);
        EXPECT_EQ(_py_int(value.get()), row.integer);
        EXPECT_EQ(std::string(_py_string(value.get()).value()), row.loose);
        int number = 99;
        EXPECT_TRUE(vxpy::integer(value.get(), number));
        EXPECT_EQ(number, row.integer);
        VxString loose("stale");
        EXPECT_TRUE(vxpy::looseText(value.get(), loose));
        EXPECT_EQ(std::string(loose.value(), static_cast<size_t>(loose.length())), row.loose);
        VxString text("stale");
        EXPECT_TRUE(vxpy::text(value.get(), text));
        EXPECT_EQ(std::string(text.value(), static_cast<size_t>(text.length())), row.text);
        EXPECT_EQ(Py_REFCNT(value.get()), references);
        EXPECT_EQ(PyErr_Occurred(), nullptr);
        PyErr_Clear();
    }
}

// A unicode the default encoding cannot encode has no text: the read fails with the
// interpreter's UnicodeEncodeError, as str() of it raises, and never gives the empty text.
// In an encoding that holds it, it is the text of its bytes there.
TEST_F(VxPyConvertTest, AUnicodeIsTheTextOfItsDefaultEncoding) {
    for (const char* value : {"u'\\xe9'", "u'r\\xe9nder'", "u'a\\x00\\u20ac'"}) {
        SCOPED_TRACE(value);
        const VxPyRef unicode = eval(value);
        ASSERT_TRUE(unicode);
        VxString text("stale");
        EXPECT_FALSE(vxpy::text(unicode.get(), text));
        EXPECT_EQ(text.length(), 0);
        EXPECT_EQ(takeException().rfind("exceptions.UnicodeEncodeError: 'ascii' codec can't encode", 0), 0u);
        // So is every read of a text or a number; the readers that never raise give the
        // empty text and 0.
        int number = 99;
        EXPECT_FALSE(vxpy::integer(unicode.get(), number));
        EXPECT_EQ(number, 0);
        EXPECT_EQ(takeException().rfind("exceptions.UnicodeEncodeError", 0), 0u);
        EXPECT_FALSE(vxpy::looseText(unicode.get(), text));
        EXPECT_EQ(takeException().rfind("exceptions.UnicodeEncodeError", 0), 0u);
        EXPECT_EQ(_py_string(unicode.get()).length(), 0);
        EXPECT_EQ(_py_int(unicode.get()), 0);
        EXPECT_EQ(PyErr_Occurred(), nullptr);
    }
    // Without site, sys keeps setdefaultencoding.
    ASSERT_EQ(runPython("import sys\nsys.setdefaultencoding('utf-8')\n"), "");
    const VxPyRef unicode = eval("u'r\\xe9nder'");
    VxString text;
    const bool read = vxpy::text(unicode.get(), text);
    ASSERT_EQ(runPython("sys.setdefaultencoding('ascii')\n"), "");
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(text.value()), "r\xc3\xa9nder");
    EXPECT_EQ(PyErr_Occurred(), nullptr);
}

}  // namespace
