// The MAC chooser and the route-table reader over arbitrary bytes. The input splits at
// its first 0xFF byte: before it, interface entries of 12 bytes each; after it, route
// table text, whose default interface the chooser is given. Nothing may fault; the
// interface name found is one word, every address chosen is a non-zero address and the
// list holds the primary one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/VxMacLookupTesting.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const uint8_t* mark = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0xFF, size)) : nullptr;
    const size_t split = mark != nullptr ? static_cast<size_t>(mark - data) : size;
    std::vector<char> text(data + split + (mark != nullptr ? 1 : 0), data + size);  // exactly the text
    const VxString route = _vx_mac_default_route(text.empty() ? nullptr : text.data(), text.size());
    check(!route.haschar('\n') && !route.haschar('\r') && !route.haschar(' ') && !route.haschar('\t'));

    // index, name byte, flags (link, loopback), hatype, halen, six address bytes, spare.
    std::vector<VxMacInterface> interfaces;
    for (size_t at = 0; at + 12 <= split; at += 12) {
        const uint8_t* p = data + at;
        VxMacInterface e;
        e.index = p[0] % 8;
        const char name[2] = {static_cast<char>('a' + p[1] % 4), 0};
        e.name = VxString(name);
        e.link = (p[2] & 1) != 0;
        e.loopback = (p[2] & 2) != 0;
        e.hatype = p[3] % 3;
        e.halen = p[4] % 9;
        std::memcpy(e.bytes, p + 5, 6);
        interfaces.push_back(e);
    }
    VxMacAddress primary;
    VxMacAddressList all;
    const int ethernet = _vx_mac_choose(interfaces, route, primary, all);
    check(ethernet >= all.length() && all.length() <= static_cast<int>(interfaces.size()));
    check(primary.blank() == (all.length() == 0));
    bool listed = all.length() == 0;
    for (int i = 0; i < all.length(); ++i) {
        check(!all.get(i)->blank() && VxMacAddress::isaddress(all.get(i)->value()));
        if (all.get(i)->value() == primary.value()) listed = true;
    }
    check(listed);
    return 0;
}
