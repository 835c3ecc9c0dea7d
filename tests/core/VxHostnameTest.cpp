/*
 * Checks how a host name, port and id are read from text, shown as text, packed and listed. The
 * main thing to know is that building from text and assigning text differ: the first stores it
 * unparsed as the host, the second splits it.
 */
#include "core/VxHostname.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"

namespace {

// The text constructor keeps the text whole; value(text) reads "host:port" and leaves
// the id alone.
TEST(VxHostnameTest, TextConstructorKeepsTextValueSplitsIt) {
    // The split is at the first colon, and the port is the number at the start of the rest: 12ab
    // gives 12, abc gives 0, and 99999999999 is held at 2147483647. A port of 0 is not shown, so
    // "sup1:" comes back as "sup1".
    struct Case {
        const char* text;
        const char* host;  // after value(text)
        int port;
        const char* shown;  // value() afterwards
    } cases[] = {
        {"sup1:50002", "sup1", 50002, "sup1:50002"},
        {"sup1", "sup1", 0, "sup1"},
        {":50002", "", 50002, ":50002"},
        {"sup1:", "sup1", 0, "sup1"},
        {"sup1:abc", "sup1", 0, "sup1"},
        {"sup1:12ab", "sup1", 12, "sup1:12"},
        {"sup1:2:3", "sup1", 2, "sup1:2"},
        {"sup1:99999999999", "sup1", 2147483647, "sup1:2147483647"},
        {"sup1:-5", "sup1", -5, "sup1:-5"},
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VxHostname whole{VxString(c.text)};
        EXPECT_EQ(str(whole.host()), c.text);
        EXPECT_EQ(whole.port(), 0);
        EXPECT_EQ(whole.id(), -1);
        EXPECT_EQ(str(whole.value()), c.text);

        // Starts with port 7 so that a text without a port is seen to reset it to 0 rather than
        // keep the old one.
        VxHostname h("other", 7, 42);
        h.value(c.text);
        EXPECT_EQ(str(h.host()), c.host);
        EXPECT_EQ(h.port(), c.port);
        EXPECT_EQ(h.id(), 42);
        EXPECT_EQ(str(h.value()), c.shown);

        VxHostname assigned("other", 7, 43);
        // Assigning a text follows value(text), not the constructor.
        assigned = VxString(c.text);
        EXPECT_EQ(str(assigned.value()), c.shown);
        EXPECT_EQ(assigned.id(), 43);
    }
}

TEST(VxHostnameTest, DefaultRecordBytes) {
    VxHostname h;
    h.pack();
    // An id that was never set is -1 and is written out like any other.
    const std::string expected = RecordBytes().text(1, "").integer(2, 0).integer(3, -1).packed();
    EXPECT_EQ(hexBytes(h.packContents(), h.packSize()),
              hexBytes(expected.data(), static_cast<int>(expected.size())));
    EXPECT_EQ(xmlText(h),
              "<version>1</version>\n<object type = "
              "'host_name'>\n\t<host></host>\n\t<port>0</port>\n\t<id>-1</id>\n"
              "</object>");
    EXPECT_EQ(h.type(), 63);
    EXPECT_EQ(str(h.typeXML()), "host_name");

    VxHostname full("render01", 50011, 3);
    EXPECT_EQ(str(full.value()), "render01:50011");
    full.pack();
    std::string bytes(full.packContents(), static_cast<size_t>(full.packSize()));
    VxHostname back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(str(back.host()), "render01");
    EXPECT_EQ(back.port(), 50011);
    EXPECT_EQ(back.id(), 3);
}

TEST(VxHostnameTest, ListAssignmentIsDeep) {
    VxHostnameList a;
    a.push(new VxHostname("sup1", 1, 1));
    a.push(new VxHostname("sup2", 2, 2));
    VxHostnameList b;
    b.push(new VxHostname("old", 9, 9));
    b = a;
    ASSERT_EQ(b.length(), 2);
    // The list owns separate objects after assignment, so the later change to a's first host must
    // not reach b.
    EXPECT_NE(b.get(0), a.get(0));
    a.get(0)->host("changed");
    EXPECT_EQ(str(b.get(0)->value()), "sup1:1");
    EXPECT_EQ(b.get(1)->id(), 2);
    // Self-assignment must not empty the list before copying from it.
    VxHostnameList& same = b;
    b = same;
    EXPECT_EQ(b.length(), 2);
    EXPECT_EQ(b.type(), 64);
    EXPECT_EQ(str(b.typeXML()), "host_name_list");
}

}  // namespace
