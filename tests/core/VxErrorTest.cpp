/*
 * Pins down the error record: the message text for a number, the values filled into it, and its
 * binary and XML forms. A VxError holds a number and a set of named values separately, and value()
 * composes the text from both when called. That is why tests can change the number on a decoded
 * record to bring out a value the first message does not show. The fixed byte and XML samples
 * describe the same error, 17 with ERROR set to "x", and guard the formats against changes that a
 * mere round trip would not notice.
 */
#include "core/VxError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/support/FieldRows.h"

namespace {

// Uses the stored length, which the round trip with an embedded NUL depends on: a copy up to the
// terminator would stop after "with".
std::string text(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

TEST(VxErrorTest, FieldTable) {
    VxError e;
    // The columns are field number, name, kind and the class code of a nested record. The code is
    // 0 for the plain integer and 98 for the values.
    const std::vector<FieldRow> format = {{1, "number", VxPack::FieldInt, 0},
                                          {2, "values", VxPack::FieldPack, 98}};
    EXPECT_EQ(fieldRows(e), format);
    EXPECT_EQ(fieldTableFaults(e), "");
}

TEST(VxErrorTest, DefaultIsNoError) {
    VxError e;
    // -1 has its own text, "none"; it is distinct from 0, which falls through to "general error".
    EXPECT_EQ(e.integervalue(), -1);
    EXPECT_EQ(text(e.value()), "none");
    EXPECT_EQ(e.type(), 175);
    EXPECT_EQ(text(e.typeXML()), "err");
}

// Texts are compared by peers and scripts: ordinary rows (misspellings included), the
// gaps and the numbers outside the table.
TEST(VxErrorTest, MessageTable) {
    // The numbers come in groups with wide gaps, such as 1039 to 1051 and then 2051 onwards. The
    // later rows probe just outside the groups (1038, 1052, 2050) and holes inside them (2053),
    // and the integer limits check that a lookup copes with numbers far out of range.
    const struct {
        int number;
        const char* message;
    } rows[] = {
        {-1, "none"},
        {1, "unable to establish key exchange"},
        {3, "couldn't use nonactive connection"},
        {16, "blank message"},
        {26, "no data in comm"},
        {28, "udp receive socket timed out"},
        {30, "blank message"},
        {35, "unable to connect to host"},
        {39, "couldn't locate entry for udp protocol."},
        {40, "couldn't locate entry for tcp protocol."},
        {1039, "select fail: "},
        {1051, "connection rejected - too many connections"},
        {2051, "unspecifed error"},
        {2052, "ERROR: data returned blank"},
        {2054, "access denied"},
        {3055, "message invalid"},
        {3056, "no jobs specifed to submit."},
        {3063, "couldn't find jobs(s)."},
        {3064, "job submission denied - must be administrator to use elite job flag."},
        {3067, "job query requesting for subjob/work details is required to explicitly provide job IDs"},
        {4062, "Unable to launch job."},
        {4067, "Account doesn't exist."},
        {4070, "Unable to login to windows."},
        {4072, "Worker received duplicate job."},
        {100001, "general error"},
        // Gaps, including the codes the library raises without a row of their own.
        {0, "general error"},
        {29, "general error"},
        {36, "general error"},
        {41, "general error"},
        {1038, "general error"},
        {1052, "general error"},
        {2050, "general error"},
        {2053, "general error"},
        {3054, "general error"},
        {3062, "general error"},
        {3068, "general error"},
        {4061, "general error"},
        {4073, "general error"},
        {99999, "general error"},
        {-2, "general error"},
        {100002, "general error"},
        {INT_MAX, "general error"},
        {INT_MIN, "general error"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        // A fresh object per row, so no value or number carries over from the row before.
        EXPECT_EQ(text(VxError(r.number).value()), r.message);
    }
}

// The three placeholders, with and without a value: a missing value vanishes and the
// text around it stays.
TEST(VxErrorTest, Placeholders) {
    // Each row builds one error and sets at most one value. With SIZE missing, 3065 reads ">
    // bytes": the placeholder disappears but the space after it remains. The row for 17 sets
    // "error" in lower case, which does not match ERROR, so the message ends after its colon.
    const struct {
        int number;
        const char* name;  // null: no value set
        const char* value;
        const char* message;
    } rows[] = {
        {18, "VERSION", "350", "tcp comm version doesn't match - version: 350"},
        {18, nullptr, nullptr, "tcp comm version doesn't match - version: "},
        {24, "VERSION", "7", "openssl tcp comm version doesn't match - version: 7"},
        {31, "VERSION", "2", "udp comm version doesn't match - version: 2"},
        {2, "ERROR", "bad record mac", "openssl error: bad record mac"},
        {1046, "ERROR", "EBADF", "unable to obtain socket info - EBADF"},
        {3060, "ERROR", "queue full", "job submission denied - queue full"},
        {100000, "ERROR", "peer said no", "peer said no"},
        {100000, nullptr, nullptr, ""},
        // Single pass: a value holding a placeholder is copied as it is.
        {100000, "ERROR", "cost $ERROR and $(SIZE)", "cost $ERROR and $(SIZE)"},
        // Names match exactly.
        {17, "error", "lower case", "tcp receive fail: "},
        {3065, "SIZE", "1024",
         "log file too large >1024 bytes and has been truncated. please refer to job log directory "
         "located on the supervisor for the entire file."},
        {3065, nullptr, nullptr,
         "log file too large > bytes and has been truncated. please refer to job log directory "
         "located on the supervisor for the entire file."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.number);
        VxError e(r.number);
        // A null name skips set() altogether, which is a different case from setting an empty
        // value.
        if (r.name) e.set(r.name, r.value);
        EXPECT_EQ(text(e.value()), r.message);
    }
}

TEST(VxErrorTest, ValuesOutliveNumberChanges) {
    VxError e(17);
    e.set("ERROR", "first");
    // Setting a name again replaces its value; the text below shows only the second one.
    e.set("ERROR", "connection reset");
    EXPECT_EQ(text(e.value()), "tcp receive fail: connection reset");
    // With an argument, value() changes the number and leaves the values alone, so message 11
    // picks up the ERROR that was set under 17.
    e.value(11);
    EXPECT_EQ(e.integervalue(), 11);
    EXPECT_EQ(text(e.value()), "udp bind fail: connection reset");
}

TEST(VxErrorTest, CopiesAreIndependent) {
    VxError a(13);
    a.set("ERROR", "no route");
    // The change to b must not show in a. If the two shared their values, a would read "changed"
    // as well.
    VxError b(a);
    b.set("ERROR", "changed");
    EXPECT_EQ(text(a.value()), "udp send fail: no route");
    EXPECT_EQ(text(b.value()), "udp send fail: changed");

    // The target starts with another number and a value of its own, so the assignment has to
    // overwrite existing state rather than fill an empty object.
    VxError c(5);
    c.set("VERSION", "9");
    c = a;
    EXPECT_EQ(c.integervalue(), 13);
    EXPECT_EQ(text(c.value()), "udp send fail: no route");
    // Changing the source after the assignment shows that c holds its own values and not a
    // reference to those of a.
    a.set("ERROR", "later");
    EXPECT_EQ(text(c.value()), "udp send fail: no route");

    // Assigning and copying an object onto itself must keep its contents; clearing the target
    // first would wipe the source too.
    VxError& self = c;
    c = self;
    EXPECT_EQ(text(c.value()), "udp send fail: no route");
    c.copy(c);
    EXPECT_EQ(c.integervalue(), 13);
}

// Binary form: field 1 the number, field 2 the values as a nested macro (98) whose
// field 1 is a nested string hash (56).
const unsigned char kError17[] = {
    0x00, 0x00, 0x00, 0x01,                          // format word
    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x11,  // field 1, int: 17
    0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x62,  // field 2, nested record of class 98
    0x00, 0x00, 0x00, 0x2a,                          //   42 bytes
    0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x38,  //   field 1, nested record of class 56
    0x00, 0x00, 0x00, 0x1e,                          //     30 bytes
    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,  //     count 1
    0x00, 0x0a, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 'E',  'R',  'R',
    'O',  'R',  0x00, 0x1e, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 'x',
};

// The nested sizes add up from the inside. The hash takes 8 bytes for the count, 8 + 5 for the key
// "ERROR" and 8 + 1 for the value "x", which is 30. The macro adds an 8-byte header and a 4-byte
// size, giving 42. With the format word, the number field and the outer header and size the total
// is 4 + 8 + 12 + 42 = 66. Strings are not padded, so a longer value shifts all that follows.
TEST(VxErrorTest, BinaryFormBytes) {
    VxError e(17);
    e.set("ERROR", "x");
    e.pack();
    ASSERT_EQ(e.packSize(), static_cast<int>(sizeof(kError17)));
    EXPECT_EQ(0, std::memcmp(e.packContents(), kError17, sizeof(kError17)));

    // Decoding the fixed sample, not the output of pack(), catches a writer and reader that
    // changed together.
    VxError back;
    // The length is given because the sample begins with zero bytes; the copy also provides the
    // writable buffer that unpack() is handed.
    std::string bytes(reinterpret_cast<const char*>(kError17), sizeof(kError17));
    EXPECT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(back.integervalue(), 17);
    EXPECT_EQ(text(back.value()), "tcp receive fail: x");
}

TEST(VxErrorTest, BinaryRoundTrip) {
    VxError e(3065);
    e.set("SIZE", "4096");
    // Eight bytes: "with", a NUL and "nul". The explicit length keeps the part after the NUL.
    e.set("ERROR", VxString("with\0nul", 8));
    // An empty name is a legal key and must not upset the encoding of its neighbours.
    e.set("", "empty name");
    e.pack();
    std::string bytes(e.packContents(), static_cast<size_t>(e.packSize()));

    VxError back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(back.integervalue(), 3065);
    EXPECT_EQ(text(back.value()), text(e.value()));
    // Message 3065 shows only SIZE. Number 100000 consists of ERROR alone, so switching to it
    // reveals whether the value with the NUL arrived whole.
    back.value(100000);
    EXPECT_EQ(text(back.value()), std::string("with\0nul", 8));
}

// Decoding never resets: a field that is absent leaves its member as it was.
TEST(VxErrorTest, AbsentFieldsKeepTheirValues) {
    // No values are set here, so the packed form carries the number without field 2.
    VxError numberOnly(42);
    numberOnly.pack();
    std::string bytes(numberOnly.packContents(), static_cast<size_t>(numberOnly.packSize()));

    VxError target(100000);
    target.set("ERROR", "kept");
    ASSERT_EQ(target.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(target.integervalue(), 42);
    // The decoded 42 replaced the number; going back to 100000 makes the surviving ERROR value
    // visible again.
    target.value(100000);
    EXPECT_EQ(text(target.value()), "kept");
}

// The same nesting as the binary sample: the error holds a macro, which holds a string hash, with
// a key element followed by its value. Indentation is one tab per level and there is no line break
// at the end. The comparison is exact, so whitespace is part of the form.
const char kError17Xml[] =
    "<version>1</version>\n"
    "<object type = 'err'>\n"
    "\t<number>17</number>\n"
    "\t<values>\n"
    "\t\t<object type = 'macro'>\n"
    "\t\t\t<value>\n"
    "\t\t\t\t<object type = 'string_hash'>\n"
    "\t\t\t\t\t<key>ERROR</key>\n"
    "\t\t\t\t\t<element>x</element>\n"
    "\t\t\t\t</object>\n"
    "\t\t\t</value>\n"
    "\t\t</object>\n"
    "\t</values>\n"
    "</object>";

TEST(VxErrorTest, XmlFormText) {
    VxError e(17);
    e.set("ERROR", "x");
    e.packXML();
    EXPECT_EQ(std::string(e.packContents(), static_cast<size_t>(e.packSize())), kError17Xml);
}

TEST(VxErrorTest, XmlRoundTrip) {
    VxError e(1046);
    // The characters <, >, & and the quote have meaning in XML, so they come back intact only if
    // writer and reader agree on escaping.
    e.set("ERROR", "bad <fd> & \"worse\"");
    e.set("VERSION", "350");
    e.set("SIZE", "12");
    e.packXML();
    // A record is read from inside an enclosing element, as a document holds it.
    std::string xml =
        "<pack>\n" + std::string(e.packContents(), static_cast<size_t>(e.packSize())) + "\n</pack>";

    VxError back;
    ASSERT_EQ(back.unpackXML(&xml[0], static_cast<int>(xml.size())), 0);
    EXPECT_EQ(back.integervalue(), 1046);
    EXPECT_EQ(text(back.value()), "unable to obtain socket info - bad <fd> & \"worse\"");
    // Each number brings out one of the three values: 1046 shows ERROR, 18 shows VERSION and 3065
    // shows SIZE.
    back.value(18);
    EXPECT_EQ(text(back.value()), "tcp comm version doesn't match - version: 350");
    back.value(3065);
    // 24 characters reach just past the number: 19 up to the space after "large", then ">12 b".
    EXPECT_EQ(text(back.value()).substr(0, 24), "log file too large >12 b");
}

using VxErrorDeathTest = ::testing::Test;

TEST(VxErrorDeathTest, FatalErrorByNumber) {
    // The macro ends the process, so googletest runs it in a child and checks exit code and
    // standard error. Eq demands the entire output: the bare number with its sign, without the
    // text from the message table.
    EXPECT_EXIT(FATALERROR(7), ::testing::ExitedWithCode(1), ::testing::Eq("Error: 7\n"));
    EXPECT_EXIT(FATALERROR(-12), ::testing::ExitedWithCode(1), ::testing::Eq("Error: -12\n"));
}

}  // namespace
