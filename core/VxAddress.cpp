/*
 * Converts IPv4 addresses between one host-order int and dotted text, and obtains them from host
 * names. Parsing gathers four octets and packs them into the value; both formatters unpack that
 * value again through octet(), and the stream operators print the decimal form. Parsing is lenient
 * and does not call isaddress(), so a caller that must reject malformed text has to check it
 * first.
 */
#include "core/VxAddress.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxOctetGroups.h"
#include "core/VxTypeCodes.h"

namespace {

// Octet i (0 is the most significant) of an address value.
unsigned octet(int value, int i) { return (static_cast<uint32_t>(value) >> (24 - 8 * i)) & 0xFFu; }

}  // namespace

int VxAddress::type() { return vxtype::VxAddress; }

VxString VxAddress::typeXML() { return VxString(vxxml::VxAddress); }

const VxFieldTable& VxAddress::fieldTable() const {
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // being destroyed.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxAddress::_value>(1, "value"),
    };
    return table;
}

void VxAddress::copy(const VxString& text) {
    uint32_t octets[4] = {0, 0, 0, 0};
    int closed = 0;
    uint8_t octet = 0;  // modulo 256: an out-of-range group cannot spill into its neighbour
    const char* p = text.value();
    for (int i = 0; i < text.length(); ++i) {
        if (vxOctetDigit(p[i], 10) >= 0) {
            octet = static_cast<uint8_t>(octet * 10 + (p[i] - '0'));
            continue;
        }
        if (closed == 4) return;
        octets[closed++] = octet;
        octet = 0;
    }
    // A separator after the fourth group also ends here, so "1.2.3.4." changes neither the value
    // nor the blank flag.
    if (closed == 4) return;
    octets[closed] = octet;
    _value = static_cast<int>((octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3]);
    _blank = false;
}

VxString VxAddress::stringvalue() const {
    VxString out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        out += static_cast<int>(octet(_value, i));
    }
    return out;
}

VxString VxAddress::hexvalue() const {
    VxString out;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) out += '.';
        out.hexvalue(static_cast<char>(octet(_value, i)));
    }
    return out;
}

bool VxAddress::isaddress(const VxString& text) { return vxOctetGroups(text, 4, '.', 10); }

VxAddress VxAddress::hostname(const VxString& name) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // One socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* answers = nullptr;
    VxAddress address;
    if (getaddrinfo(name.value(), nullptr, &hints, &answers) != 0) return address;
    for (struct addrinfo* a = answers; a != nullptr; a = a->ai_next) {
        if (a->ai_family != AF_INET || a->ai_addr == nullptr || a->ai_addrlen < sizeof(struct sockaddr_in))
            continue;
        struct sockaddr_in in;
        // Copying the bytes out avoids reading the generic sockaddr through a pointer of another
        // type.
        std::memcpy(&in, a->ai_addr, sizeof in);
        address = VxAddress(static_cast<int>(ntohl(in.sin_addr.s_addr)));
    }
    freeaddrinfo(answers);
    return address;
}

VxDebug& operator<<(VxDebug& log, const VxAddress& address) { return log << address.stringvalue(); }

std::ostream& operator<<(std::ostream& out, const VxAddress& address) { return out << address.stringvalue(); }
