/*
 * Checks the record that brings together a job, one of its subjobs and a host. The subjob is
 * written ahead of the job although its field id is higher, and the tests hold that order in the
 * field table, the bytes and the XML. Two further values live in memory only, and they differ in
 * what a copy does with them: preempt is taken over and the instance type is not.
 */
#include "farm/VxDuty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

// The number n shows up in the job name, the subjob id and the host name, so a test can tell which
// duty it got back. The version property is there to check that the host's version is derived
// again after a copy or a read.
VxDuty filled(int n) {
    VxDuty d;
    d.job().name(VxString("render ") + VxString(n));
    d.job().reservations(VxString("host.processors=2"));
    d.subjob().id(n);
    d.subjob().allocations(VxString("host.processors=2"));
    VxHost h;
    h.name(VxString("node") + VxString(n));
    h.properties(VxString("host.vexo_version=6.10-1"));
    d.host(h);
    return d;
}

TEST(VxDutyTest, SubjobTravelsFirst) {
    VxDuty d = filled(3);
    EXPECT_EQ(fieldRows(d), (std::vector<FieldRow>{{2, "subjob", VxPack::FieldPack, 4},
                                                   {1, "job", VxPack::FieldPack, 1},
                                                   {3, "host", VxPack::FieldPack, 9}}));
    // Each tag reads as field id, field type and class code, so "2:4:4" is field 2, a packed
    // record, of class 4.
    EXPECT_EQ(fieldTags(d), (std::vector<std::string>{"2:4:4", "1:4:1", "3:4:9"}));
    EXPECT_EQ(xmlElementNames(d), (std::vector<std::string>{"subjob", "job", "host"}));
    EXPECT_EQ(d.type(), 44);
    EXPECT_EQ(str(d.typeXML()), "duty");
    EXPECT_EQ(d.preempt(), 0);
    EXPECT_EQ(static_cast<int>(d.instance_type()), 0);
}

TEST(VxDutyTest, CopyCarriesPreemptNotTheInstanceType) {
    VxDuty source = filled(3);
    source.preempt(1);
    source.instance_type(static_cast<VxInstanceType>(5));
    VxDuty target;
    // The target gets an instance type of its own, different from the source's 5, so the test can
    // tell a value that was kept (2) from one copied (5) or reset (0).
    target.instance_type(static_cast<VxInstanceType>(2));
    target = source;
    EXPECT_EQ(target.preempt(), 1);
    EXPECT_EQ(static_cast<int>(target.instance_type()), 2);
    EXPECT_EQ(packedBytes(target).size(), packedBytes(source).size());
    EXPECT_EQ(str(target.host().name()), "node3");
    // The major number is not among the duty's fields. It is right only if the host derives it
    // from the copied property text.
    EXPECT_EQ(target.host().majorver(), 6);
    EXPECT_EQ(target.subjob().id(), 3);
    EXPECT_EQ(str(target.job().name()), "render 3");

    VxDuty constructed(source);
    EXPECT_EQ(constructed.preempt(), 1);
    // A new object has no earlier instance type to keep, so it shows the default 0 and not the
    // source's 5.
    EXPECT_EQ(static_cast<int>(constructed.instance_type()), 0);
    const VxDuty& same = target;
    target = same;
    EXPECT_EQ(target.subjob().id(), 3);

    // Neither flag travels.
    VxDuty back;
    // The source has both values set, so the zeros below come from the defaults of the new duty
    // and not from the record.
    ASSERT_EQ(readPacked(back, packedBytes(source)), 0);
    EXPECT_EQ(back.preempt(), 0);
    EXPECT_EQ(static_cast<int>(back.instance_type()), 0);
}

TEST(VxDutyTest, ListOfTwoThroughBothForms) {
    VxDutyList list;
    for (int i = 1; i <= 2; ++i)
        list.pushOwned(new VxDuty(filled(i)));
    EXPECT_EQ(list.type(), 45);
    EXPECT_EQ(str(list.typeXML()), "duty_list");
    const std::string bytes = packedBytes(list);
    VxDutyList back;
    ASSERT_EQ(readPacked(back, bytes), 0);
    VxDutyList fromXml;
    ASSERT_EQ(readXML(fromXml, xmlText(list)), 0);
    for (VxDutyList* got : {&back, &fromXml}) {
        ASSERT_EQ(got->length(), 2);
        for (int i = 0; i < 2; ++i) {
            const VxDuty& d = *got->get(i);
            EXPECT_EQ(d.subjob().id(), i + 1);
            EXPECT_EQ(str(d.job().name()), "render " + std::to_string(i + 1));
            EXPECT_EQ(str(d.job().reservations()), "host.processors=2");
            EXPECT_EQ(str(d.host().name()), "node" + std::to_string(i + 1));
            // The version is worked out from the property text on each way in, so this checks both
            // readers, inside a list.
            EXPECT_EQ(str(d.host().version()), "6.10-1");
        }
        EXPECT_EQ(packedBytes(*got).size(), bytes.size());
    }
}

}  // namespace
