/*
 * Checks a command record's constructor values, its binary and XML forms, and what assignment and
 * copying do to its lists. The tests write a command, then either compare the bytes and element
 * names with expected ones or read the record into a second command and compare fields. One shared
 * helper loads the same sample values for the round-trip and copy tests, so both work on lists
 * that are not empty.
 */
#include "job/VxCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

// Puts one element in each of the five lists and gives limit, background and action values other
// than the constructor's (9 for 0, 0 for 1, 216 for 0), so a field lost on the way would show.
// restrictions is left at 1, which the copy test relies on.
void fill(VxCommand& c) {
    c.filters().push(new VxFilter(VxString("pos"), VxString("5")));
    c.jobids().push(new VxJobId(12, 3));
    c.workids().push(new VxWorkId(12, VxString("frame1")));
    c.groups().push(new VxString("render"));
    c.callbackids().push(new VxCallbackId(4, 2));
    c.limit(9);
    c.background(0);
    c.action(216);
}

TEST(VxCommandTest, DefaultWritesAllNineFieldsInOrder) {
    VxCommand c;
    EXPECT_EQ(c.restrictions(), 1);
    EXPECT_EQ(c.background(), 1);
    EXPECT_EQ(c.limit(), 0);
    EXPECT_EQ(c.action(), 0);
    // A tag reads as field number, wire type and, for a nested record, its record type: 1:4:21
    // matches nested(1, 21) below, and 5:6 matches tag(5, 6).
    EXPECT_EQ(fieldTags(c), (std::vector<std::string>{"1:4:21", "2:4:18", "3:4:60", "4:4:55", "5:6", "6:1",
                                                      "7:6", "8:1", "9:4:198"}));
    // Empty lists are still written, each as a nested record whose integer field 1, the element
    // count, is 0.
    EXPECT_EQ(packedBytes(c), RecordBytes()
                                  .nested(1, 21, RecordBytes().integer(1, 0))
                                  .nested(2, 18, RecordBytes().integer(1, 0))
                                  .nested(3, 60, RecordBytes().integer(1, 0))
                                  .nested(4, 55, RecordBytes().integer(1, 0))
                                  .tag(5, 6)
                                  .i8(1)
                                  .integer(6, 0)
                                  .tag(7, 6)
                                  .i8(1)
                                  .integer(8, 0)
                                  .nested(9, 198, RecordBytes().integer(1, 0))
                                  .packed());
    EXPECT_EQ(xmlElementNames(c), (std::vector<std::string>{"filter_list", "job_id_list", "work_id_list",
                                                            "group_list", "restrictions", "limit",
                                                            "background", "action", "callback_id_list"}));
    const VxCommand coded(216);
    EXPECT_EQ(coded.action(), 216);
    EXPECT_EQ(coded.restrictions(), 1);
}

TEST(VxCommandTest, RestrictionsByteThroughBothForms) {
    VxCommand c;
    c.restrictions(7);
    VxCommand binary;
    // Starting from 0, a value that neither check expects, proves that the read set the byte.
    // Binary returns the 7 as written, while the XML form returns 1 for it.
    binary.restrictions(0);
    ASSERT_EQ(readPacked(binary, packedBytes(c)), 0);
    EXPECT_EQ(binary.restrictions(), 7);

    c.packXML();
    VxCommand xml;
    xml.restrictions(0);
    ASSERT_EQ(readXML(xml, std::string(c.packContents(), static_cast<size_t>(c.packSize()))), 0);
    EXPECT_EQ(xml.restrictions(), 1);
}

TEST(VxCommandTest, RoundTripsCarryEveryList) {
    VxCommand c;
    fill(c);
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxCommand back;
        if (xml) {
            c.packXML();
            ASSERT_EQ(readXML(back, std::string(c.packContents(), static_cast<size_t>(c.packSize()))), 0);
        } else {
            ASSERT_EQ(readPacked(back, packedBytes(c)), 0);
        }
        ASSERT_EQ(back.filters().length(), 1);
        EXPECT_EQ(str(back.filters().get(0)->name()), "pos");
        ASSERT_EQ(back.jobids().length(), 1);
        EXPECT_EQ(str(back.jobids().get(0)->value()), "12.3");
        ASSERT_EQ(back.workids().length(), 1);
        EXPECT_EQ(str(back.workids().get(0)->value()), "12:frame1");
        ASSERT_EQ(back.groups().length(), 1);
        EXPECT_EQ(str(*back.groups().get(0)), "render");
        ASSERT_EQ(back.callbackids().length(), 1);
        EXPECT_EQ(str(back.callbackids().get(0)->value()), "4^2");
        EXPECT_EQ(back.limit(), 9);
        EXPECT_EQ(back.background(), 0);
        EXPECT_EQ(back.action(), 216);
    }
}

TEST(VxCommandTest, CopyReplacesIdsWithSeparateElements) {
    VxCommand source;
    fill(source);
    VxCommand target(5);
    // Two old ids, against one in the source, tell replacing from appending: appending would leave
    // three.
    target.jobids().push(new VxJobId(1));
    target.jobids().push(new VxJobId(2));
    target.restrictions(0);
    target = source;
    ASSERT_EQ(target.jobids().length(), 1);
    EXPECT_EQ(target.jobids().get(0)->id(), 12);
    // Different addresses mean the copy made its own elements instead of pointing at the source's.
    EXPECT_NE(target.jobids().get(0), source.jobids().get(0));
    EXPECT_NE(target.filters().get(0), source.filters().get(0));
    EXPECT_EQ(target.restrictions(), 1);
    EXPECT_EQ(target.action(), 216);
    EXPECT_EQ(packedBytes(target), packedBytes(source));
    VxCommand copied(source);
    EXPECT_EQ(packedBytes(copied), packedBytes(source));
}

}  // namespace
