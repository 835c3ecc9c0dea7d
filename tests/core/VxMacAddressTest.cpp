/*
 * Checks how hardware addresses are normalised, tested for blankness, validated and stored.
 * Setting an address from text is lenient, turning each group into two upper-case hex digits,
 * while isaddress is strict and takes exactly six groups. Decoding keeps the received text
 * unchanged, so blank() has to cope with text that was never normalised. An all-zero address is
 * kept as empty text but shown as six zero groups.
 */
#include "core/VxMacAddress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/RecordBytes.h"
#include "tests/support/RecordXML.h"

namespace {

// An address holding text exactly as a peer sent it (decoding does not normalise).
VxMacAddress decoded(const std::string& text) {
    std::string bytes = RecordBytes().text(1, text).packed();
    VxMacAddress m;
    m.unpack(&bytes[0], static_cast<int>(bytes.size()));
    return m;
}

// Shows each group reduced to one byte: "a" becomes 0A, "1b2" becomes 1B, and in "g1" the g counts
// 0, giving 01. The number of groups is kept, whether one or eight, unless all are zero, which
// makes the address blank.
TEST(VxMacAddressTest, Normalisation) {
    struct Case {
        const char* in;
        const char* text;  // what is kept; "" is blank
    } cases[] = {
        {"0:1b:63:a:b:c", "00:1B:63:0A:0B:0C"},
        {"ee:ee:0a:01:02:c8", "EE:EE:0A:01:02:C8"},
        {"00:1B:63:84:45:E6", "00:1B:63:84:45:E6"},
        {"1b2:0:0:0:0:1", "1B:00:00:00:00:01"},  // a group counts its first two characters
        {"aa-bb-cc", "AA"},                      // one group
        {"aa:", "AA:00"},                        // a trailing ":" makes an empty last group
        {":aa", "00:AA"},
        {"zz:1", "00:01"},  // other characters count 0
        {"g1", "01"},
        {"1:2:3:4:5:6:7:8", "01:02:03:04:05:06:07:08"},
        {"00:00:00:00:00:00", ""},
        {"0:0", ""},
        {":", ""},
        {"", ""},
        {"xyz", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Starts from a nonblank address, so a blank input must clear the old value and not leave
        // it standing.
        VxMacAddress m(decoded("11:22"));
        m.copy(c.in);
        const bool blank = c.text[0] == 0;
        EXPECT_EQ(str(m.value()), blank ? "00:00:00:00:00:00" : c.text);
        EXPECT_EQ(m.blank(), blank);
        VxMacAddress built{VxString(c.in)};
        EXPECT_EQ(str(built.value()), str(m.value()));
        // Normalised text normalises to itself.
        VxMacAddress again(m.value());
        EXPECT_EQ(str(again.value()), str(m.value()));
    }
}

// One nonzero group anywhere makes the address nonblank, as the last one does in "00:1". "0000001"
// is blank all the same, because its only group counts as its first two characters, 00.
TEST(VxMacAddressTest, BlankReadsEveryGroup) {
    struct Case {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true},
        {"0:0", true},
        {"00:00:00:00:00:00", true},
        {"00:00:00:00:00:01", false},
        {"0000001", true},
        {"x:y:", true},
        {"00:1", false},
        {"01:00", false},
        {"1", false},
        {"::::", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decoded(c.text).blank(), c.blank);
    }
}

// Judges a group by its value and not its length: any run of leading zeros before ff passes, but
// 100 is 256 and does not fit a byte. The long run of f must be refused too, even though its value
// would overflow an integer.
TEST(VxMacAddressTest, IsAddress) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"00:1B:63:84:45:E6", true},
        {"00:1b:63:84:45:e6", true},
        {"0:1:2:3:4:5", true},
        {"000000000000000000000000000000000000000000ff:0:0:0:0:0", true},
        {"", false},
        {"00:1B:63:84:45", false},
        {"001B:63:84:45:E6", false},
        {"00:1B:63:84:45:E6x", false},  // nothing may follow the sixth group
        {"00:1B:63:84:45:E6:", false},
        {"00:1B:63:84:45:E6:00", false},
        {"00::63:84:45:E6", false},
        {"00-1B-63-84-45-E6", false},
        {" 00:1B:63:84:45:E6", false},
        {"100:0:0:0:0:0", false},
        {"fffffffffffffffffffffffffffffffffffffff:0:0:0:0:0", false},
        {"0g:1B:63:84:45:E6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VxMacAddress::isaddress(c.text), c.ok);
    }
}

TEST(VxMacAddressTest, BlankShowsZerosButStoresEmptyText) {
    VxMacAddress m;
    EXPECT_TRUE(m.blank());
    EXPECT_EQ(str(m.value()), "00:00:00:00:00:00");
    EXPECT_EQ(str(vx_mac_address_blank()), "00:00:00:00:00:00");
    std::ostringstream out;
    out << m;
    EXPECT_EQ(out.str(), "00:00:00:00:00:00");

    m.pack();
    // Twelve bytes are the four at the start of a packed record, a four-byte tag and a four-byte
    // length of zero, with no text behind them.
    EXPECT_EQ(hexBytes(m.packContents(), m.packSize()),
              hexBytes(RecordBytes().text(1, "").packed().data(), 12));
    EXPECT_EQ(xmlText(m), "<version>1</version>\n<object type = 'macaddress'>\n\t<value></value>\n</object>");

    // Given in lower case with a short first group; the packed bytes below show that the
    // normalised form is what gets stored.
    VxMacAddress set("0:1b:63:84:45:e6");
    set.pack();
    const std::string expected = RecordBytes().text(1, "00:1B:63:84:45:E6").packed();
    EXPECT_EQ(hexBytes(set.packContents(), set.packSize()),
              hexBytes(expected.data(), static_cast<int>(expected.size())));
    VxMacAddress copied(set);
    EXPECT_EQ(str(copied.value()), "00:1B:63:84:45:E6");
    // Assigning a blank address over a set one must clear it.
    copied = m;
    EXPECT_TRUE(copied.blank());
    EXPECT_EQ(m.type(), 155);
    EXPECT_EQ(str(m.typeXML()), "macaddress");
}

TEST(VxMacAddressTest, ListCarriesItsAddresses) {
    VxMacAddressList list;
    list.push(new VxMacAddress("00:1b:63:84:45:e6"));
    // A blank address is still an element: it is written with empty text and counted, so two come
    // back.
    list.push(new VxMacAddress());
    EXPECT_EQ(list.type(), 177);
    EXPECT_EQ(str(list.typeXML()), "macaddress_list");
    list.pack();
    std::string bytes(list.packContents(), static_cast<size_t>(list.packSize()));
    VxMacAddressList back;
    ASSERT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(str(back.get(0)->value()), "00:1B:63:84:45:E6");
    EXPECT_TRUE(back.get(1)->blank());
}

}  // namespace
