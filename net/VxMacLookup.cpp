#include "net/VxMacLookup.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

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

// Reads the link-level entries of every interface. False when the enumeration fails.
bool enumerate(std::vector<VxMacInterface>& out) {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    for (struct ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) continue;
        const struct sockaddr_ll* ll = reinterpret_cast<const struct sockaddr_ll*>(it->ifa_addr);
        VxMacInterface entry;
        entry.index = ll->sll_ifindex;
        entry.name = it->ifa_name != nullptr ? VxString(it->ifa_name) : VxString();
        entry.link = true;
        entry.hatype = ll->sll_hatype;
        entry.halen = ll->sll_halen;
        entry.loopback = (it->ifa_flags & IFF_LOOPBACK) != 0;
        std::memcpy(entry.bytes, ll->sll_addr, std::min<size_t>(sizeof entry.bytes, sizeof ll->sll_addr));
        out.push_back(entry);
    }
    freeifaddrs(list);
    return true;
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
