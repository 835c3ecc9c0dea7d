// The reader of the kernel's link dump over arbitrary datagrams. The first four bytes are
// the sequence number the dump is read for. Nothing may fault; every entry comes from a
// message of at least a header and a link's information, and names stay within an
// interface name's bounds.
#include <net/if.h>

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
    if (size < 4 || size > 65536) return 0;
    uint32_t seq;
    std::memcpy(&seq, data, sizeof seq);
    std::vector<VxMacInterface> found;
    const int result = _vx_mac_read_links(data + 4, size - 4, seq, found);
    check(result >= -1 && result <= 1);
    check(found.size() <= (size - 4) / 32);
    for (const VxMacInterface& e : found) {
        check(e.link && e.name.length() <= IFNAMSIZ);
        check(e.halen >= 0 && static_cast<size_t>(e.halen) <= size);
    }
    return 0;
}
