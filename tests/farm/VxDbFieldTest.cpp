/*
 * Checks a database field made of a name, a type number and a value kept as text, together with
 * the rows and the list of rows that hold such fields. The tests pin the exact bytes, the way text
 * turns into an integer, and the one point where the binary and XML readers differ, which is an
 * empty value. Nested rows are then sent through both forms.
 */
#include "farm/VxDbField.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SyncFixtures.h"

namespace {

TEST(VxDbFieldTest, FieldTableAndBytes) {
    VxDbField f(VxString("id"), 3, VxString("17"));
    EXPECT_EQ(fieldRows(f), (std::vector<FieldRow>{{1, "name", VxPack::FieldString, 0},
                                                   {2, "datatype", VxPack::FieldInt, 0},
                                                   {3, "data", VxPack::FieldString, 0}}));
    // The first four bytes are skipped and the rest is compared field by field. In the first line
    // below, 00 01 is the field id, 00 03 the string type, 00 00 00 02 the length and 69 64 the
    // text "id". An integer has no length: its four value bytes follow the type directly.
    const std::string body = packedBytes(f).substr(4);
    EXPECT_EQ(hexBytes(body.data(), static_cast<int>(body.size())),
              "00 01 00 03 00 00 00 02 69 64 "
              "00 02 00 01 00 00 00 03 "
              "00 03 00 03 00 00 00 02 31 37");
    EXPECT_EQ(f.type(), 201);
    EXPECT_EQ(str(f.typeXML()), "db_field");

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxDbField back;
        ASSERT_EQ(xml ? readXML(back, xmlText(f)) : readPacked(back, packedBytes(f)), 0);
        EXPECT_EQ(str(back.name()), "id");
        EXPECT_EQ(back.datatype(), 3);
        EXPECT_EQ(str(back.data()), "17");
        // The value travels as the text 17 and becomes a number when integer() is asked for it.
        EXPECT_EQ(back.integer(), 17);
    }
}

TEST(VxDbFieldTest, Integer) {
    const struct {
        const char* data;
        int value;
    } cases[] = {
        {"0", 0},
        {"42abc", 42},
        {" -7", -7},
        {"", 0},
        {"abc", 0},
        {"999999999999", INT_MAX},
        {"-999999999999", INT_MIN},
        {"+12", 12},
        {"\t\n 8", 8},
    };
    // Leading white space and a sign are accepted and reading stops at the first character that is
    // no digit, so "42abc" gives 42. Text without a number gives 0, and a number too large for an
    // int stops at INT_MAX or INT_MIN.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(VxDbField(VxString("n"), 3, VxString(c.data)).integer(), c.value);
    }
    VxDbField blank;
    // A default field holds the text "0", not an empty one, which matters for the empty values
    // tested below.
    EXPECT_EQ(str(blank.data()), "0");
    EXPECT_EQ(blank.integer(), 0);
    EXPECT_EQ(blank.datatype(), 0);
    EXPECT_EQ(str(blank.name()), "");
}

// An empty value is left out by the binary reader and read as it is by the XML one.
TEST(VxDbFieldTest, EmptyValueByForm) {
    VxDbField empty(VxString("note"), 253, VxString(""));
    VxDbField fromBytes;
    ASSERT_EQ(readPacked(fromBytes, packedBytes(empty)), 0);
    // The reader skips the empty value, so the "0" seen here is the default that the new field
    // started with.
    EXPECT_EQ(str(fromBytes.data()), "0");
    VxDbField fromXML;
    ASSERT_EQ(readXML(fromXML, xmlText(empty)), 0);
    EXPECT_EQ(str(fromXML.data()), "");
    EXPECT_EQ(str(fromXML.name()), "note");
    EXPECT_EQ(fromXML.datatype(), 253);
}

TEST(VxDbFieldTest, Copies) {
    VxDbField source(VxString("tier"), 253, VxString("shot"));
    VxDbField built(source);
    VxDbField assigned;
    assigned = source;
    for (const VxDbField* f : {&built, &assigned}) {
        EXPECT_EQ(str(f->name()), "tier");
        EXPECT_EQ(f->datatype(), 253);
        EXPECT_EQ(str(f->data()), "shot");
    }
}

TEST(VxDbFieldTest, Rows) {
    VxDbRows rows;
    fillSyncRows(rows);
    EXPECT_EQ(rows.type(), 203);
    EXPECT_EQ(str(rows.typeXML()), "db_rows");
    EXPECT_EQ(rows.get(0)->type(), 202);
    EXPECT_EQ(str(rows.get(0)->typeXML()), "db_row");

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxDbRows back;
        ASSERT_EQ(xml ? readXML(back, xmlText(rows)) : readPacked(back, packedBytes(rows)), 0);
        ASSERT_EQ(back.length(), 2);
        for (int r = 0; r < 2; ++r) {
            const VxDbRow* row = back.get(r);
            ASSERT_EQ(row->length(), 2);
            EXPECT_EQ(str(row->get(0)->name()), "id");
            // The ids in the fixture count from 1 while the list index counts from 0.
            EXPECT_EQ(row->get(0)->integer(), r + 1);
            EXPECT_EQ(row->get(1)->datatype(), 253);
            EXPECT_EQ(str(row->get(1)->data()), r ? "bo" : "ana");
        }
    }

    // Each row travels as a nested list tagged with the row's code.
    const std::string bytes = packedBytes(rows);
    // The 16 bytes are the row count as an integer field (8), the tag of field 10 with type 4 (4)
    // and the row's code 202 (4).
    EXPECT_EQ(bytes.substr(4, 16), RecordBytes().integer(1, 2).tag(10, 4).i32(202).b);
}

}  // namespace
