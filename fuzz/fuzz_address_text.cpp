// Address texts come from configuration files, peers and users: the IPv4, MAC-address
// and host-name readers must never fault, and what they accept must print as text that
// reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/VxAddress.h"
#include "core/VxHostname.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"

namespace {

void check(bool ok) {
    // Aborting ends the process, which libFuzzer records as a crash with the input kept; unlike
    // assert, it also works under NDEBUG.
    if (!ok) std::abort();
}

bool sameBytes(const VxString& a, const VxString& b) {
    // Equal lengths come first, so memcmp stays within both texts, and zero bytes inside them are
    // compared too.
    return a.length() == b.length() &&
           std::memcmp(a.value(), b.value(), static_cast<size_t>(a.length())) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    // Starts nonzero so that the comparison with built shows copy really replaced the old value.
    VxAddress address(0x01020304);
    address.copy(text);
    const VxAddress built(text);
    if (VxAddress::isaddress(text)) {
        check(!built.blank() && built.value() == address.value());
        check(VxAddress::isaddress(built.stringvalue()));
        check(VxAddress(built.stringvalue()).value() == built.value());
    }
    // Runs for rejected texts too: whatever value copy left must survive printing and reading.
    const VxAddress printed(address.stringvalue());
    check(printed.value() == address.value());
    address.hexvalue();

    const VxMacAddress mac(text);
    const VxString normal = mac.value();
    // The normal form must be a fixed point: reading it again changes no byte.
    check(sameBytes(VxMacAddress(normal).value(), normal));
    check(mac.blank() == sameBytes(normal, vx_mac_address_blank()));
    if (VxMacAddress::isaddress(text)) check(VxMacAddress::isaddress(normal));

    const VxHostname whole(text);
    check(sameBytes(whole.value(), text));
    // The id 7 must outlast value(text) below.
    VxHostname split("x", 1, 7);
    split.value(text);
    check(split.id() == 7);
    VxHostname again;
    again.value(split.value());
    check(sameBytes(again.host(), split.host()) && again.port() == split.port());
    return 0;
}
