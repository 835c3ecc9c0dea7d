/*
 * Checks VxSubjob as a value with two record forms, a packed one and an XML one, and VxSubjobList
 * as a container of such values. A helper builds an instance with distinct values in its fields,
 * and the order, round-trip and copy tests start from it. The usual path is to pack, read into a
 * fresh object, then pack again and compare the bytes, which covers the packed fields at once.
 * Other tests set one member and read what is derived from it: slots from the allocation text, the
 * status tests from the status, and sid from the pid.
 */
#include "job/VxSubjob.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/VxSubjobList.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

VxSubjob fullySet() {
    VxSubjob s;
    s.id(3);
    s.pid(1207);
    s.address(VxAddress(0x0A000105));
    s.macaddress(VxMacAddress(VxString("00:1b:63:84:45:e6")));
    s.lastupdate(VxTime(777));
    s.host(VxString("node7"));
    s.status(VxStatus(VxStatus::Running));
    s.data(VxString("(frame=(start=1)(end=<10>))"));
    s.result(VxString("(ok=1)"));
    s.retry(2);
    s.count(5);
    s.seq(9);
    s.timestart(VxTime(700));
    s.timecomplete(VxTime(790));
    s.timecumulative(88);
    s.allocations(VxString("host.processors=2,global.tokens=1"));
    return s;
}

// The instance's owning job starts unset (-1) rather than undefined: it goes out as
// field 2 of every record, whoever fills it in.
TEST(VxSubjobTest, DefaultRecordBytes) {
    const RecordBytes time = RecordBytes().integer(1, 0);
    // Fields go out in the order of these calls, not by number: field 6 follows 11. Unset times,
    // address and status still go out as nested records, not as gaps.
    const RecordBytes expected = RecordBytes()
                                     .integer(1, 0)
                                     .integer(2, -1)
                                     .text(3, "")
                                     .nested(4, 2, RecordBytes().integer(1, 0))
                                     .nested(5, 13, RecordBytes().integer(1, 0))
                                     .text(7, "")
                                     .text(8, "")
                                     .nested(9, 155, RecordBytes().text(1, ""))
                                     .integer(10, 0)
                                     .integer(11, 0)
                                     .nested(6, 33, time)
                                     .integer(12, 0)
                                     .nested(13, 33, time)
                                     .nested(14, 33, time)
                                     .text(15, "")
                                     .integer(16, 0);
    VxSubjob s;
    EXPECT_EQ(hexBytes(packedBytes(s).data(), static_cast<int>(packedBytes(s).size())),
              hexBytes(expected.packed().data(), static_cast<int>(expected.packed().size())));
    EXPECT_EQ(s.pid(), -1);
    EXPECT_EQ(s.id(), 0);
    EXPECT_TRUE(s.none());
    EXPECT_EQ(s.lastupdate().value(), 0);
    EXPECT_EQ(s.slots(), 0);
}

TEST(VxSubjobTest, FieldOrderOfBothForms) {
    VxSubjob s = fullySet();
    EXPECT_EQ(fieldIds(s), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 6, 12, 13, 14, 15, 16}));
    // A tag reads field number, value kind and, for nested records, the type code: 4:4:2 is field
    // 4, nested kind 4, record type 2. Kind 1 is an integer and 3 is text.
    EXPECT_EQ(fieldTags(s), (std::vector<std::string>{"1:1", "2:1", "3:3", "4:4:2", "5:4:13", "7:3", "8:3",
                                                      "9:4:155", "10:1", "11:1", "6:4:33", "12:1", "13:4:33",
                                                      "14:4:33", "15:3", "16:1"}));
    EXPECT_EQ(xmlElementNames(s),
              (std::vector<std::string>{"id", "pid", "host", "status", "address", "data", "result",
                                        "mac_address", "retry", "count", "last_update", "seq", "time_start",
                                        "time_complete", "allocations", "time_cumulative"}));
}

TEST(VxSubjobTest, BothFormsRoundTrip) {
    VxSubjob s = fullySet();
    const std::string bytes = packedBytes(s);
    VxSubjob back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(packedBytes(back), bytes);
    EXPECT_EQ(back.pid(), 1207);
    // The address was given in lower case, and the stored value reads back in upper case.
    EXPECT_EQ(str(back.macaddress().value()), "00:1B:63:84:45:E6");
    EXPECT_EQ(back.lastupdate().value(), 777);
    EXPECT_EQ(back.address().value(), 0x0A000105);

    const std::string xml = xmlText(s);
    VxSubjob fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    EXPECT_EQ(xmlText(fromXml), xml);
    EXPECT_EQ(packedBytes(fromXml), bytes);
}

TEST(VxSubjobTest, SlotsCountTheHostProcessors) {
    // Slots come from host.processors alone: a missing entry gives 0, the text all gives 1, and
    // 2+8 gives 2, the number before the plus.
    const struct {
        const char* allocations;
        int slots;
    } rows[] = {
        {"host.processors=4", 4},
        {"global.tokens=2,host.processors=4,host.memory=512", 4},
        {"host.memory=512,global.tokens=2", 0},
        {"host.processors=all", 1},
        {"host.processors=2,host.processors=6", 6},  // the last one counts
        {"host.processors=2+8", 2},
        {"global.processors=3", 0},
        {"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.allocations);
        VxSubjob s;
        s.allocations(VxString(row.allocations));
        EXPECT_EQ(s.slots(), row.slots);
        EXPECT_EQ(str(s.allocations()), row.allocations);
    }
}

TEST(VxSubjobTest, StatusTestsAndSid) {
    VxSubjob s;
    s.status(VxStatus(VxStatus::Running));
    EXPECT_TRUE(s.active() && s.assigned() && s.running());
    EXPECT_FALSE(s.done());
    s.status(VxStatus(VxStatus::Badlogin));
    EXPECT_TRUE(s.active() && s.badlogin());
    EXPECT_FALSE(s.assigned());
    // A negative pid keeps its sign here, -10 with 4 giving -2, and an argument of 0 yields 0.
    s.pid(-10);
    EXPECT_EQ(s.sid(4), -2);
    EXPECT_EQ(s.sid(0), 0);
}

TEST(VxSubjobTest, CopiesShareNothing) {
    VxSubjob a = fullySet();
    VxSubjob b(a);
    VxSubjob c;
    c = a;
    // Taken before the copies are changed, so a buffer shared with b or c would show as a
    // difference in a.
    const std::string before = packedBytes(a);
    b.host(VxString("other"));
    b.data("xy", 2);
    b.status(VxStatus(VxStatus::Killed));
    b.macaddress(VxMacAddress(VxString("01:02:03:04:05:06")));
    c.lastupdate(VxTime(1));
    c.allocations(VxString(""));
    EXPECT_EQ(packedBytes(a), before);
    EXPECT_EQ(str(b.data()), "xy");
    VxSubjob d(a);
    EXPECT_EQ(packedBytes(d), before);
}

TEST(VxSubjobListTest, AggregateStaysOutOfTheRecordForms) {
    VxSubjobList list;
    list.push(new VxSubjob(fullySet()));
    list.status(VxStatus(VxStatus::Running));
    VxStatusTally tally;
    tally.running(1);
    list.tally(tally);
    const std::string bytes = packedBytes(list);

    VxSubjobList back;
    // A status unlike the packed list's makes it visible that decoding leaves it alone: Running in
    // the source must not replace Failed here.
    back.status(VxStatus(VxStatus::Failed));
    ASSERT_EQ(readPacked(back, bytes), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(back.get(0)->pid(), 1207);
    EXPECT_TRUE(back.status().failed());
    EXPECT_EQ(back.tally().total(), 0);

    VxSubjobList fresh;
    EXPECT_TRUE(fresh.status().none());
    EXPECT_EQ(fresh.tally().total(), 0);
    EXPECT_EQ(fresh.type(), 6);
    EXPECT_EQ(str(fresh.typeXML()), "subjob_list");
}

}  // namespace
