/*
 * Checks VxWork and VxWorkList: starting values, field order, round trips through the packed and
 * XML forms, the key built from pid and name, status tests, and copying. A helper supplies a
 * filled item, which the order, round-trip and copy tests share as their starting point. Round
 * trips compare the bytes of the decoded object with those of the original, so a lost field fails
 * even without a check of its own. The list adds a status and tally of its own: assignment carries
 * them over, while decoding a packed list does not.
 */
#include "job/VxWork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/VxWorkList.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

VxWork fullySet() {
    VxWork w;
    w.name(VxString("0015"));
    w.status(VxStatus(VxStatus::Waiting));
    w.subid(2);
    w.host(VxString("node3"));
    w.data(VxString("(frame=15)"));
    w.result(VxString("(exit=0)"));
    w.dependency(VxString("12:0014"));
    w.address(VxAddress(static_cast<int>(0xC0A80114u)));
    w.macaddress(VxMacAddress(VxString("00:1B:63:84:45:E6")));
    w.pid(12);
    w.id(40);
    w.retry(1);
    w.retrydelay(30);
    w.seq(6);
    w.count(3);
    w.percent(75);
    w.lastupdate(VxTime(5000));
    w.timestart(VxTime(4000));
    w.timecomplete(VxTime(4900));
    w.timecumulative(900);
    return w;
}

TEST(VxWorkTest, Defaults) {
    VxWork w;
    EXPECT_EQ(w.subid(), -1);
    EXPECT_EQ(w.pid(), -1);
    EXPECT_EQ(w.id(), -1);
    for (int v : {w.retry(), w.retrydelay(), w.count(), w.seq(), w.percent(), w.timecumulative()})
        EXPECT_EQ(v, 0);
    // A status of none counts as done, so a new item already tests as finished.
    EXPECT_TRUE(w.none() && w.done());
    EXPECT_EQ(w.name().length() + w.host().length() + w.data().length() + w.result().length() +
                  w.dependency().length(),
              0);
    // An OR of the three is 0 only when each is 0.
    EXPECT_EQ(w.lastupdate().value() | w.timestart().value() | w.timecomplete().value(), 0);
    EXPECT_TRUE(w.address().blank());
    EXPECT_TRUE(w.macaddress().blank());
    EXPECT_EQ(w.type(), 14);
    EXPECT_EQ(str(w.typeXML()), "work");
}

TEST(VxWorkTest, FieldOrderOfBothForms) {
    VxWork w = fullySet();
    // Field 19, the retry delay, goes out between 10 and 11, so numbers do not give the position;
    // the XML elements below follow the same sequence.
    EXPECT_EQ(fieldTags(w),
              (std::vector<std::string>{"1:3",     "2:1",  "3:3",     "4:4:2",   "5:4:13",   "6:1",  "7:3",
                                        "8:1",     "9:3",  "10:1",    "19:1",    "11:1",     "12:3", "13:1",
                                        "14:4:33", "15:1", "16:4:33", "17:4:33", "18:4:155", "20:1"}));
    EXPECT_EQ(xmlElementNames(w),
              (std::vector<std::string>{"name",       "sub_id",        "host",        "status",
                                        "address",    "pid",           "data",        "id",
                                        "result",     "retry",         "retrydelay",  "count",
                                        "dependency", "percent",       "last_update", "seq",
                                        "time_start", "time_complete", "mac_address", "time_cumulative"}));
}

TEST(VxWorkTest, BothFormsRoundTrip) {
    VxWork w = fullySet();
    const std::string bytes = packedBytes(w);
    VxWork back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(packedBytes(back), bytes);
    EXPECT_EQ(back.retrydelay(), 30);
    EXPECT_EQ(str(back.dependency()), "12:0014");

    const std::string xml = xmlText(w);
    VxWork fromXml;
    ASSERT_EQ(readXML(fromXml, xml), 0);
    EXPECT_EQ(xmlText(fromXml), xml);
    EXPECT_EQ(packedBytes(fromXml), bytes);
    EXPECT_EQ(fromXml.retrydelay(), 30);
}

TEST(VxWorkTest, WorkidAlwaysWritesTheColon) {
    // The key is the pid, a colon and the name as it stands. A colon inside the name is not
    // escaped, so 7 with a:b gives 7:a:b, and the first colon is the separator.
    const struct {
        int pid;
        const char* name;
        const char* key;
    } rows[] = {
        {12, "0015", "12:0015"},
        {12, "", "12:"},
        {-1, "", "-1:"},
        {7, "a:b", "7:a:b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        VxWork w;
        w.pid(row.pid);
        w.name(VxString(row.name));
        EXPECT_EQ(str(w.workid()), row.key);
    }
    EXPECT_EQ(str(VxWork().workid()), "-1:");
}

TEST(VxWorkTest, StatusTestsAndSid) {
    VxWork w;
    w.status(VxStatus(VxStatus::Pending));
    // Pending is active but not yet assigned; Waiting, tested next, is both.
    EXPECT_TRUE(w.active() && w.pending());
    EXPECT_FALSE(w.assigned());
    w.status(VxStatus(VxStatus::Waiting));
    EXPECT_TRUE(w.active() && w.assigned() && w.waiting());
    w.status(VxStatus(VxStatus::Complete));
    EXPECT_TRUE(w.done() && w.complete());
    w.pid(10);
    EXPECT_EQ(w.sid(4), 2);
    EXPECT_EQ(w.sid(0), 0);
}

TEST(VxWorkTest, CopiesShareNothing) {
    VxWork a = fullySet();
    const std::string before = packedBytes(a);
    VxWork b(a);
    VxWork c;
    c = a;
    b.name(VxString("other"));
    b.status(VxStatus(VxStatus::Killed));
    c.macaddress(VxMacAddress(VxString("01:02:03:04:05:06")));
    c.timestart(VxTime(1));
    EXPECT_EQ(packedBytes(a), before);
}

TEST(VxWorkListTest, AssignmentCopiesItemsThenStatusAndTally) {
    VxWorkList source;
    source.push(new VxWork(fullySet()));
    VxWork* second = new VxWork();
    second->name(VxString("0016"));
    source.push(second);
    source.status(VxStatus(VxStatus::Running));
    VxStatusTally tally;
    tally.add(VxStatus::Running, 2);
    source.tally(tally);

    VxWorkList target;
    // An item already in the target has to go: assignment must leave two items, not three.
    target.push(new VxWork());
    target = source;
    ASSERT_EQ(target.length(), 2);
    // Different pointers mean the items were copied, which the later rename in the source
    // confirms.
    EXPECT_NE(target.get(0), source.get(0));
    EXPECT_TRUE(target.status().running());
    EXPECT_EQ(target.tally().running(), 2);
    source.get(1)->name(VxString("changed"));
    EXPECT_EQ(str(target.get(1)->name()), "0016");
    // Self-assignment through a reference: clearing the target before copying from it would leave
    // an empty list.
    VxWorkList& alias = target;
    target = alias;
    EXPECT_EQ(target.length(), 2);

    // Decoding leaves the aggregate as it was.
    const std::string bytes = packedBytes(source);
    VxWorkList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    EXPECT_EQ(back.length(), 2);
    EXPECT_TRUE(back.status().none());
    EXPECT_EQ(back.tally().total(), 0);
    EXPECT_EQ(back.type(), 15);
    EXPECT_EQ(str(back.typeXML()), "work_list");
}

}  // namespace
