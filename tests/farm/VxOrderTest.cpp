/*
 * Covers a record with a filter list, a lock text and an action number. orderText prints the three
 * parts for comparison. The binary form brings all of them back, but the XML form can't be read
 * because of the lock's element name, so the two forms are tested separately.
 */
#include "farm/VxOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/farm/PythonRecordBytes.h"
#include "tests/farm/SelectionText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

std::string orderText(const VxOrder& o) {
    return filtersText(o.filters()) + " | " + str(o.lock()) + " | " + std::to_string(o.action());
}

TEST(VxOrderTest, FieldTable) {
    VxOrder o;
    // The lock's row is named "2", the same as its id, and that name becomes its XML element.
    EXPECT_EQ(fieldRows(o), (std::vector<FieldRow>{{1, "filter_list", VxPack::FieldPack, 21},
                                                   {2, "2", VxPack::FieldString, 0},
                                                   {3, "action", VxPack::FieldInt, 0}}));
    EXPECT_EQ(fieldTableFaults(o), "");
    EXPECT_EQ(o.type(), 169);
    EXPECT_EQ(str(o.typeXML()), "order");
}

TEST(VxOrderTest, DefaultBytes) {
    VxOrder o;
    const std::string want =
        pythonRecordBytes("packed(nested(1, 21, items()) + text(2, '') + integer(3, 0))");
    // An empty result means the helper gave no bytes to compare with, so the test stops before the
    // comparison.
    ASSERT_FALSE(want.empty());
    const std::string got = packedBytes(o);
    // Comparing as hex keeps a failure message readable, since the record holds unprintable bytes.
    EXPECT_EQ(hexBytes(got.data(), static_cast<int>(got.size())),
              hexBytes(want.data(), static_cast<int>(want.size())));
    EXPECT_EQ(VxOrder(7).action(), 7);
}

TEST(VxOrderTest, RoundTripsInBinary) {
    VxOrder o(4);
    fillFilters(o.filters());
    o.lock("1");
    const std::string want = orderText(o);
    VxOrder back;
    ASSERT_EQ(readPacked(back, packedBytes(o)), 0);
    EXPECT_EQ(orderText(back), want);
}

// The lock is written under the element "2", which is no XML name: the text is written,
// but no reader takes it, and the order keeps what it held. With the element renamed the
// same text reads, so nothing else stands in the way.
TEST(VxOrderTest, LockElementNeverReadsBack) {
    VxOrder o(3);
    o.filters().push(new VxFilter("name", "node01"));
    o.lock("x");
    const std::string text = xmlText(o);
    EXPECT_NE(text.find("\t<2>x</2>\n"), std::string::npos) << text;
    EXPECT_EQ(xmlElementNames(o), (std::vector<std::string>{"filter_list", "2", "action"}));

    VxOrder target(9);
    // The target gets its own lock and action, so a read that fails halfway would show as a change
    // in either. Its filter list is empty for the same reason.
    target.lock("keep");
    EXPECT_EQ(readXML(target, text), VxPack::UnpackXMLMalformed);
    EXPECT_EQ(orderText(target), " | keep | 9");

    std::string renamed = text;
    // The counts are the lengths of the replaced tags: "<2>" is 3 characters and "</2>" is 4.
    renamed.replace(renamed.find("<2>"), 3, "<z2>");
    renamed.replace(renamed.find("</2>"), 4, "</z2>");
    EXPECT_EQ(readXML(target, renamed), VxPack::UnpackedXML);
    // No field is called z2, so its text is skipped and the lock stays "keep". The filter and the
    // action around it are read, and 9 becomes 3.
    EXPECT_EQ(orderText(target), "name = (node01) | keep | 3");
}

TEST(VxOrderTest, CopyIsDeep) {
    VxOrder source(5);
    fillFilters(source.filters());
    source.lock("l");
    VxOrder target;
    // The stale filter must vanish: copying replaces the list and does not add to it.
    target.filters().push(new VxFilter("old"));
    target.copy(source);
    const VxOrder constructed(source);
    EXPECT_EQ(orderText(target), orderText(source));
    EXPECT_EQ(orderText(constructed), orderText(source));
    // Equal texts could also come from shared filters, so the pointers are compared as well.
    EXPECT_NE(target.filters().get(0), source.filters().get(0));
}

}  // namespace
