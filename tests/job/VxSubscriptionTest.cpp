/*
 * Checks a subscription's defaults and type codes, its field order in both record forms, and a
 * list's trip through XML back to port and address.
 */
#include "job/VxSubscription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

TEST(VxSubscriptionTest, PortStartsAtZero) {
    const VxSubscription s;
    EXPECT_EQ(s.port(), 0);
    EXPECT_TRUE(s.address().blank());
}

TEST(VxSubscriptionTest, RecordForms) {
    VxSubscription s;
    s.port(50011);
    s.address(VxAddress(VxString("192.168.1.20")));
    EXPECT_EQ(packedBytes(s),
              RecordBytes().nested(2, 13, RecordBytes().integer(1, 0xC0A80114)).integer(1, 50011).packed());
    EXPECT_EQ(xmlElementNames(s), (std::vector<std::string>{"address", "port"}));

    VxSubscriptionList list;
    list.pushOwned(new VxSubscription(s));
    VxSubscriptionList back;
    // Builds the XML that packContents and packSize then hand out, so it has to run first.
    list.packXML();
    ASSERT_EQ(readXML(back, std::string(list.packContents(), static_cast<size_t>(list.packSize()))), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(back.get(0)->port(), 50011);
    EXPECT_EQ(str(back.get(0)->address().stringvalue()), "192.168.1.20");
    VxSubscription copied;
    copied = *back.get(0);
    EXPECT_EQ(copied.port(), 50011);
    EXPECT_EQ(s.type(), 152);
    EXPECT_EQ(str(s.typeXML()), "subscription");
    EXPECT_EQ(list.type(), 153);
    EXPECT_EQ(str(list.typeXML()), "subscription_list");
}

}  // namespace
