#ifndef VX_NET_VXMACLOOKUPTESTING_H
#define VX_NET_VXMACLOOKUPTESTING_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/VxMacAddress.h"
#include "core/VxString.h"

// For tests and fuzzing only: the parts of the MAC lookup that need no system.

// One interface entry as the enumeration reports it.
struct VxMacInterface {
    int index = 0;      // interface index
    VxString name;      // interface name
    bool link = false;  // a link-level (AF_PACKET) entry
    int hatype = 0;     // hardware type (ARPHRD_ETHER is 1)
    int halen = 0;      // bytes of hardware address given
    bool loopback = false;
    unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Most interfaces one enumeration takes; a dump that reports more fails.
constexpr size_t VxMacMaxInterfaces = 65536;

// Adds to out the interfaces one datagram of the kernel's link dump (RTM_GETLINK, the
// given sequence number) reports: 1 when the dump goes on in a later datagram, 0 when
// this one ends it, -1 when it reports an error, is malformed, or would take out past
// VxMacMaxInterfaces. Messages of another sequence number are passed over.
int _vx_mac_read_links(const unsigned char* data, size_t n, uint32_t seq, std::vector<VxMacInterface>& out);

// Chooses from the entries: all gets the non-zero Ethernet addresses in ascending index,
// primary the one of the interface named route when it is among them, else the first
// (blank when there is none). Returns how many Ethernet interfaces there are, those with
// a zero address included.
int _vx_mac_choose(const std::vector<VxMacInterface>& interfaces, const VxString& route,
                   VxMacAddress& primary, VxMacAddressList& all);

// The interface of the IPv4 default route in the text of /proc/net/route: destination
// and mask 0, the lowest metric, the first listed among equals. Empty when there is none.
VxString _vx_mac_default_route(const char* text, size_t n);

#endif
