/*
 * Checks that the host's load, memory and swap figures and its MAC address survive packing, XML,
 * copying and assignment. One test fixes the bytes of an untouched record, the other sends a
 * filled one along these routes and compares the results in a single loop.
 */
#include "core/VxHostStats.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"

namespace {

TEST(VxHostStatsTest, DefaultRecordBytes) {
    VxHostStats s;
    s.pack();
    RecordBytes expected;
    // The address is a record of its own inside field 1, of type 155 with an empty text; fields 2
    // to 7 are plain integers.
    expected.nested(1, 155, RecordBytes().text(1, ""));
    for (int id = 2; id <= 7; ++id)
        expected.integer(id, 0);
    const std::string packed = expected.packed();
    EXPECT_EQ(hexBytes(s.packContents(), s.packSize()),
              hexBytes(packed.data(), static_cast<int>(packed.size())));
    EXPECT_EQ(s.type(), 181);
    EXPECT_EQ(str(s.typeXML()), "host_stats");
}

TEST(VxHostStatsTest, EveryFieldTravelsAndCopies) {
    VxHostStats s;
    // Single digits are accepted and come back padded and in capitals: a becomes 0A.
    s.macaddress(VxMacAddress("a:b:c:d:e:f"));
    // The setter returns the value now stored. The six figures all differ, so two swapped fields
    // would show, and -6 checks the sign.
    EXPECT_EQ(s.user_load(1), 1);
    s.system_load(2);
    s.user_memory(3);
    s.system_memory(4);
    s.user_swap(5);
    s.system_swap(-6);

    s.pack();
    std::string bytes(s.packContents(), static_cast<size_t>(s.packSize()));
    VxHostStats back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    const std::string xml = xmlText(s);
    EXPECT_EQ(
        xml,
        "<version>1</version>\n<object type = 'host_stats'>\n\t<mac_address>\n\t\t<object type = "
        "'macaddress'>\n\t\t\t<value>0A:0B:0C:0D:0E:0F</value>\n\t\t</object>\n\t</mac_address>\n"
        "\t<user_load>1</user_load>\n\t<system_load>2</system_load>\n\t<user_memory>3</user_memory>\n"
        "\t<system_memory>4</system_memory>\n\t<user_swap>5</user_swap>\n\t<system_swap>-6</system_swap>\n"
        "</object>");
    std::string doc = "<p>" + xml + "</p>";
    VxHostStats fromXml;
    ASSERT_EQ(fromXml.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);

    // The copy is made from the packed route and the assignment from the XML route, so the loop
    // covers both sources.
    VxHostStats copied(back);
    VxHostStats assigned;
    assigned = fromXml;
    for (const VxHostStats* r : {&back, &fromXml, &copied, &assigned}) {
        EXPECT_EQ(str(r->macaddress().value()), "0A:0B:0C:0D:0E:0F");
        EXPECT_EQ(r->user_load(), 1);
        EXPECT_EQ(r->system_load(), 2);
        EXPECT_EQ(r->user_memory(), 3);
        EXPECT_EQ(r->system_memory(), 4);
        EXPECT_EQ(r->user_swap(), 5);
        EXPECT_EQ(r->system_swap(), -6);
    }
}

}  // namespace
