/*
 * Tests that the record keeps its nine fields through binary and XML encoding, through clear and
 * through copying. syncSupe supplies a filled record, and expectFilled checks it after each
 * operation against one fixed set of values. Blank records are read back separately, because their
 * defaults have to overwrite whatever the receiving object held before.
 */
#include "farm/VxSupe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SyncFixtures.h"

namespace {

// Covers each of the nine fields in the table. The values mirror those of syncSupe, so a change to
// one has to be made in the other.
void expectFilled(const VxSupe& s) {
    EXPECT_EQ(str(s.name()), "supe1");
    EXPECT_EQ(str(s.address().stringvalue()), "10.1.2.3");
    EXPECT_EQ(s.state().integervalue(), VxState::Active);
    EXPECT_EQ(s.flags(), 6);
    EXPECT_EQ(s.id(), 2);
    EXPECT_EQ(s.lastsync().value(), 123456);
    EXPECT_EQ(s.total(), 40);
    EXPECT_EQ(str(s.domain()), "north");
    EXPECT_EQ(str(s.region()), "eu");
}

TEST(VxSupeTest, FieldTable) {
    VxSupe s;
    EXPECT_EQ(fieldRows(s), (std::vector<FieldRow>{{1, "name", VxPack::FieldString, 0},
                                                   {2, "address", VxPack::FieldPack, 13},
                                                   {3, "state", VxPack::FieldPack, 8},
                                                   {4, "flags", VxPack::FieldInt, 0},
                                                   {5, "id", VxPack::FieldInt, 0},
                                                   {6, "lastsync", VxPack::FieldPack, 33},
                                                   {7, "total", VxPack::FieldInt, 0},
                                                   {8, "domain", VxPack::FieldString, 0},
                                                   {9, "region", VxPack::FieldString, 0}}));
    EXPECT_EQ(s.type(), 172);
    EXPECT_EQ(str(s.typeXML()), "supe");
    VxSupeList list;
    EXPECT_EQ(list.type(), 173);
    EXPECT_EQ(str(list.typeXML()), "supe_list");
}

TEST(VxSupeTest, DefaultsInBothForms) {
    VxSupe blank;
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        // Read over a filled record, so that every default is shown to travel.
        VxSupe back = syncSupe();
        // The writer and the reader must be of the same form, and a reader returns 0 on success.
        ASSERT_EQ(xml ? readXML(back, xmlText(blank)) : readPacked(back, packedBytes(blank)), 0);
        // The id defaults to -1, unlike the plain counts, which default to 0.
        EXPECT_EQ(back.id(), -1);
        EXPECT_EQ(back.flags(), 0);
        EXPECT_EQ(back.total(), 0);
        EXPECT_EQ(back.state().integervalue(), 0);
        EXPECT_EQ(back.lastsync().value(), 0);
        EXPECT_EQ(back.address().value(), 0);  // the blank flag itself is not carried
    }
}

TEST(VxSupeTest, FilledInBothForms) {
    VxSupe s = syncSupe();
    VxSupeList list;
    list.push(new VxSupe(s));
    // A blank record follows the filled one, so its id of -1 shows that nothing carries over from
    // one element to the next while reading.
    list.push(new VxSupe());
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxSupe back;
        ASSERT_EQ(xml ? readXML(back, xmlText(s)) : readPacked(back, packedBytes(s)), 0);
        expectFilled(back);
        VxSupeList backList;
        ASSERT_EQ(xml ? readXML(backList, xmlText(list)) : readPacked(backList, packedBytes(list)), 0);
        ASSERT_EQ(backList.length(), 2);
        expectFilled(*backList.get(0));
        EXPECT_EQ(backList.get(1)->id(), -1);
    }
}

TEST(VxSupeTest, ClearKeepsAndCopiesTakeAll) {
    VxSupe s = syncSupe();
    // clear leaves all nine fields as they were, so it cannot be used to empty a record.
    s.clear();
    expectFilled(s);

    VxSupe built(s);
    expectFilled(built);
    VxSupe assigned;
    assigned = s;
    expectFilled(assigned);
    // The reference makes the next line a self-assignment without writing the same name on both
    // sides, which some compilers warn about.
    VxSupe& same = assigned;
    assigned = same;
    expectFilled(assigned);
}

}  // namespace
