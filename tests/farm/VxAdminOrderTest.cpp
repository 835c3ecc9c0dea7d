#include "farm/VxAdminOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/VxConst.h"
#include "tests/farm/PythonRecordBytes.h"
#include "tests/farm/SelectionText.h"
#include "tests/support/FieldRows.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"

namespace {

std::string joined(const VxStringList& list) { return str(list.join(",")); }

// Every member but the configurations.
std::string adminText(const VxAdminOrder& o) {
    return filtersText(o.filters()) + " | " + str(o.lock()) + " | " + std::to_string(o.action()) + " | " +
           std::to_string(o.value()) + " | " + str(o.username()) + " | " + str(o.userdomain()) + " | " +
           joined(o.userlist()) + " | " + str(o.method()) + " | " + str(o.group()) + " | " +
           str(o.password()) + " | " + joined(o.workers());
}

TEST(VxAdminOrderTest, FieldTable) {
    VxAdminOrder o;
    EXPECT_EQ(fieldRows(o), (std::vector<FieldRow>{{1, "filter_list", VxPack::FieldPack, 21},
                                                   {2, "2", VxPack::FieldString, 0},
                                                   {3, "action", VxPack::FieldInt, 0},
                                                   {2, "value", VxPack::FieldInt, 0},
                                                   {3, "user_name", VxPack::FieldString, 0},
                                                   {4, "user_domain", VxPack::FieldString, 0},
                                                   {5, "user_list", VxPack::FieldPack, 55},
                                                   {6, "method", VxPack::FieldString, 0},
                                                   {7, "group", VxPack::FieldString, 0},
                                                   {8, "config", VxPack::FieldPack, 51},
                                                   {9, "password", VxPack::FieldString, 0},
                                                   {10, "workers", VxPack::FieldPack, 55}}));
    EXPECT_EQ(fieldTableFaults(o, {2, 3}), "");
    EXPECT_EQ(o.type(), 189);
    EXPECT_EQ(str(o.typeXML()), "admin_order");
}

// The value is sent by password updates that never set it: it starts at 0.
TEST(VxAdminOrderTest, DefaultWritesValueZero) {
    VxAdminOrder o;
    EXPECT_EQ(o.value(), 0);
    const std::string bytes = packedBytes(o);
    bool ok = false;
    const std::vector<PackedField> fields = packedFields(bytes.data(), static_cast<int>(bytes.size()), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[3].id, 2);
    EXPECT_EQ(fields[3].type, VxPack::FieldInt);
    EXPECT_EQ(fields[3].value, std::string(4, '\0'));
}

// Two fields carry number 2 and two carry 3; each goes to its own member by value type.
TEST(VxAdminOrderTest, SharedNumbersByValueType) {
    const std::string bytes = pythonRecordBytes(
        "packed(nested(1, 21, items()) + text(2, 'x') + integer(3, 3) + integer(2, 5) + text(3, 'u'))");
    ASSERT_FALSE(bytes.empty());
    VxAdminOrder o;
    ASSERT_EQ(readPacked(o, bytes), 0);
    EXPECT_EQ(adminText(o), " | x | 3 | 5 | u |  |  |  |  |  | ");

    // In the other order they land in the same members.
    const RecordBytes swapped = RecordBytes().text(3, "v").integer(2, 6).integer(3, 4).text(2, "y");
    ASSERT_EQ(readPacked(o, swapped.packed()), 0);
    EXPECT_EQ(adminText(o), " | y | 4 | 6 | v |  |  |  |  |  | ");
}

TEST(VxAdminOrderTest, RoundTripsInBinary) {
    VxAdminOrder o;
    o.filters().push(new VxFilter("name", "node01"));
    o.lock("x");
    o.action(VX_ADMIN_ORDER_ACTION_MANAGE_GROUP);
    o.value(0x40);
    o.username("ann");
    o.userdomain("studio");
    o.userlist().push(new VxString("bob"));
    o.userlist().push(new VxString("cy"));
    o.method("add");
    o.group("render");
    VxConfig* section = new VxConfig();
    section->option("worker_port", "50011");
    o.config().set(section, "node01");
    o.password("c1phered");
    VxStringList workers;
    workers.push(new VxString("node01"));
    o.workers(workers);
    const std::string want = adminText(o);
    EXPECT_EQ(fieldIds(o), (std::vector<int>{1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    VxAdminOrder back;
    ASSERT_EQ(readPacked(back, packedBytes(o)), 0);
    EXPECT_EQ(adminText(back), want);
    ASSERT_NE(back.config().get("node01"), nullptr);
    EXPECT_EQ(str(back.config().get("node01")->option("worker_port")), "50011");

    // Like the order's, the administration order's XML text holds the lock element "2".
    EXPECT_EQ(readXML(back, xmlText(o)), VxPack::UnpackXMLMalformed);
}

TEST(VxAdminOrderTest, WorkersReplacedByCopy) {
    VxAdminOrder o;
    o.workers().push(new VxString("old"));
    VxStringList workers;
    workers.push(new VxString("a"));
    workers.push(new VxString("b"));
    VxStringList& held = o.workers(workers);
    EXPECT_EQ(&held, &o.workers());
    EXPECT_EQ(joined(o.workers()), "a,b");
    EXPECT_NE(o.workers().get(0), workers.get(0));
}

TEST(VxAdminOrderTest, ActionsAreTheConstants) {
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {VX_ADMIN_ORDER_ACTION_SET, "VX_ADMIN_ORDER_ACTION_SET"},
        {VX_ADMIN_ORDER_ACTION_UNSET, "VX_ADMIN_ORDER_ACTION_UNSET"},
        {VX_ADMIN_ORDER_ACTION_MANAGE_USER, "VX_ADMIN_ORDER_ACTION_MANAGE_USER"},
        {VX_ADMIN_ORDER_ACTION_MANAGE_GROUP, "VX_ADMIN_ORDER_ACTION_MANAGE_GROUP"},
        {VX_ADMIN_ORDER_ACTION_RESYNC, "VX_ADMIN_ORDER_ACTION_RESYNC"},
        {VX_ADMIN_ORDER_ACTION_BACKUP, "VX_ADMIN_ORDER_ACTION_BACKUP"},
        {VX_ADMIN_ORDER_ACTION_RESET, "VX_ADMIN_ORDER_ACTION_RESET"},
        {VX_ADMIN_ORDER_ACTION_REFRESH_WORKERS, "VX_ADMIN_ORDER_ACTION_REFRESH_WORKERS"},
        {VX_ADMIN_ORDER_ACTION_UPDATE_WORKERS, "VX_ADMIN_ORDER_ACTION_UPDATE_WORKERS"},
        {VX_ADMIN_ORDER_ACTION_REVERIFY_WORKERS, "VX_ADMIN_ORDER_ACTION_REVERIFY_WORKERS"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.code, vxCONST(row.name)) << row.name;
}

}  // namespace
