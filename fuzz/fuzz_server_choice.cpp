// The listening server's row choice over arbitrary bytes. The first four bytes are the
// service mask; then each row takes two bytes: its class mask (the low bits of the first
// byte, a few of them far bits) and whether it is readable. The chosen row must be
// readable and fit the call, and no row before it (or, for a row with the reject bit,
// no row at all without that bit) may have been a better choice.
#include <cstddef>
#include <cstdint>

#include "core/VxLimits.h"
#include "fuzz/FuzzCheck.h"
#include "net/VxServerTesting.h"

using fuzzcheck::check;

namespace {

constexpr int Reject = 2;

bool fits(int mask, int cls) {
    if (mask == Reject) return (cls & Reject) != 0;
    return (cls & Reject) == 0 || (cls & mask) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int mask =
        static_cast<int>(static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
                         static_cast<uint32_t>(data[2]) << 8 | data[3]);
    int classes[vxlimit::ServerPorts];
    bool readable[vxlimit::ServerPorts];
    int n = 0;
    for (size_t at = 4; at + 2 <= size && n < vxlimit::ServerPorts; at += 2, ++n) {
        const uint8_t c = data[at];
        classes[n] = (c & 0x0F) | ((c & 0x10) != 0 ? -16 : 0) | ((c & 0x20) != 0 ? 1 << 30 : 0);
        readable[n] = (data[at + 1] & 1) != 0;
    }
    const int chosen = _vx_server_choose(mask, classes, readable, n);
    check(chosen >= -1 && chosen < n);

    bool any = false, anyPlain = false;
    for (int i = 0; i < n; ++i) {
        if (!readable[i] || !fits(mask, classes[i])) continue;
        any = true;
        if ((classes[i] & Reject) == 0) anyPlain = true;
    }
    if (chosen < 0) {
        check(!any);
        return 0;
    }
    check(readable[chosen] && fits(mask, classes[chosen]));
    if (mask != Reject && (classes[chosen] & Reject) != 0) check(!anyPlain);
    // The first of its group in table order: a row without the reject bit passes over
    // earlier rows with it, a row with it over nothing.
    const bool plain = mask != Reject && (classes[chosen] & Reject) == 0;
    for (int i = 0; i < chosen; ++i)
        if (readable[i] && fits(mask, classes[i])) check(plain && (classes[i] & Reject) != 0);
    return 0;
}
