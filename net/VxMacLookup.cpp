#include "net/VxMacLookup.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/VxFile.h"
#include "net/VxMacLookupTesting.h"

namespace {

bool isEthernet(const VxMacInterface& entry) {
    return entry.link && entry.hatype == ARPHRD_ETHER && entry.halen == 6 && !entry.loopback;
}

bool isZero(const VxMacInterface& entry) {
    for (int i = 0; i < 6; ++i)
        if (entry.bytes[i] != 0) return false;
    return true;
}

VxMacAddress addressOf(const VxMacInterface& entry) {
    static const char digits[] = "0123456789ABCDEF";
    char text[18];
    for (int i = 0; i < 6; ++i) {
        text[i * 3] = digits[entry.bytes[i] >> 4];
        text[i * 3 + 1] = digits[entry.bytes[i] & 15];
        text[i * 3 + 2] = ':';
    }
    return VxMacAddress(VxString(text, 17));
}

// A run of bytes between blanks or tabs.
struct Word {
    const char* p;
    size_t n;
};

bool hexZero(const Word& w, bool& zero) {
    if (w.n == 0) return false;
    zero = true;
    for (size_t i = 0; i < w.n; ++i) {
        char c = w.p[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
        if (c != '0') zero = false;
    }
    return true;
}

// A decimal number; values past int clamp.
bool decimal(const Word& w, long long& value) {
    if (w.n == 0) return false;
    value = 0;
    for (size_t i = 0; i < w.n; ++i) {
        char c = w.p[i];
        if (c < '0' || c > '9') return false;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return true;
}

// The kernel is asked through a netlink socket of the lookup's own, not through the C
// library's getifaddrs: that one ends the process when another thread closes its socket
// during the query (a tool closing every descriptor it does not know of). Here such a
// close, or another file taking the number, fails the enumeration. Every wait for the
// kernel's answer ends within a second. It is a plain poll, not one of the library's
// waits (VxInterrupt, VxWait): a message's sender identity looks up under its own lock,
// where the host's signal handlers, which may call the library again, must not run and
// no lock may be let go. The kernel answers a dump as it is asked and read, so the poll
// is only a bound.
constexpr int AnswerMs = 1000;
constexpr size_t DatagramBytes = 65536;
constexpr size_t DumpBytes = size_t(64) << 20;  // what one enumeration reads at most

long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A netlink socket that is the lookup's only while its number still names it.
class LinkSocket {
public:
    LinkSocket() : _fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {
        if (_fd >= 0 && ::fstat(_fd, &_own) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~LinkSocket() {
        if (ours()) ::close(_fd);  // a number another thread closed may name another file now
    }
    LinkSocket(const LinkSocket&) = delete;
    LinkSocket& operator=(const LinkSocket&) = delete;

    bool ours() const {
        struct stat now;
        return _fd >= 0 && ::fstat(_fd, &now) == 0 && now.st_dev == _own.st_dev && now.st_ino == _own.st_ino;
    }

    bool ask(uint32_t seq) {
        struct {
            struct nlmsghdr header;
            struct ifinfomsg info;
        } request;
        std::memset(&request, 0, sizeof request);
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = RTM_GETLINK;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = seq;
        request.info.ifi_family = AF_PACKET;
        struct sockaddr_nl kernel;
        std::memset(&kernel, 0, sizeof kernel);
        kernel.nl_family = AF_NETLINK;
        if (!ours()) return false;
        ssize_t sent;
        do {
            sent = ::sendto(_fd, &request, sizeof request, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&kernel),
                            sizeof kernel);
        } while (sent < 0 && errno == EINTR);
        return sent == static_cast<ssize_t>(sizeof request);
    }

    // One datagram from the kernel; -1 when none comes by the deadline or the socket
    // is no longer the lookup's.
    ssize_t receive(unsigned char* buffer, size_t size, long long deadline) {
        for (;;) {
            if (!ours()) return -1;
            struct sockaddr_nl from;
            struct iovec io = {buffer, size};
            struct msghdr message;
            std::memset(&message, 0, sizeof message);
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            const ssize_t got = ::recvmsg(_fd, &message, MSG_DONTWAIT);
            const int err = got < 0 ? errno : 0;
            if (got >= 0) {
                if ((message.msg_flags & MSG_TRUNC) != 0) return -1;
                if (message.msg_namelen >= sizeof from && from.nl_pid == 0) return got;
                // not the kernel's: passed over, within the same deadline
            } else if (err != EINTR && err != EAGAIN && err != EWOULDBLOCK) {
                return -1;
            }
            const long long left = deadline - steadyMs();
            if (left <= 0) return -1;
            if (err != EAGAIN && err != EWOULDBLOCK) continue;
            pollfd p = {_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return -1;
        }
    }

private:
    int _fd;
    struct stat _own {};
};

// Reads the link-level entries of every interface. False when the enumeration fails.
bool enumerate(std::vector<VxMacInterface>& out) {
    static std::atomic<uint32_t> sequence{1};
    const uint32_t seq = sequence.fetch_add(1, std::memory_order_relaxed);
    LinkSocket link;
    if (!link.ask(seq)) return false;
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[DatagramBytes]);
    if (!buffer) return false;
    const long long deadline = steadyMs() + AnswerMs;
    size_t total = 0;
    try {
        for (;;) {
            const ssize_t got = link.receive(buffer.get(), DatagramBytes, deadline);
            if (got < 0) return false;
            total += static_cast<size_t>(got);
            const int more = _vx_mac_read_links(buffer.get(), static_cast<size_t>(got), seq, out);
            if (more <= 0) return more == 0;
            if (total > DumpBytes) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Chooses from the system's interfaces; -1 when the enumeration failed.
int lookup(VxMacAddress& primary, VxMacAddressList& all) {
    std::vector<VxMacInterface> interfaces;
    if (!enumerate(interfaces)) return -1;
    const VxString routes = VxFile::load("/proc/net/route");
    return _vx_mac_choose(interfaces,
                          _vx_mac_default_route(routes.value(), static_cast<size_t>(routes.length())),
                          primary, all);
}

}  // namespace

int _vx_mac_read_links(const unsigned char* data, size_t n, uint32_t seq, std::vector<VxMacInterface>& out) {
    // Read field by field: the datagram's bytes need not be aligned for the structures.
    const auto u16 = [](const unsigned char* p) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto u32 = [](const unsigned char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    size_t at = 0;
    while (n - at >= sizeof(struct nlmsghdr)) {
        const unsigned char* m = data + at;
        const uint32_t length = u32(m + offsetof(struct nlmsghdr, nlmsg_len));
        const uint16_t type = u16(m + offsetof(struct nlmsghdr, nlmsg_type));
        if (length < sizeof(struct nlmsghdr) || length > n - at) return -1;
        at += std::min<size_t>(NLMSG_ALIGN(length), n - at);
        if (u32(m + offsetof(struct nlmsghdr, nlmsg_seq)) != seq) continue;
        if (type == NLMSG_DONE) return 0;
        if (type == NLMSG_ERROR) return -1;
        if (type != RTM_NEWLINK) continue;
        const size_t info = NLMSG_ALIGN(sizeof(struct nlmsghdr));
        if (length < info + sizeof(struct ifinfomsg)) return -1;
        if (out.size() >= VxMacMaxInterfaces) return -1;
        VxMacInterface entry;
        entry.link = true;
        entry.hatype = u16(m + info + offsetof(struct ifinfomsg, ifi_type));
        const uint32_t index = u32(m + info + offsetof(struct ifinfomsg, ifi_index));
        entry.index = static_cast<int>(std::min<uint32_t>(index, INT_MAX));
        entry.loopback = (u32(m + info + offsetof(struct ifinfomsg, ifi_flags)) & IFF_LOOPBACK) != 0;
        size_t a = info + NLMSG_ALIGN(sizeof(struct ifinfomsg));
        while (length >= a + sizeof(struct rtattr)) {
            const size_t size = u16(m + a + offsetof(struct rtattr, rta_len));
            const unsigned kind = u16(m + a + offsetof(struct rtattr, rta_type)) & NLA_TYPE_MASK;
            if (size < sizeof(struct rtattr) || size > length - a) return -1;
            const unsigned char* payload = m + a + RTA_LENGTH(0);
            const size_t bytes = size - RTA_LENGTH(0);
            if (kind == IFLA_ADDRESS) {
                entry.halen = static_cast<int>(bytes);
                std::memset(entry.bytes, 0, sizeof entry.bytes);
                std::memcpy(entry.bytes, payload, std::min(bytes, sizeof entry.bytes));
            } else if (kind == IFLA_IFNAME) {
                const void* nul = std::memchr(payload, 0, bytes);
                const size_t chars =
                    nul != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - payload)
                                   : bytes;
                entry.name = VxString(reinterpret_cast<const char*>(payload),
                                      static_cast<int>(std::min<size_t>(chars, IFNAMSIZ)));
            }
            a += std::min<size_t>(RTA_ALIGN(size), length - a);
        }
        out.push_back(entry);
    }
    return at == n ? 1 : -1;
}

int _vx_mac_choose(const std::vector<VxMacInterface>& interfaces, const VxString& route,
                   VxMacAddress& primary, VxMacAddressList& all) {
    std::vector<const VxMacInterface*> chosen;
    int ethernet = 0;
    for (const VxMacInterface& entry : interfaces) {
        if (!isEthernet(entry)) continue;
        ++ethernet;
        if (!isZero(entry)) chosen.push_back(&entry);
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const VxMacInterface* a, const VxMacInterface* b) { return a->index < b->index; });
    primary = VxMacAddress();
    const VxMacInterface* best = nullptr;
    for (const VxMacInterface* entry : chosen) {
        all.pushOwned(new VxMacAddress(addressOf(*entry)));
        if (best == nullptr && route.length() > 0 && entry->name.length() == route.length() &&
            std::memcmp(entry->name.value(), route.value(), static_cast<size_t>(route.length())) == 0)
            best = entry;
    }
    if (best == nullptr && !chosen.empty()) best = chosen.front();
    if (best != nullptr) primary = addressOf(*best);
    return ethernet;
}

VxString _vx_mac_default_route(const char* text, size_t n) {
    VxString found;
    long long lowest = 0;
    bool header = true;  // the first line names the columns
    size_t at = 0;
    while (at < n) {
        const char* lf = static_cast<const char*>(std::memchr(text + at, '\n', n - at));
        size_t end = lf != nullptr ? static_cast<size_t>(lf - text) : n;
        if (header) {
            header = false;
        } else {
            // Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask, ...
            Word words[8];
            int count = 0;
            size_t i = at;
            while (i < end && count < 8) {
                while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
                    ++i;
                size_t start = i;
                while (i < end && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                    ++i;
                if (i > start) words[count++] = Word{text + start, i - start};
            }
            bool destinationZero = false;
            bool maskZero = false;
            long long metric = 0;
            if (count == 8 && hexZero(words[1], destinationZero) && destinationZero &&
                hexZero(words[7], maskZero) && maskZero && decimal(words[6], metric) &&
                (found.length() == 0 || metric < lowest)) {
                found = VxString(words[0].p, static_cast<int>(std::min<size_t>(words[0].n, INT_MAX - 1)));
                lowest = metric;
            }
        }
        at = end + 1;
    }
    return found;
}

VxMacAddress VxMacLookup::primarymacaddress() {
    VxMacAddress primary;
    VxMacAddressList all;
    if (lookup(primary, all) < 0) {
        std::fputs("primarymacaddress: getifaddrs() failed\n", stderr);
        return VxMacAddress();
    }
    return primary;
}

int VxMacLookup::getAllMacAddresses(VxMacAddressList& list) {
    list.clear();
    VxMacAddress primary;
    return lookup(primary, list) > 0 ? 1 : 0;
}
