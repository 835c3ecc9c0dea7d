#ifndef VX_CORE_VXMACADDRESS_H
#define VX_CORE_VXMACADDRESS_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// A MAC address, kept as normalised text: groups of two upper-case hex digits joined by
// ":" ("00:1B:63:84:45:E6"). Every message carries its sender's; hosts and work items
// record theirs. An address of zeros is kept as the empty text (blank) and shown as
// vx_mac_address_blank().
//
// Record: binary field 1 the text (string, empty when blank); XML element "value".
class VxMacAddress : public VxPack {
public:
    VxMacAddress() {}
    VxMacAddress(const VxString& text) { copy(text); }
    VxMacAddress(const VxMacAddress& other) : VxPack(), _text(other._text) {}
    VxMacAddress& operator=(const VxMacAddress& other) {
        copy(other);
        return *this;
    }
    ~VxMacAddress() override {}

    int type() override;
    VxString typeXML() override;

    void copy(const VxMacAddress& other) { _text = other._text; }
    // Normalises any text: cut at every ":", each group read as one byte from its first
    // two characters (hex digits of either case; any other character counts 0), written
    // back as two upper-case digits. All zeros leave the text empty.
    void copy(const VxString& text);

    // The text, or "00:00:00:00:00:00" when it is empty.
    const VxString& value() const;
    // True when the text is empty or each of its groups reads as 0.
    bool blank() const;

    // True only for six groups of one or more hex digits (each below 256) joined by
    // ":", with nothing before or after.
    static bool isaddress(const VxString& text);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _text;
};

// The text shown for a blank MAC address: "00:00:00:00:00:00".
const VxString& vx_mac_address_blank();

VxDebug& operator<<(VxDebug& log, const VxMacAddress& address);
std::ostream& operator<<(std::ostream& out, const VxMacAddress& address);

// Every interface address a listening server collects.
VX_CONTAINER(VxMacAddressList, VxList, VxMacAddress){};

#endif
