#include "farm/VxAccess.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "farm/VxGroupAccess.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/SecretWatch.h"

namespace {

void addGroup(VxAccess& a, const char* user, const char* group, int access, int valid) {
    VxGroupAccess* g = new VxGroupAccess();
    g->user(VxString(user));
    g->name(VxString(group));
    g->access(access);
    g->valid(valid);
    g->lastupdate(VxTime(50));
    a.groupaccess().pushOwned(g);
}

void fill(VxAccess& a) {
    a.name(VxString("ana"));
    a.groups(VxString("comp,lighting"));
    a.sudojobfilter(VxString("user=ana"));
    a.sudouserfilter(VxString("group=comp"));
    a.access(0x30);
    a.valid(0);
    a.lastupdate(VxTime(4242));
    addGroup(a, "ana", "comp", 12, 1);
    addGroup(a, "ana", "lighting", 3, 0);
}

// The group rights' texts, "user/mask:group/valid" each.
std::string groupsOf(const VxAccess& a) {
    std::string out;
    for (int i = 0; i < a.groupaccess().length(); ++i) {
        const VxGroupAccess& g = *a.groupaccess().get(i);
        out += (i ? " " : "") + str(g.user()) + "/" + str(g.fullname()) + "/" + std::to_string(g.valid());
    }
    return out;
}

TEST(VxAccessTest, FieldTables) {
    VxAccess a;
    EXPECT_EQ(fieldRows(a), (std::vector<FieldRow>{{5, "groups", VxPack::FieldString, 0},
                                                   {8, "sudo_job_filter", VxPack::FieldString, 0},
                                                   {6, "sudo_user_filter", VxPack::FieldString, 0},
                                                   {1, "name", VxPack::FieldString, 0},
                                                   {2, "access", VxPack::FieldInt, 0},
                                                   {7, "group_access", VxPack::FieldPack, 102},
                                                   {9, "lastupdate", VxPack::FieldPack, 33},
                                                   {8, "valid", VxPack::FieldInt, 0}}));
    EXPECT_EQ(fieldTableFaults(a, {8}), "");
    VxGroupAccess g;
    EXPECT_EQ(fieldRows(g), (std::vector<FieldRow>{{5, "user", VxPack::FieldString, 0},
                                                   {1, "name", VxPack::FieldString, 0},
                                                   {2, "access", VxPack::FieldInt, 0},
                                                   {3, "valid", VxPack::FieldInt, 0},
                                                   {4, "lastupdate", VxPack::FieldPack, 33}}));
    EXPECT_EQ(g.valid(), 1);
    EXPECT_EQ(g.access(), 0);
    EXPECT_EQ(a.valid(), 1);
    EXPECT_EQ(a.access(), 0);
    EXPECT_EQ(a.type(), 95);
    EXPECT_EQ(g.type(), 101);
    EXPECT_EQ(a.groupaccess().type(), 102);
    EXPECT_EQ(VxAccessList().type(), 96);
    EXPECT_EQ(str(VxAccessList().typeXML()), "access_list");
    EXPECT_EQ(str(a.groupaccess().typeXML()), "group_access_list");
}

TEST(VxAccessTest, TwoFiltersKeepTheirMembersThroughBothForms) {
    VxAccess a;
    fill(a);
    a.password(VxString("never sent"));
    EXPECT_EQ(fieldIds(a), (std::vector<int>{5, 8, 6, 1, 2, 7, 9, 8}));
    EXPECT_EQ(xmlElementNames(a),
              (std::vector<std::string>{"groups", "sudo_job_filter", "sudo_user_filter", "name", "access",
                                        "group_access", "lastupdate", "valid"}));
    const std::string bytes = packedBytes(a);
    EXPECT_EQ(bytes.find("never sent"), std::string::npos);
    EXPECT_EQ(xmlText(a).find("never sent"), std::string::npos);

    VxAccess fromBytes, fromXml;
    ASSERT_EQ(readPacked(fromBytes, bytes), 0);
    ASSERT_EQ(readXML(fromXml, xmlText(a)), 0);
    for (VxAccess* got : {&fromBytes, &fromXml}) {
        EXPECT_EQ(str(got->sudojobfilter()), "user=ana");
        EXPECT_EQ(str(got->sudouserfilter()), "group=comp");
        EXPECT_EQ(got->valid(), 0);
        EXPECT_EQ(got->access(), 0x30);
        EXPECT_EQ(got->lastupdate().value(), 4242);
        EXPECT_EQ(groupsOf(*got), "ana/12:comp/1 ana/3:lighting/0");
        EXPECT_EQ(str(got->password()), "");
        EXPECT_EQ(packedBytes(*got), bytes);
    }
}

// Other writers may put the valid flag before the job filter: the value type, not the
// position, decides which member a field 8 fills.
TEST(VxAccessTest, FieldEightIsToldApartByValueType) {
    const RecordBytes groups = RecordBytes().integer(1, 1).nested(
        10, 101,
        RecordBytes().text(5, "ben").text(1, "fx").integer(2, 7).integer(3, 0).nested(
            4, 33, RecordBytes().integer(1, 9)));
    const struct {
        const char* order;
        RecordBytes body;
    } rows[] = {
        {"string first", RecordBytes()
                             .text(5, "fx")
                             .text(8, "prio>10")
                             .text(6, "user=ben")
                             .text(1, "ben")
                             .integer(2, 5)
                             .nested(7, 102, groups)
                             .nested(9, 33, RecordBytes().integer(1, 77))
                             .integer(8, 0)},
        {"int first", RecordBytes()
                          .integer(8, 0)
                          .text(1, "ben")
                          .nested(7, 102, groups)
                          .text(6, "user=ben")
                          .integer(2, 5)
                          .text(8, "prio>10")
                          .nested(9, 33, RecordBytes().integer(1, 77))
                          .text(5, "fx")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.order);
        VxAccess a;
        ASSERT_EQ(readPacked(a, row.body.packed()), 0);
        EXPECT_EQ(str(a.sudojobfilter()), "prio>10");
        EXPECT_EQ(a.valid(), 0);
        EXPECT_EQ(str(a.name()), "ben");
        EXPECT_EQ(str(a.groups()), "fx");
        EXPECT_EQ(str(a.sudouserfilter()), "user=ben");
        EXPECT_EQ(a.access(), 5);
        EXPECT_EQ(a.lastupdate().value(), 77);
        EXPECT_EQ(groupsOf(a), "ben/7:fx/0");
    }
}

TEST(VxAccessTest, CopyIsDeepAndLeavesThePassword) {
    VxAccess a;
    fill(a);
    a.password(VxString("source's"));
    VxAccess b;
    b.password(VxString("target's"));
    addGroup(b, "old", "gone", 1, 1);
    b = a;
    EXPECT_EQ(str(b.password()), "target's");
    EXPECT_EQ(packedBytes(b), packedBytes(a));
    EXPECT_NE(b.groupaccess().get(0), a.groupaccess().get(0));
    a.groupaccess().get(0)->name(VxString("changed"));
    EXPECT_EQ(groupsOf(b), "ana/12:comp/1 ana/3:lighting/0");
    const VxAccess& same = b;
    b = same;
    EXPECT_EQ(groupsOf(b), "ana/12:comp/1 ana/3:lighting/0");

    VxGroupAccess g;
    g.copy(*b.groupaccess().get(1));
    EXPECT_EQ(packedBytes(g), packedBytes(*b.groupaccess().get(1)));
}

// The password is wiped from every buffer that held it, whatever the text it came from:
// when it is replaced by a longer one, and when the record goes. The caller's own plain
// texts outlive the watch, so any buffer caught holding the secret is the record's.
TEST(VxAccessTest, ThePasswordLeavesNoFreedBufferHoldingIt) {
    const std::string secret = "s3cret-of-the-user";
    const VxString shorter(secret.c_str()),
        longer((secret + " and a longer tail that needs a new buffer").c_str());
    SecretWatch watch(secret);
    {
        VxAccess a;
        a.password(shorter);
        EXPECT_EQ(a.password().secure(), 1);
        a.password(longer);
        EXPECT_EQ(str(a.password()), str(longer));
    }
    EXPECT_GT(watch.released(), 0);
    EXPECT_EQ(watch.holding(), 0);
}

TEST(VxAccessTest, GroupFullnameReadsMaskAndName) {
    const struct {
        const char* text;
        int access;
        const char* name;
    } rows[] = {
        {"12:grp", 12, "grp"},
        {"7:a:b", 7, "a:b"},
        {"7", 7, ""},
        {":x", 0, "x"},
        {" -3:g", -3, "g"},
        {"123456789012:big", INT_MAX, "big"},
        {"-123456789012:small", INT_MIN, "small"},
        {"x5:g", 0, "g"},
        {"9:", 9, ""},
        {"", 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        VxGroupAccess g;
        g.name(VxString("old"));
        g.user(VxString("ana"));
        g.valid(0);
        g.lastupdate(VxTime(3));
        g.access(99);
        g.fullname(VxString(row.text));
        EXPECT_EQ(g.access(), row.access);
        EXPECT_EQ(str(g.name()), row.name);
        EXPECT_EQ(str(g.user()), "ana");
        EXPECT_EQ(g.valid(), 0);
        EXPECT_EQ(g.lastupdate().value(), 3);
        VxGroupAccess back;
        back.fullname(g.fullname());
        EXPECT_EQ(back.access(), g.access());
        EXPECT_EQ(str(back.name()), row.name);
    }
    VxGroupAccess g;
    g.access(12);
    g.name(VxString("grp"));
    EXPECT_EQ(str(g.fullname()), "12:grp");
}

}  // namespace
