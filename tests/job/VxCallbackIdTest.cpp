/*
 * Checks how a callback id is parsed from text, printed back and written as a record. Parsing
 * splits at the caret into a job-side number and a call id, and printing reverses it only for call
 * ids that can be named.
 */
#include "job/VxCallbackId.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

TEST(VxCallbackIdTest, TextForms) {
    // Without a call part callid is -1, a lone star gives -2, and text that is no number gives 0,
    // so "7^*x" ends as 0. Too large a number stops at INT_MAX.
    const struct {
        const char* text;
        int id, callid;
        const char* printed;
    } rows[] = {
        {"7", 7, -1, "7"},     {"7^", 7, -1, "7"},
        {"7^*", 7, -2, "7^*"}, {"7^4", 7, 4, "7^4"},
        {"^4", 0, 4, "0^4"},   {"7^4^5", 7, 4, "7^4"},
        {"x^y", 0, 0, "0^0"},  {"7^-3", 7, -3, "7"},  // a call id below -2 names no call
        {"", 0, -1, "0"},      {"-1", -1, -1, "-1"},
        {"7^*x", 7, 0, "7^0"}, {"99999999999^1", INT_MAX, 1, "2147483647^1"},
    };
    for (const auto& row : rows) {
        const VxCallbackId id{vx(row.text)};
        EXPECT_EQ(id.id(), row.id) << row.text;
        EXPECT_EQ(id.callid(), row.callid) << row.text;
        EXPECT_EQ(str(id.value()), row.printed) << row.text;
    }
    // A default id is -1, while one parsed from empty text is 0.
    EXPECT_EQ(str(VxCallbackId().value()), "-1");
    EXPECT_EQ(str(VxCallbackId(12).value()), "12");
    EXPECT_EQ(str(VxCallbackId(12, -2).value()), "12^*");
    std::ostringstream out;
    out << VxCallbackId(12, 3);
    EXPECT_EQ(out.str(), "12^3");
}

TEST(VxCallbackIdTest, RecordForms) {
    VxCallbackId id(12, 3);
    EXPECT_EQ(packedBytes(id), RecordBytes().integer(1, 12).integer(2, 3).packed());
    EXPECT_EQ(xmlElementNames(id), (std::vector<std::string>{"id", "callid"}));
    VxCallbackIdList list;
    // The list gets its own copy because it owns its entries, and id is a local variable.
    list.pushOwned(new VxCallbackId(id));
    VxCallbackIdList back;
    ASSERT_EQ(readPacked(back, packedBytes(list)), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(str(back.get(0)->value()), "12^3");
    EXPECT_EQ(list.type(), 198);
    EXPECT_EQ(str(list.typeXML()), "callback_id_list");
    EXPECT_EQ(id.type(), 197);
    EXPECT_EQ(str(id.typeXML()), "callback_id");
}

}  // namespace
