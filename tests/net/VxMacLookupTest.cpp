#include "net/VxMacLookup.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/VxMacLookupTesting.h"
#include "tests/support/RecordBytes.h"

namespace {

VxMacInterface entry(int index, const char* name, std::vector<unsigned char> bytes, int hatype = 1,
                     int halen = 6, bool loopback = false, bool link = true) {
    VxMacInterface e;
    e.index = index;
    e.name = name;
    e.link = link;
    e.hatype = hatype;
    e.halen = halen;
    e.loopback = loopback;
    for (size_t i = 0; i < bytes.size() && i < sizeof e.bytes; ++i)
        e.bytes[i] = bytes[i];
    return e;
}

std::vector<std::string> texts(const VxMacAddressList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(list.get(i)->value()));
    return out;
}

const std::vector<unsigned char> kA = {0x00, 0x1b, 0x63, 0x84, 0x45, 0xe6};
const std::vector<unsigned char> kB = {0x02, 0x42, 0xac, 0x11, 0x00, 0x02};
const std::vector<unsigned char> kZero = {0, 0, 0, 0, 0, 0};
const char* const kTextA = "00:1B:63:84:45:E6";
const char* const kTextB = "02:42:AC:11:00:02";
const char* const kBlank = "00:00:00:00:00:00";

TEST(VxMacLookupTest, ChooserTable) {
    struct Case {
        const char* name;
        std::vector<VxMacInterface> interfaces;
        const char* route;
        int ethernet;
        std::string primary;
        std::vector<std::string> all;
    } cases[] = {
        {"nothing", {}, "", 0, kBlank, {}},
        {"loopback only",
         {entry(1, "lo", kZero, 772, 6, true), entry(1, "lo", kA, 1, 6, true)},
         "lo",
         0,
         kBlank,
         {}},
        {"all zero", {entry(2, "eth0", kZero)}, "eth0", 1, kBlank, {}},
        {"route on a non-Ethernet interface",
         {entry(3, "tun0", kB, 65534), entry(2, "eth0", kA)},
         "tun0",
         1,
         kTextA,
         {kTextA}},
        {"two in index order, route on the second",
         {entry(5, "eth1", kB), entry(2, "eth0", kA)},
         "eth1",
         2,
         kTextB,
         {kTextA, kTextB}},
        {"no default route", {entry(5, "eth1", kB), entry(2, "eth0", kA)}, "", 2, kTextA, {kTextA, kTextB}},
        {"route on a zero address",
         {entry(5, "eth1", kZero), entry(7, "eth2", kB)},
         "eth1",
         2,
         kTextB,
         {kTextB}},
        {"other entries left out",
         {entry(2, "eth0", kA, 1, 6, false, false), entry(3, "ib0", kB, 32, 20), entry(4, "eth2", kB, 1, 8)},
         "eth0",
         0,
         kBlank,
         {}},
        {"route names compare exactly",
         {entry(2, "eth0", kA), entry(3, "eth", kB)},
         "eth",
         2,
         kTextB,
         {kTextA, kTextB}},
    };
    for (const Case& c : cases) {
        VxMacAddress primary(VxString("11:22:33:44:55:66"));
        VxMacAddressList all;
        EXPECT_EQ(_vx_mac_choose(c.interfaces, VxString(c.route), primary, all), c.ethernet) << c.name;
        EXPECT_EQ(str(primary.value()), c.primary) << c.name;
        EXPECT_EQ(texts(all), c.all) << c.name;
    }
}

TEST(VxMacLookupTest, DefaultRouteOfTheRouteTable) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"one default route",
         header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         "eth0"},
        {"lowest metric wins, then the first",
         header + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "eth1\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                  "eth2\t00000000\t0103A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "eth1"},
        {"no default route", header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", ""},
        {"a zero destination with a mask is no default route",
         header + "eth0\t00000000\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n", ""},
        {"header only", header, ""},
        {"empty", "", ""},
        {"the header line is never a route", "eth0\t00000000\t0\t0003\t0\t0\t0\t00000000\n", ""},
        {"short, unreadable and huge lines passed over",
         header + "eth0\t00000000\n"
                  "eth1\t0000000G\t0\t3\t0\t0\t0\t00000000\n"
                  "eth2\t00000000\t0\t3\t0\t0\t-5\t00000000\n"
                  "eth3\t00000000\t0\t3\t0\t0\t99999999999999999999\t00000000\n"
                  "eth4\t00000000\t0\t3\t0\t0\t7\t00000000",
         "eth4"},
        {"blanks as separators, CRLF", "h\r\n  eth5   0   0   3 0 0  1   0  \r\n", "eth5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(_vx_mac_default_route(c.text.data(), c.text.size())), c.expected) << c.name;
}

// The non-zero addresses of Ethernet interfaces other than loopback, as the kernel's
// device directory shows them.
std::vector<std::string> sysAddresses() {
    std::vector<std::string> out;
    DIR* dir = opendir("/sys/class/net");
    if (dir == nullptr) return out;
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        std::ifstream type("/sys/class/net/" + name + "/type");
        std::ifstream address("/sys/class/net/" + name + "/address");
        std::ifstream flags("/sys/class/net/" + name + "/flags");
        int kind = 0;
        std::string text;
        std::string flagText;
        if (!(type >> kind) || !(address >> text) || kind != 1 || text.size() != 17) continue;
        if (flags >> flagText && (std::stoul(flagText, nullptr, 16) & 0x8) != 0) continue;  // IFF_LOOPBACK
        if (text == "00:00:00:00:00:00") continue;
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        out.push_back(text);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(VxMacLookupTest, LiveAddressesMatchTheSystem) {
    // Holds on machines without any Ethernet interface as well.
    VxMacAddressList list;
    list.pushOwned(new VxMacAddress(VxString("11:22:33:44:55:66")));
    const int result = VxMacLookup::getAllMacAddresses(list);
    std::vector<std::string> found = texts(list);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = sysAddresses();
    EXPECT_EQ(found, expected);
    if (!expected.empty()) {
        EXPECT_EQ(result, 1);
    }
    const VxMacAddress primary = VxMacLookup::primarymacaddress();
    if (expected.empty()) {
        EXPECT_TRUE(primary.blank());
        return;
    }
    EXPECT_TRUE(std::find(expected.begin(), expected.end(), str(primary.value())) != expected.end());
    // The default route's interface, when it is one of them, is the primary one.
    std::ifstream routes("/proc/net/route");
    const std::string table((std::istreambuf_iterator<char>(routes)), std::istreambuf_iterator<char>());
    const std::string route = str(_vx_mac_default_route(table.data(), table.size()));
    std::ifstream address("/sys/class/net/" + route + "/address");
    std::string text;
    if (!route.empty() && address >> text) {
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        if (std::find(expected.begin(), expected.end(), text) != expected.end()) {
            EXPECT_EQ(str(primary.value()), text);
        }
    }
}

}  // namespace
