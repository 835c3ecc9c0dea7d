// The supervisor cache file as anyone could leave it under its predictable name: its
// first bytes, as far as the reader takes them, and its times go through the reader's
// judgement. Whatever is believed must be a dotted address that stands whole in the
// file, and the file fresh. The input: two bytes of the file's age and two of the
// configuration file's lead over it (signed, big-endian), then the file's content.
#include <cstddef>
#include <cstdint>

#include "core/VxLimits.h"
#include "core/VxString.h"
#include "fuzz/FuzzCheck.h"
#include "net/VxSupervisorCache.h"

using fuzzcheck::check;
using fuzzcheck::sameBytes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const long long now = 1700000000;
    const long long age = static_cast<int16_t>((data[0] << 8) | data[1]);
    const long long lead = static_cast<int16_t>((data[2] << 8) | data[3]);
    const long long modified = now - age;
    const long long configModified = modified + lead;
    size_t length = size - 4;
    if (length > static_cast<size_t>(vxlimit::SupervisorCacheBytes)) length = vxlimit::SupervisorCacheBytes;
    const VxString bytes(reinterpret_cast<const char*>(data + 4), static_cast<int>(length));

    const VxString got = VxSupervisorCache::judge(bytes, modified, configModified, now);
    if (got.length() == 0) return 0;
    check(age <= VxSupervisorCache::MaxAge && lead < 0);
    check(sameBytes(got, bytes));
    check(got.length() >= 7);
    int dots = 0;
    for (int i = 0; i < got.length(); ++i) {
        const char c = got.get(i);
        check(c == '.' || (c >= '0' && c <= '9'));
        dots += c == '.';
    }
    check(dots == 3);
    return 0;
}
