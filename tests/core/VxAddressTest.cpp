#include "core/VxAddress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"

namespace {

const int kStart = 0x01020304;  // what a parse that gives up must leave behind

TEST(VxAddressTest, DottedTextParse) {
    struct Case {
        const char* text;
        unsigned value;
    } cases[] = {
        {"192.168.1.20", 0xC0A80114u},
        {"10.1.2.200", 0x0A0102C8u},
        {"010.000.000.001", 0x0A000001u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0},
        // Text isaddress() rejects: octets modulo 256, octets not reached count 0.
        {"10.0.0", 0x0A000000u},
        {"10", 0x0A000000u},
        {"", 0},
        {"256.1.2.300", 0x0001022Cu},
        {"10..0.1", 0x0A000001u},
        {"10,1;2 3", 0x0A010203u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from a nonzero value proves that octets not reached are cleared: "10" must give
        // 0x0A000000, not 0x0A020304.
        VxAddress a(kStart);
        a.copy(c.text);
        EXPECT_EQ(static_cast<unsigned>(a.value()), c.value);
        EXPECT_FALSE(a.blank());
        VxAddress built{VxString(c.text)};
        EXPECT_EQ(static_cast<unsigned>(built.value()), c.value);
        EXPECT_FALSE(built.blank());
    }
}

TEST(VxAddressTest, MoreThanFourGroupsLeaveTheAddressAsItWas) {
    // A trailing dot or a leading blank opens a fifth, empty group, which is enough to give up.
    for (const char* text : {"10.0.0.1.", " 10.0.0.1", "1.2.3.4.5", "1.2.3.4.5.6.7", "....."}) {
        SCOPED_TRACE(text);
        VxAddress set(kStart);
        set.copy(text);
        EXPECT_EQ(set.value(), kStart);
        EXPECT_FALSE(set.blank());
        // Braces are needed here: with parentheses this would declare a function taking a VxString
        // named text.
        VxAddress fresh{VxString(text)};
        EXPECT_EQ(fresh.value(), 0);
        EXPECT_TRUE(fresh.blank());
    }
}

TEST(VxAddressTest, TextFormsRoundTrip) {
    struct Case {
        unsigned value;
        const char* dotted;
        const char* hex;
    } cases[] = {
        {0x0A0102C8u, "10.1.2.200", "0A.01.02.C8"},      {0xC0A80114u, "192.168.1.20", "C0.A8.01.14"},
        {0xFFFFFFFFu, "255.255.255.255", "FF.FF.FF.FF"}, {0x80000000u, "128.0.0.0", "80.00.00.00"},
        {0x7F000001u, "127.0.0.1", "7F.00.00.01"},       {0, "0.0.0.0", "00.00.00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotted);
        // Values from 0x80000000 up become negative ints, so these rows also check that the sign
        // does not leak into the octets.
        const VxAddress a(static_cast<int>(c.value));
        EXPECT_EQ(str(a.stringvalue()), c.dotted);
        EXPECT_EQ(str(a.hexvalue()), c.hex);
        EXPECT_TRUE(VxAddress::isaddress(a.stringvalue()));
        EXPECT_EQ(VxAddress(a.stringvalue()).value(), a.value());
        std::ostringstream out;
        out << a;
        EXPECT_EQ(out.str(), c.dotted);
    }
    EXPECT_EQ(str(VxAddress().stringvalue()), "0.0.0.0");
}

// The range check goes by value, not by digit count: long runs of leading zeros pass. The 32 nines
// equal -1 modulo 2^32, so a wrapping sum could slip under 255.
TEST(VxAddressTest, IsAddress) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"10.0.0.1", true},
        {"010.000.000.001", true},
        {"255.255.255.255", true},
        {"00000000000000000000000000000000000000000.0.0.1", true},
        {"", false},
        {"10.0.0", false},
        {"10.0.0.1.", false},
        {".10.0.0.1", false},
        {"10.0.0.256", false},
        {"10..0.1", false},
        {" 10.0.0.1", false},
        {"10.0.0.1 ", false},
        {"10.0.0.1x", false},
        {"10.0.-1.1", false},
        {"1.2.3.4.5", false},
        {"99999999999999999999999999999999.1.1.1", false},
        {"1.2.3.00000000000000000000000000000000000000256", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VxAddress::isaddress(c.text), c.ok);
    }
}

TEST(VxAddressTest, BlankFlagFollowsSettingAndCopying) {
    VxAddress a;
    EXPECT_TRUE(a.blank());
    EXPECT_EQ(a.value(), 0);
    EXPECT_FALSE(VxAddress(0).blank());
    a.copy("1.2.3.4");
    VxAddress b(a);
    EXPECT_FALSE(b.blank());
    b.wipe();
    EXPECT_TRUE(b.blank());
    EXPECT_EQ(b.value(), 0);
    // Assignment carries the blank flag along with the value, so a, set until now, turns blank.
    a = b;
    EXPECT_TRUE(a.blank());
    EXPECT_EQ(a.value(), 0);
}

TEST(VxAddressTest, RecordFormsCarryTheValueOnly) {
    // The top bit is set, so XML shows the signed value: 3232235796 - 4294967296 = -1062731500.
    VxAddress a(static_cast<int>(0xC0A80114u));
    a.pack();
    EXPECT_EQ(hexBytes(a.packContents(), a.packSize()),
              hexBytes(RecordBytes().integer(1, 0xC0A80114u).packed().data(), 12));
    EXPECT_EQ(a.type(), 13);
    EXPECT_EQ(str(a.typeXML()), "address");
    EXPECT_EQ(xmlText(a),
              "<version>1</version>\n<object type = 'address'>\n\t<value>-1062731500</value>\n</object>");

    // Decoding sets the value and keeps the blank flag, in both forms.
    std::string bytes = RecordBytes().integer(1, 0x0A0102C8).packed();
    VxAddress blank;
    EXPECT_EQ(blank.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_TRUE(blank.blank());
    EXPECT_EQ(str(blank.stringvalue()), "10.1.2.200");
    VxAddress fromXml;
    EXPECT_EQ(unpackXML(fromXml, "<value>-1062731500</value>"), 0);
    EXPECT_TRUE(fromXml.blank());
    EXPECT_EQ(str(fromXml.stringvalue()), "192.168.1.20");
}

TEST(VxAddressTest, HostnameResolvesLocallyOrGivesBlank) {
    const VxAddress local = VxAddress::hostname("localhost");
    EXPECT_FALSE(local.blank());
    EXPECT_EQ(str(local.stringvalue()), "127.0.0.1");
    // A label longer than 63 bytes cannot be asked of any name server.
    const std::string unresolvable = std::string(64, 'x') + ".invalid";
    EXPECT_TRUE(VxAddress::hostname(unresolvable.c_str()).blank());
    // An empty name gives a blank address, whereas parsing empty text gives a set 0.0.0.0.
    EXPECT_TRUE(VxAddress::hostname("").blank());
}

}  // namespace
