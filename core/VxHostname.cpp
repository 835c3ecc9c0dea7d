/*
 * Gives a host its record form and converts it to and from "host:port" text, which leaves out the
 * id.
 */
#include "core/VxHostname.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

int VxHostname::type() { return vxtype::VxHostname; }

VxString VxHostname::typeXML() { return VxString(vxxml::VxHostname); }

const VxFieldTable& VxHostname::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxHostname::_host>(1, "host"),
        vxfield<&VxHostname::_port>(2, "port"),
        vxfield<&VxHostname::_id>(3, "id"),
    };
    return table;
}

void VxHostname::copy(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int colon = 0;
    while (colon < n && p[colon] != ':')
        ++colon;
    if (colon == n) {
        _host = text;
        _port = 0;
        return;
    }
    // For "a:80", colon is 1 and n is 4: one character of host, two of port.
    _host = VxString(p, colon);
    _port = VxString(p + colon + 1, n - colon - 1).integervalue();
}

VxString VxHostname::value() const {
    VxString out(_host);
    // Text read as "a:0" therefore comes back as "a".
    if (_port != 0) {
        out += ':';
        out += _port;
    }
    return out;
}
