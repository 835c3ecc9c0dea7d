#ifndef VX_NET_VXMACLOOKUP_H
#define VX_NET_VXMACLOOKUP_H

#include "core/VxMacAddress.h"

// The machine's Ethernet MAC addresses, with which every outgoing message is stamped and
// with which a listening server records its interfaces. Each call asks the system anew.
//
// The interfaces are those the kernel's link dump reports as Ethernet with a six-byte
// hardware address, loopback left out; an all-zero address is never reported.
// The primary interface is the one the IPv4 default route leaves by (the lowest metric
// among the default routes of /proc/net/route), or else the one of lowest index.
class VxMacLookup {
public:
    // The primary interface's address; blank when there is none. A failed enumeration
    // (the kernel refused or did not answer within a second, or another thread closed the
    // lookup's socket) writes "primarymacaddress: getifaddrs() failed\n" to standard error.
    static VxMacAddress primarymacaddress();
    // Replaces the list's content with every interface's address in ascending interface
    // index. 1, or 0 when the enumeration failed or no Ethernet interface exists.
    static int getAllMacAddresses(VxMacAddressList& list);
};

#endif
