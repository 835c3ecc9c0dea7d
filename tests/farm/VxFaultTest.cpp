/*
 * Checks the record that reports a failure: an error and three lists that name the jobs, work
 * items and hosts concerned. Two of these lists share field id 3, so a reader has to pick the
 * target by the class code inside the field. The byte builders at the top write such lists by
 * hand, which lets the tests send them in other orders or with a wrong class. The copy tests make
 * sure that no copy depends on its source.
 */
#include "farm/VxFault.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/ResultLists.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

// Bodies of the lists a fault holds, written by hand.
RecordBytes jobIds(std::vector<int> ids) {
    // Field 1 carries the number of entries, and each entry follows as a nested record in field
    // 10. With -1 as its second integer an id prints as the bare number, such as 5, and not in a
    // form like 13.2.
    RecordBytes b;
    b.integer(1, static_cast<int>(ids.size()));
    for (int id : ids)
        b.nested(10, 19, RecordBytes().integer(1, id).integer(2, -1));
    return b;
}

RecordBytes hostNames(std::vector<std::string> hosts) {
    // With 0 and -1 in the two integers a host prints as its name alone, so a and b give "a,b".
    RecordBytes b;
    b.integer(1, static_cast<int>(hosts.size()));
    for (const std::string& h : hosts)
        b.nested(10, 63, RecordBytes().text(1, h).integer(2, 0).integer(3, -1));
    return b;
}

RecordBytes workIds(int id, const std::string& name) {
    // The list holds one entry, and an id of 5 with the name w prints as 5:w.
    return RecordBytes().integer(1, 1).nested(10, 59, RecordBytes().integer(1, id).text(2, name));
}

TEST(VxFaultTest, FieldTable) {
    VxFault f;
    EXPECT_EQ(fieldRows(f), (std::vector<FieldRow>{{1, "error", VxPack::FieldPack, 175},
                                                   {2, "job_id_list", VxPack::FieldPack, 18},
                                                   {3, "work_id_list", VxPack::FieldPack, 60},
                                                   {3, "hostname_list", VxPack::FieldPack, 64}}));
    // Id 3 is passed along because two rows of this table share it on purpose.
    EXPECT_EQ(fieldTableFaults(f, {3}), "");
}

TEST(VxFaultTest, RoundTripsInBothForms) {
    VxFault f;
    fillFault(f);
    // The four parts are the error, the job ids, the work ids and the host names. The text is
    // written out and checked first, so that the round trip is not compared with an incomplete
    // fixture.
    const std::string want = "100000 disk full | 12,13.2 | 12:frame7 | node01:50011,node02";
    ASSERT_EQ(faultText(f), want);
    EXPECT_EQ(fieldTags(f), (std::vector<std::string>{"1:4:175", "2:4:18", "3:4:60", "3:4:64"}));
    EXPECT_EQ(xmlElementNames(f),
              (std::vector<std::string>{"error", "job_id_list", "work_id_list", "hostname_list"}));

    expectBothForms(f, want, faultText);
}

// The two field-3 lists are told apart by their class code, so either order reads; a
// field 3 of any other class is a mismatch for the first of them and ends the fault.
TEST(VxFaultTest, SharedFieldThreeByClassCode) {
    const struct {
        const char* what;
        RecordBytes body;
        const char* text;
    } rows[] = {
        {"host names before work ids",
         RecordBytes()
             .nested(1, 175, RecordBytes().integer(1, 2054))
             .nested(3, 64, hostNames({"a", "b"}))
             .nested(3, 60, workIds(5, "w"))
             .nested(2, 18, jobIds({5})),
         "2054 access denied | 5 | 5:w | a,b"},
        {"work ids alone", RecordBytes().nested(3, 60, workIds(5, "w")), "-1 none |  | 5:w | "},
        {"a field 3 of another class, then job ids",
         RecordBytes().nested(3, 18, jobIds({1})).nested(2, 18, jobIds({7})).nested(3, 64, hostNames({"c"})),
         "-1 none |  |  | "},
        {"a short field-3 record, then job ids", RecordBytes().tag(3, 4).i16(0).nested(2, 18, jobIds({7})),
         "-1 none |  |  | "},
    };
    for (const auto& row : rows) {
        VxFault f;
        // The result is 0 even for the records that break off. What was lost shows only in the
        // text: in the third row job id 7 and host c come after the mismatch and are never read.
        EXPECT_EQ(readPacked(f, row.body.packed()), 0) << row.what;
        EXPECT_EQ(faultText(f), row.text) << row.what;
    }
}

TEST(VxFaultTest, CopyReplacesAndSharesNothing) {
    // The source sits behind a pointer so that it can be destroyed while its copies are still in
    // use.
    auto source = std::make_unique<VxFault>();
    fillFault(*source);
    VxFault target;
    // The old entries must be gone after the copy, or 99 and "old" would appear in the text.
    target.jobids().push(new VxJobId(99));
    target.hostnames().push(new VxHostname("old"));
    target.copy(*source);
    const VxFault constructed(*source);
    VxFault assigned;
    assigned = *source;
    const std::string want = faultText(*source);
    EXPECT_NE(target.jobids().get(0), source->jobids().get(0));
    // From here on the copies have to stand on their own. A string or list entry still shared with
    // the source would now be read after it was freed, so the wanted text and the pointer check
    // had to come first.
    source.reset();
    EXPECT_EQ(faultText(target), want);
    EXPECT_EQ(faultText(constructed), want);
    EXPECT_EQ(faultText(assigned), want);

    target.copy(target);
    VxFault& same = target;
    target = same;
    EXPECT_EQ(faultText(target), want);
}

TEST(VxFaultTest, ListCopiesEachFault) {
    VxFaultList faults;
    faults.push(new VxFault());
    fillFault(*faults.get(0));
    faults.push(new VxFault());
    // The second fault has an error value and empty lists, so the list is also tested with an
    // element that is mostly defaults.
    faults.get(1)->error().value(2051);
    VxFaultList copied;
    copied.copy(faults);
    EXPECT_EQ(faultsText(copied), faultsText(faults));
    // The check goes two levels down: a host name inside a copied fault must be a new object too.
    EXPECT_NE(copied.get(0)->hostnames().get(0), faults.get(0)->hostnames().get(0));

    VxFaultList read;
    ASSERT_EQ(readPacked(read, packedBytes(faults)), 0);
    EXPECT_EQ(faultsText(read), faultsText(faults));
    EXPECT_EQ(read.type(), 186);
    EXPECT_EQ(str(read.typeXML()), "fault_list");
}

}  // namespace
