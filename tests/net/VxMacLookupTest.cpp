/*
 * Tests the Ethernet address lookup in layers, from pure functions on made-up data up to the
 * running machine. Hand-built interface entries check the choice of the primary address, literal
 * text checks the route table parser, and the Dump builder assembles netlink datagrams byte by
 * byte for the link reader. One test runs lookups in a forked child while a second process closes
 * their sockets. The last compares the lookup with what the kernel shows under /sys/class/net, and
 * reuses the route parser to tell which address should be primary.
 */
#include "net/VxMacLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/VxMacLookupTesting.h"
#include "tests/support/RecordBytes.h"

namespace {

// The defaults describe an interface the chooser accepts: hardware type 1, six address bytes, not
// loopback, link set. A case therefore names only the property that should rule its entry out.
VxMacInterface entry(int index, const char* name, std::vector<unsigned char> bytes, int hatype = 1,
                     int halen = 6, bool loopback = false, bool link = true) {
    VxMacInterface e;
    e.index = index;
    e.name = name;
    e.link = link;
    e.hatype = hatype;
    e.halen = halen;
    e.loopback = loopback;
    // Both bounds matter: a short address leaves the remaining bytes as the entry was constructed,
    // and a long one is cut at the size of the array.
    for (size_t i = 0; i < bytes.size() && i < sizeof e.bytes; ++i)
        e.bytes[i] = bytes[i];
    return e;
}

// Keeps the order of the list, so comparing the result with a vector also checks the order of the
// addresses.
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
// The text expected of the primary address when no interface qualifies.
const char* const kBlank = "00:00:00:00:00:00";

// The returned count and the list differ on purpose. The count takes in Ethernet interfaces whose
// address is all zero, while the list and the primary address pass over them. With the route on
// eth1 (zero) and eth2 holding kB, the result is 2, the list holds kB alone, and the primary falls
// back to kB. In "other entries left out" each entry fails one test (no link, type 32, length 8),
// so even a matching route name gives 0.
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
        // Starts with an address that no case expects, so a chooser that left the primary
        // untouched would fail the cases expecting a blank one.
        VxMacAddress primary(VxString("11:22:33:44:55:66"));
        VxMacAddressList all;
        EXPECT_EQ(_vx_mac_choose(c.interfaces, VxString(c.route), primary, all), c.ethernet) << c.name;
        EXPECT_EQ(str(primary.value()), c.primary) << c.name;
        EXPECT_EQ(texts(all), c.all) << c.name;
    }
}

// A line counts as a default route when both its destination and its mask are zero. The smallest
// metric wins and a tie goes to the earlier line: of wlan0 at 600, eth1 at 100 and eth2 at 100,
// the answer is eth1.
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
    // The length is passed along with the pointer, so the end of the text is a bound of its own.
    // The eth4 line, which has no newline, must still be read up to it.
    for (const Case& c : cases)
        EXPECT_EQ(str(_vx_mac_default_route(c.text.data(), c.text.size())), c.expected) << c.name;
}

// Netlink messages as the kernel writes them into a link dump's datagrams.
struct Dump {
    std::vector<unsigned char> bytes;

    void put(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void pad() { bytes.resize(NLMSG_ALIGN(bytes.size()), 0); }
    // The length is the first field of nlmsghdr, so writing four bytes at the message's offset
    // sets it. Calling this again later lets a test falsify the length of a finished message.
    void setLength(size_t at, uint32_t length) { std::memcpy(&bytes[at], &length, sizeof length); }

    // A message header; its length is set when the message is done.
    size_t header(uint16_t type, uint32_t seq) {
        // An offset rather than a pointer, because later appends may move the vector's storage.
        const size_t at = bytes.size();
        nlmsghdr h{};
        h.nlmsg_type = type;
        h.nlmsg_seq = seq;
        put(&h, sizeof h);
        return at;
    }
    // Appends a whole link message and returns the dump, so that messages can be chained. A null
    // name or an empty address leaves that attribute out.
    Dump& link(uint32_t seq, int index, const char* name, std::vector<unsigned char> address, int type = 1,
               unsigned flags = IFF_UP) {
        const size_t at = header(RTM_NEWLINK, seq);
        ifinfomsg info{};
        info.ifi_type = static_cast<unsigned short>(type);
        info.ifi_index = index;
        info.ifi_flags = flags;
        put(&info, sizeof info);
        // An attribute the entries have no use for, placed ahead of the name so that the reader
        // has to step over it.
        attribute(IFLA_MTU, std::vector<unsigned char>{0xdc, 0x05, 0, 0});
        if (name != nullptr)
            attribute(IFLA_IFNAME, std::vector<unsigned char>(name, name + std::strlen(name) + 1));
        if (!address.empty()) attribute(IFLA_ADDRESS, address);
        // Each attribute has already rounded the buffer up to four bytes, so this length includes
        // the padding of the last one.
        setLength(at, static_cast<uint32_t>(bytes.size() - at));
        pad();
        return *this;
    }
    void attribute(unsigned short type, const std::vector<unsigned char>& payload) {
        rtattr a{};
        // The stored length counts the attribute header and payload but not the padding. For "lo"
        // with its NUL the payload is 3 bytes, the length 7, and the space taken 8.
        a.rta_len = static_cast<unsigned short>(RTA_LENGTH(payload.size()));
        a.rta_type = type;
        put(&a, sizeof a);
        put(payload.data(), payload.size());
        bytes.resize(RTA_ALIGN(bytes.size()), 0);
    }
    // The header's 16 bytes and the 4-byte status make 20, which is already aligned, so no padding
    // follows.
    Dump& done(uint32_t seq) {
        const size_t at = header(NLMSG_DONE, seq);
        const int32_t zero = 0;
        put(&zero, sizeof zero);
        setLength(at, static_cast<uint32_t>(bytes.size() - at));
        return *this;
    }
    Dump& error(uint32_t seq) {
        const size_t at = header(NLMSG_ERROR, seq);
        nlmsgerr e{};
        e.error = -EPERM;
        put(&e, sizeof e);
        setLength(at, static_cast<uint32_t>(bytes.size() - at));
        return *this;
    }
};

// Prints eight address bytes whatever the hardware length says, so stray bytes written behind a
// six-byte address would show up in the comparison.
std::string described(const std::vector<VxMacInterface>& found) {
    std::string out;
    for (const VxMacInterface& e : found) {
        char text[96];
        std::snprintf(text, sizeof text, "%d %s %d/%d%s %02x%02x%02x%02x%02x%02x%02x%02x;", e.index,
                      str(e.name).c_str(), e.hatype, e.halen, e.loopback ? " lo" : "", e.bytes[0], e.bytes[1],
                      e.bytes[2], e.bytes[3], e.bytes[4], e.bytes[5], e.bytes[6], e.bytes[7]);
        out += text;
    }
    return out;
}

// The reader returns 1 when more datagrams are to come, 0 once the dump's end message is seen, and
// -1 on an error or malformed bytes. Entries read before a failure stay in the vector, which is
// why several failing cases still expect some.
TEST(VxMacLookupTest, LinkDumpDatagrams) {
    const uint32_t seq = 7;
    const std::vector<unsigned char> infiniband(20, 0xab);
    Dump two;
    two.link(seq, 1, "lo", kZero, 772, IFF_UP | IFF_LOOPBACK).link(seq, 2, "eth0", kA);
    Dump ended = two;
    ended.done(seq);
    Dump longName;  // a name of 20 bytes and no NUL, an address longer than the entry keeps
    // The null name leaves room for the unterminated one appended by hand below. The message
    // length must then be set again, or the reader would stop before that attribute.
    longName.link(seq, 9, nullptr, infiniband, 32);
    longName.attribute(IFLA_IFNAME, std::vector<unsigned char>(20, 'n'));
    longName.setLength(0, static_cast<uint32_t>(longName.bytes.size()));
    Dump others;  // another dump's messages and a message of another kind
    others.link(seq + 1, 3, "eth9", kB).header(RTM_NEWADDR, seq);
    // header() leaves the length at zero, so the bare header just added is found by stepping back
    // from the end and given its own size. The end message that follows carries another sequence
    // number, so it must not end this dump and the result stays 1.
    others.setLength(others.bytes.size() - sizeof(nlmsghdr), sizeof(nlmsghdr));
    others.link(seq, 4, "eth1", kB).done(seq + 1);
    Dump refused;
    refused.link(seq, 2, "eth0", kA).error(seq);
    Dump overlong;  // the last message says it goes on past the datagram
    overlong.link(seq, 1, "lo", kZero, 772, IFF_UP | IFF_LOOPBACK);
    // Offset of the second message, whose length alone is falsified; the first must still be
    // delivered.
    const size_t last = overlong.bytes.size();
    overlong.link(seq, 2, "eth0", kA).setLength(last, 4096);
    Dump tooShort = two;  // a header too short for its own header
    tooShort.setLength(0, 8);
    Dump noInfo;
    // Leaves 4 of the 16 bytes of ifinfomsg, so the message's length is consistent with the
    // datagram but too small for its kind.
    noInfo.setLength(noInfo.header(RTM_NEWLINK, seq), sizeof(nlmsghdr) + 4);
    noInfo.bytes.resize(sizeof(nlmsghdr) + 4);
    Dump badAttribute;  // an attribute running past its message
    badAttribute.link(seq, 2, "eth0", kA);
    const uint16_t wide = 200;
    // The first attribute begins 32 bytes in, after the two fixed headers, and its length is its
    // first field. The whole message is 64 bytes, so 200 runs past its end.
    std::memcpy(&badAttribute.bytes[NLMSG_LENGTH(sizeof(ifinfomsg))], &wide, sizeof wide);
    Dump end;
    end.done(seq);
    const Dump empty;
    Dump tail = two;  // bytes left over that make no header
    tail.bytes.resize(tail.bytes.size() + 6, 0);

    const std::string lo = "1 lo 772/6 lo 0000000000000000;";
    const std::string eth0 = "2 eth0 1/6 001b638445e60000;";
    struct Case {
        const char* name;
        const Dump& dump;
        int result;
        std::string found;
    } cases[] = {
        {"a datagram of the dump, more to come", two, 1, lo + eth0},
        {"the last datagram", ended, 0, lo + eth0},
        {"the end alone", end, 0, ""},
        {"an empty datagram", empty, 1, ""},
        {"names and addresses kept within their bounds", longName, 1,
         "9 nnnnnnnnnnnnnnnn 32/20 abababababababab;"},
        {"other dumps and kinds passed over", others, 1, "4 eth1 1/6 0242ac1100020000;"},
        {"an error", refused, -1, eth0},
        {"a message past the datagram", overlong, -1, lo},
        {"a length shorter than the header", tooShort, -1, ""},
        {"a link message without its information", noInfo, -1, ""},
        {"an attribute past its message", badAttribute, -1, ""},
        {"a partial header at the end", tail, -1, lo + eth0},
    };
    for (const Case& c : cases) {
        // Copied one byte past an aligned start: the reader never needs aligned bytes.
        std::vector<unsigned char> shifted(c.dump.bytes.size() + 1);
        std::copy(c.dump.bytes.begin(), c.dump.bytes.end(), shifted.begin() + 1);
        std::vector<VxMacInterface> found;
        EXPECT_EQ(_vx_mac_read_links(shifted.data() + 1, c.dump.bytes.size(), seq, found), c.result)
            << c.name;
        EXPECT_EQ(described(found), c.found) << c.name;
    }
    // The vector already holds the permitted number of entries, so the first link message must
    // fail without being appended.
    std::vector<VxMacInterface> full(VxMacMaxInterfaces);
    EXPECT_EQ(_vx_mac_read_links(two.bytes.data(), two.bytes.size(), seq, full), -1) << "more than the cap";
    EXPECT_EQ(full.size(), VxMacMaxInterfaces);
}

TEST(VxMacLookupTest, AnotherThreadClosingEveryDescriptorFailsTheLookupNotTheProcess) {
    // A tool closes every socket it does not know of, and opens a file that takes a freed
    // number, over and over while lookups run: each lookup answers or fails, and the
    // process goes on. The closer is a process sharing the lookups' descriptor table, as a
    // thread would, so that a thread checker does not take the closes for races of the
    // test's own; the lookups run in a child, whose descriptors it may close. It leaves
    // pipes open: the undefined-behaviour checker tests whether memory is readable by
    // writing it to a pipe of its own for an instant, and ends the process when that
    // pipe's other end has gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Taken before the clone, so the closer can tell when its parent has gone by comparing it
        // with getppid().
        const pid_t parent = getpid();
        // Without a new stack or shared memory this behaves like fork(), except that CLONE_FILES
        // keeps one descriptor table for both processes. SIGCHLD lets the parent reap the closer
        // with a plain waitpid().
        const long closer = syscall(SYS_clone, CLONE_FILES | SIGCHLD, nullptr, nullptr, nullptr, nullptr);
        if (closer == 0) {
            // The death signal covers a parent that ends later; the getppid() test in the loop
            // covers one that ended before this call took effect.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            while (getppid() == parent) {
                // Starts at 3 to spare the standard streams.
                for (int fd = 3; fd < 64; ++fd) {
                    struct stat st;
                    if (fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) close(fd);
                }
                // open() takes the lowest free number, so a number a lookup still believes to be
                // its socket can now refer to a file.
                open("/dev/null", O_RDONLY | O_CLOEXEC);
            }
            // _exit() skips the exit handlers inherited from the test program, which must not run
            // a second time in a copy of it.
            _exit(0);
        }
        if (closer < 0) _exit(2);
        for (int i = 0; i < 3000; ++i) {
            VxMacAddressList list;
            // The result is ignored because both an answer and a failure are acceptable here; only
            // a crash or a hang counts.
            VxMacLookup::getAllMacAddresses(list);
        }
        kill(static_cast<pid_t>(closer), SIGKILL);
        waitpid(static_cast<pid_t>(closer), nullptr, 0);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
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
        // A valid text has 17 characters, six pairs of digits and five colons. Hardware type 1 is
        // Ethernet.
        if (!(type >> kind) || !(address >> text) || kind != 1 || text.size() != 17) continue;
        // The file holds hexadecimal text with a 0x prefix, which stoul accepts in base 16. For
        // 0x49 the masked bit is 8 and the interface is skipped; for 0x1003 it is 0 and the
        // interface stays.
        if (flags >> flagText && (std::stoul(flagText, nullptr, 16) & 0x8) != 0) continue;  // IFF_LOOPBACK
        if (text == "00:00:00:00:00:00") continue;
        // The kernel writes lower-case digits, while the lookup's text is upper-case.
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        out.push_back(text);
    }
    closedir(dir);
    // readdir() promises no order, so both sides are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(VxMacLookupTest, LiveAddressesMatchTheSystem) {
    // Holds on machines without any Ethernet interface as well.
    VxMacAddressList list;
    // An entry already in the list must be gone afterwards, or the comparison with the system's
    // addresses fails.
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
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string table((std::istreambuf_iterator<char>(routes)), std::istreambuf_iterator<char>());
    const std::string route = str(_vx_mac_default_route(table.data(), table.size()));
    std::ifstream address("/sys/class/net/" + route + "/address");
    std::string text;
    if (!route.empty() && address >> text) {
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        // The default route may run over an interface that is not in the list, such as a tunnel;
        // the membership check above is then all that is asked of the primary address.
        if (std::find(expected.begin(), expected.end(), text) != expected.end()) {
            EXPECT_EQ(str(primary.value()), text);
        }
    }
}

}  // namespace
