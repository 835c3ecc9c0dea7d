/*
 * Turns address text into one normalised form and tests it for zero. Both copy and blank walk the
 * text with readGroup, which stops on the ":" so that the caller's loop steps over it. Normalising
 * takes any number of groups; isaddress is the separate strict test.
 */
#include "core/VxMacAddress.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxOctetGroups.h"
#include "core/VxTypeCodes.h"

namespace {

// Reads the group starting at p[i] (up to the next ":" or the end) as one byte from its
// first two characters; i is left on the ":" or the end.
unsigned char readGroup(const char* p, int n, int& i) {
    // "1B7" gives 0x1B, the 7 being skipped, and "G5" gives 0x05.
    unsigned char byte = 0;
    for (int k = 0; i < n && p[i] != ':'; ++i, ++k) {
        if (k >= 2) continue;
        const int d = vxOctetDigit(p[i], 16);
        byte = static_cast<unsigned char>((byte << 4) + (d < 0 ? 0 : d));
    }
    return byte;
}

}  // namespace

const VxString& vx_mac_address_blank() {
    static const VxString* const blank = new VxString("00:00:00:00:00:00");
    return *blank;
}

int VxMacAddress::type() { return vxtype::VxMacAddress; }

VxString VxMacAddress::typeXML() { return VxString(vxxml::VxMacAddress); }

const VxFieldTable& VxMacAddress::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxMacAddress::_text>(1, "value"),
    };
    return table;
}

void VxMacAddress::copy(const VxString& text) {
    _text.clear();
    const char* p = text.value();
    const int n = text.length();
    if (n == 0) return;
    bool zero = true;
    for (int i = 0;; ++i) {  // i steps over the ":" that ended the group
        const unsigned char byte = readGroup(p, n, i);
        if (_text.length() > 0) _text += ':';
        _text.hexvalue(static_cast<char>(byte));
        if (byte != 0) zero = false;
        // Tested after the group is written, so a trailing ":" still yields an empty last group:
        // "1:" becomes "01:00".
        if (i >= n) break;
    }
    if (zero) _text.clear();
}

const VxString& VxMacAddress::value() const { return _text.length() > 0 ? _text : vx_mac_address_blank(); }

bool VxMacAddress::blank() const {
    // The field table binds _text directly, so a decoded record can hold zeros that copy would
    // have cleared; the groups are therefore read again.
    const char* p = _text.value();
    const int n = _text.length();
    for (int i = 0; i < n; ++i) {
        if (readGroup(p, n, i) != 0) return false;
    }
    return true;
}

bool VxMacAddress::isaddress(const VxString& text) { return vxOctetGroups(text, 6, ':', 16); }

VxDebug& operator<<(VxDebug& log, const VxMacAddress& address) { return log << address.value(); }

std::ostream& operator<<(std::ostream& out, const VxMacAddress& address) { return out << address.value(); }
