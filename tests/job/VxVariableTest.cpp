/*
 * Exercises two related records: VxVariable, which holds an owner id, class, name, value and
 * update time, and VxVariableId, which holds the first three. Both read and write a full name such
 * as 12-job.frames, and the id also has a short form such as 42_frames that leaves out the class.
 * The parsing tests are tables: a row's text is read into an object already filled with other
 * values, so that what is replaced and what is kept can be told apart. The record test packs,
 * decodes and repacks lists of both, in binary and XML, and compares the results.
 */
#include "job/VxVariable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "job/VxVariableId.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

TEST(VxVariableTest, DefaultsAndTheValueConstructor) {
    VxVariable v;
    VxVariableId id;
    EXPECT_EQ(v.pid(), -1);
    EXPECT_EQ(id.pid(), -1);
    EXPECT_EQ(str(v.clsstring()), "unknown");
    EXPECT_EQ(str(id.clsstring()), "unknown");
    EXPECT_EQ(v.name().length() + v.value().length() + id.name().length(), 0);
    EXPECT_EQ(v.lastupdate().value(), 0);

    // The text is the value, never the name; printing shows the value alone.
    VxVariable held(VxString("frames 1-10"));
    held.name(VxString("range"));
    held.cls(VX_VARIABLE_JOB);
    EXPECT_EQ(held.pid(), -1);
    EXPECT_EQ(str(held.value()), "frames 1-10");
    std::ostringstream out;
    out << held;
    EXPECT_EQ(out.str(), "frames 1-10");
    std::ostringstream idOut;
    idOut << VxVariableId(42, VxString("frames"));
    EXPECT_EQ(idOut.str(), "42_frames");
}

TEST(VxVariableTest, ClassNamesAreExact) {
    const struct {
        const char* name;
        int code;
    } rows[] = {
        {"job", 1},  {"global", 2}, {"host", 256}, {"scoped", 257}, {"unknown", 0},
        {"Host", 0}, {"JOB", 0},    {"", 0},       {"hosts", 0},    {"job ", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        VxVariable v;
        // A code that no row expects: an unknown name must reset it to 0, not leave it.
        v.cls(99);
        EXPECT_EQ(v.clsstring(VxString(row.name)).cls(), row.code);
        VxVariableId id;
        id.cls(99);
        EXPECT_EQ(id.clsstring(VxString(row.name)).cls(), row.code);
    }
    // 3, 255 and 258 sit right beside known codes, so a range check in place of exact matches
    // would fail here.
    const int codes[] = {1, 2, 256, 257, 0, 3, 255, 258, -1};
    const char* names[] = {"job",     "global",  "host",    "scoped", "unknown",
                           "unknown", "unknown", "unknown", "unknown"};
    for (int i = 0; i < 9; ++i) {
        VxVariable v;
        v.cls(codes[i]);
        EXPECT_EQ(str(v.clsstring()), names[i]) << codes[i];
    }
}

// Read into records that already hold owner id 5, class scoped and a name: what the text
// does not give keeps its value, but the class and the name are always replaced.
TEST(VxVariableTest, FullNamesRead) {
    // Leading digits give the owner, text up to the first dot the class, and the rest the name. So
    // 12-host.a-b.c gives 12, host's code 256 and a-b.c, the later hyphen and dot staying in the
    // name. Without a dot the name ends up empty, as in 12-job, and an owner too large for an int
    // is held at 2147483647.
    const struct {
        const char* text;
        int pid;
        int cls;
        const char* name;
    } rows[] = {
        {"12-job.frames", 12, 1, "frames"},
        {"global.frames", 5, 2, "frames"},
        {"12-job.a.b", 12, 1, "a.b"},
        {"12-host.a-b.c", 12, 256, "a-b.c"},
        {"12.frames", 12, 0, ""},  // the class part is "frames"
        {"12-job", 12, 1, ""},
        {"12", 12, 0, ""},
        {"-1-host.x", 5, 0, "1-host.x"},  // a negative owner id does not read back
        {"", 5, 0, ""},
        {"Host.x", 5, 0, "x"},
        {"job.", 5, 1, ""},
        {"7-scoped.", 7, 257, ""},
        {"99999999999-job.x", 2147483647, 1, "x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Owner 5 survives where the text has no leading digits; the name old must vanish even for
        // the empty text.
        VxVariable v(5);
        v.cls(VX_VARIABLE_SCOPED);
        v.name(VxString("old"));
        v.fullname(VxString(row.text));
        EXPECT_EQ(v.pid(), row.pid);
        EXPECT_EQ(v.cls(), row.cls);
        EXPECT_EQ(str(v.name()), row.name);

        VxVariableId id(5, VxString("old"));
        id.cls(VX_VARIABLE_SCOPED);
        id.fullname(VxString(row.text));
        EXPECT_EQ(id.pid(), row.pid);
        EXPECT_EQ(id.cls(), row.cls);
        EXPECT_EQ(str(id.name()), row.name);
    }
}

TEST(VxVariableTest, FullNamesWritten) {
    // The two text columns differ for class 2 alone, where the variable drops its owner. Code 77
    // has no name and is written as unknown, which reads back as 0, so the code is lost.
    const struct {
        int pid;
        int cls;
        const char* name;
        const char* variable;
        const char* id;
    } rows[] = {
        {12, 1, "frames", "12-job.frames", "12-job.frames"},
        {7, 2, "x", "global.x", "7-global.x"},  // only an id keeps the owner of a global
        {-1, 256, "x", "-1-host.x", "-1-host.x"},
        {3, 257, "a.b", "3-scoped.a.b", "3-scoped.a.b"},
        {0, 0, "", "0-unknown.", "0-unknown."},
        {4, 77, "n", "4-unknown.n", "4-unknown.n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variable);
        VxVariable v(row.pid);
        v.cls(row.cls);
        v.name(VxString(row.name));
        EXPECT_EQ(str(v.fullname()), row.variable);
        VxVariableId id(row.pid, VxString(row.name));
        id.cls(row.cls);
        EXPECT_EQ(str(id.fullname()), row.id);
    }
}

// Read into an id holding owner id 9, the name "old" and class host: the class stays.
TEST(VxVariableIdTest, ShortFormsRead) {
    // The first underscore splits owner from name, so 42_a_b gives 42 and a_b. The owner is the
    // number at the start of the text, sign included: 4x2_y gives 4, and abc_x gives 0 for want of
    // digits. Unlike a full name, a text with no number sets the owner to 0 and does not keep the
    // old 9.
    const struct {
        const char* text;
        int pid;
        const char* name;
    } rows[] = {
        {"42_frames", 42, "frames"}, {"42_a_b", 42, "a_b"},   {"-3_x", -3, "x"}, {"_x", 0, "x"},
        {"abc_x", 0, "x"},           {"42", 42, ""},          {"", 0, ""},       {"42_", 42, ""},
        {"4x2_y", 4, "y"},           {"7_a-b.c", 7, "a-b.c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxVariableId id(9, VxString("old"));
        id.cls(VX_VARIABLE_HOST);
        id.value(VxString(row.text));
        EXPECT_EQ(id.pid(), row.pid);
        EXPECT_EQ(str(id.name()), row.name);
        EXPECT_EQ(id.cls(), VX_VARIABLE_HOST);
        VxVariableId constructed{VxString(row.text)};
        EXPECT_EQ(constructed.pid(), row.pid);
        EXPECT_EQ(str(constructed.name()), row.name);
        EXPECT_EQ(constructed.cls(), 0);
    }
}

TEST(VxVariableIdTest, ShortFormsReadBack) {
    // An empty name drops the underscore too, so -1 stands alone. A name that is itself an
    // underscore gives two in a row, and reading splits at the first. The lowest int is written as
    // a subtraction because 2147483648 does not fit an int.
    const struct {
        int pid;
        const char* name;
        const char* text;
    } rows[] = {
        {42, "frames", "42_frames"},
        {-1, "", "-1"},
        {-2147483647 - 1, "a_b", "-2147483648_a_b"},
        {0, "x-y.z", "0_x-y.z"},
        {2147483647, "_", "2147483647__"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxVariableId id(row.pid, VxString(row.name));
        EXPECT_EQ(str(id.value()), row.text);
        VxVariableId back{id.value()};
        EXPECT_EQ(back.pid(), row.pid);
        EXPECT_EQ(str(back.name()), row.name);
    }
}

TEST(VxVariableTest, RecordForms) {
    VxVariable v(12);
    v.cls(VX_VARIABLE_GLOBAL);
    v.name(VxString("frames"));
    // The angle brackets and ampersand are XML markup characters, so they have to be escaped on
    // writing and restored on reading to survive the XML trip below.
    v.value(VxString("1-10 <&>"));
    v.lastupdate(VxTime(5000));
    const RecordBytes expected = RecordBytes()
                                     .integer(1, 12)
                                     .text(2, "frames")
                                     .text(3, "1-10 <&>")
                                     .integer(4, 2)
                                     .nested(5, 33, RecordBytes().integer(1, 5000));
    const std::string bytes = packedBytes(v);
    EXPECT_EQ(hexBytes(bytes.data(), static_cast<int>(bytes.size())),
              hexBytes(expected.packed().data(), static_cast<int>(expected.packed().size())));
    EXPECT_EQ(xmlElementNames(v), (std::vector<std::string>{"pid", "name", "value", "cls", "last_update"}));

    VxVariableId id(12, VxString("frames"));
    id.cls(VX_VARIABLE_SCOPED);
    EXPECT_EQ(fieldTags(id), (std::vector<std::string>{"1:1", "2:3", "3:1"}));
    EXPECT_EQ(xmlElementNames(id), (std::vector<std::string>{"pid", "name", "cls"}));

    VxVariableList variables;
    variables.push(new VxVariable(v));
    variables.push(new VxVariable(VxString("second")));
    VxVariableIdList ids;
    ids.push(new VxVariableId(id));
    ids.push(new VxVariableId(-4, VxString("x_y")));
    EXPECT_EQ(variables.type(), 121);
    EXPECT_EQ(str(variables.typeXML()), "variable_list");
    EXPECT_EQ(ids.type(), 131);
    EXPECT_EQ(str(ids.typeXML()), "variable_id_list");
    VxPack* records[] = {&variables, &ids};
    for (VxPack* record : records) {
        const std::string packed = packedBytes(*record);
        const std::string xml = xmlText(*record);
        VxVariableList variablesBack;
        VxVariableIdList idsBack;
        // The cast to the base gives both branches one type, so the reference binds to the list
        // itself. The kind has to match the record that was packed; the other list stays empty.
        VxPack& back = record == &variables ? static_cast<VxPack&>(variablesBack) : idsBack;
        ASSERT_EQ(readPacked(back, packed), 0);
        EXPECT_EQ(packedBytes(back), packed);
        VxVariableList variablesXml;
        VxVariableIdList idsXml;
        VxPack& fromXml = record == &variables ? static_cast<VxPack&>(variablesXml) : idsXml;
        ASSERT_EQ(readXML(fromXml, xml), 0);
        EXPECT_EQ(xmlText(fromXml), xml);
        EXPECT_EQ(packedBytes(fromXml), packed);
    }
}

TEST(VxVariableTest, CopiesCarryEveryMember) {
    VxVariable v(3);
    v.cls(VX_VARIABLE_HOST);
    // The length argument cuts the text: 2 keeps ab of abc.
    v.name("abc", 2);
    v.value("xyz", 3);
    v.lastupdate(VxTime(9));
    VxVariable c(v);
    VxVariable d;
    d = v;
    EXPECT_EQ(packedBytes(c), packedBytes(v));
    EXPECT_EQ(packedBytes(d), packedBytes(v));
    EXPECT_EQ(str(c.name()), "ab");
    v.value(nullptr, 3);  // a null buffer leaves the value
    EXPECT_EQ(str(v.value()), "xyz");
    // Unlike a null buffer, a length of 0 with a real one empties the value.
    v.value("q", 0);
    EXPECT_EQ(v.value().length(), 0);

    VxVariableId id(8, VxString("n"));
    id.cls(VX_VARIABLE_JOB);
    VxVariableId idCopy(id);
    EXPECT_EQ(packedBytes(idCopy), packedBytes(id));
}

}  // namespace
