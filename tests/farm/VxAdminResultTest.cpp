#include "farm/VxAdminResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/farm/BothForms.h"
#include "tests/farm/ResultLists.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

// "host names / callback ids / users"
std::string adminText(const VxAdminResult& r) {
    return listText(r.hostnames()) + " / " + listText(r.callbackids()) + " / " + listText(r.userlist());
}

void fillAdmin(VxAdminResult& r) {
    r.hostnames().push(new VxHostname("node01"));
    r.hostnames().push(new VxHostname("node02", 7));
    r.callbackids().push(new VxCallbackId(4, 2));
    for (const char* user : {"ann", "bob", "cy"})
        r.userlist().push(new VxString(user));
}

RecordBytes users(std::vector<std::string> names) {
    RecordBytes b;
    b.integer(1, static_cast<int>(names.size()));
    for (const std::string& n : names)
        b.text(10, n);
    return b;
}

TEST(VxAdminResultTest, FieldTable) {
    VxAdminResult r;
    EXPECT_EQ(fieldRows(r), (std::vector<FieldRow>{{3, "fault_list", VxPack::FieldPack, 186},
                                                   {1, "job_id_list", VxPack::FieldPack, 18},
                                                   {2, "work_id_list", VxPack::FieldPack, 60},
                                                   {4, "error", VxPack::FieldPack, 175},
                                                   {5, "hostname_list", VxPack::FieldPack, 64},
                                                   {6, "callback_id_list", VxPack::FieldPack, 198},
                                                   {5, "user_list", VxPack::FieldPack, 55}}));
    EXPECT_EQ(fieldTableFaults(r, {5}), "");
    EXPECT_EQ(r.type(), 190);
    EXPECT_EQ(str(r.typeXML()), "admin_result");
}

TEST(VxAdminResultTest, RoundTripsInBothForms) {
    VxAdminResult r;
    fillAdmin(r);
    const std::string want = "node01,node02:7 / 4^2 / ann,bob,cy";
    ASSERT_EQ(adminText(r), want);
    EXPECT_EQ(fieldTags(r), (std::vector<std::string>{"3:4:186", "1:4:18", "2:4:60", "4:4:175", "5:4:64",
                                                      "6:4:198", "5:4:55"}));
    expectBothForms(r, want, adminText);
}

TEST(VxAdminResultTest, UserListFirstReads) {
    const RecordBytes body =
        RecordBytes()
            .nested(5, 55, users({"ann", "bob"}))
            .nested(5, 64,
                    RecordBytes().integer(1, 1).nested(10, 63, RecordBytes().text(1, "h").integer(2, 0)))
            .nested(6, 198,
                    RecordBytes().integer(1, 1).nested(10, 197, RecordBytes().integer(1, 9).integer(2, -1)));
    VxAdminResult r;
    ASSERT_EQ(readPacked(r, body.packed()), 0);
    EXPECT_EQ(adminText(r), "h / 9 / ann,bob");
}

// steal moves the result part only; the users stay where they are.
TEST(VxAdminResultTest, StealLeavesUsers) {
    VxAdminResult source;
    fillAdmin(source);
    VxAdminResult target;
    target.userlist().push(new VxString("mine"));
    target.steal(source);
    EXPECT_EQ(adminText(target), "node01,node02:7 / 4^2 / mine");
    EXPECT_EQ(adminText(source), " /  / ann,bob,cy");
}

}  // namespace
