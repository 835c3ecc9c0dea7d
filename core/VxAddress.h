#ifndef VX_CORE_VXADDRESS_H
#define VX_CORE_VXADDRESS_H

#include <iosfwd>

#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// An IPv4 address: the peer of every connection and the address of hosts, jobs, work
// items and messages. The value is the address as a host-order int, the first octet of
// the dotted form in the most significant byte (192.168.1.20 is 0xC0A80114, negative as
// an int). An address is blank until a value is set; the flag is kept in memory only, so
// a decoded address keeps the flag it had.
//
// Record: binary field 1 the value (int32); XML element "value".
class VxAddress : public VxPack {
public:
    VxAddress() : _value(0), _blank(true) {}
    VxAddress(int value) : _value(value), _blank(false) {}
    VxAddress(const VxString& text) : VxAddress() { copy(text); }
    VxAddress(const VxAddress& other) : VxPack(), _value(other._value), _blank(other._blank) {}
    VxAddress& operator=(const VxAddress& other) {
        copy(other);
        return *this;
    }
    ~VxAddress() override {}

    int type() override;
    VxString typeXML() override;

    void copy(const VxAddress& other) {
        _value = other._value;
        _blank = other._blank;
    }
    // Reads dotted-decimal text. Exact for what isaddress() accepts; otherwise each octet
    // counts modulo 256, missing trailing octets count 0 ("10.0.0" is 10.0.0.0), and text
    // with more than four groups leaves the address as it was.
    void copy(const VxString& text);

    int value() const { return _value; }
    bool blank() const { return _blank; }
    void wipe() {
        _value = 0;
        _blank = true;
    }

    // "10.1.2.200": the octets in decimal, most significant first.
    VxString stringvalue() const;
    // "0A.01.02.C8": the octets as two upper-case hex digits each.
    VxString hexvalue() const;

    // True only for four groups of decimal digits, each below 256 (leading zeros
    // allowed), joined by single dots, with nothing before or after.
    static bool isaddress(const VxString& text);
    // The IPv4 address a name resolves to (the last one the resolver lists); blank when
    // it does not resolve.
    static VxAddress hostname(const VxString& name);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _value;
    bool _blank;
};

VxDebug& operator<<(VxDebug& log, const VxAddress& address);
std::ostream& operator<<(std::ostream& out, const VxAddress& address);

#endif
