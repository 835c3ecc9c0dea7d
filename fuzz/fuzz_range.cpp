// Range texts from users and configuration headers: reading, compacting, chunking,
// reordering and name expansion must never fault, and what they print must read
// back as the same frames.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxRange.h"

namespace {

// The name expansion runs with a lower name limit, so that a legitimate input of
// millions of names does not trip the fuzzer's memory limit.
const int kHeavyLimit = 100000;

std::vector<int> frames(const VxRange& r) {
    std::vector<int> out(r.length());
    for (int i = 0; i < r.length(); ++i)
        out[i] = r.get(i);
    return out;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    const int n = data[0] % 17;  // chunk size 0..16
    const int order = data[1] % 7;
    const VxString text(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2));

    int start = 0, end = 0, step = 0;
    VxRange::patternsplit(text, start, end, step);
    VxRange::isrange(text);

    VxRange r(text);
    if (r.length() > kHeavyLimit) return 0;
    // A text with an element past the frame bound is never present: its frames cannot
    // all be read.
    long long counted = 0;
    check(r.has(text) == VxRange::count(text, counted));

    std::vector<int> sorted = frames(r);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> unique = sorted;
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());

    r.binary();  // a reordering: the same frames, each as often
    std::vector<int> permuted = frames(r);
    std::sort(permuted.begin(), permuted.end());
    check(permuted == sorted);

    const VxString compact = r.value();
    check(frames(r) == unique);
    VxRange again(compact);
    std::vector<int> reread = frames(again);
    std::sort(reread.begin(), reread.end());
    check(reread == unique);

    VxStringList chunks;
    r.chunk(n, chunks);
    r.partition(n, chunks);
    if (n > 0) {
        std::vector<int> joined;
        for (int i = 0; i < chunks.length(); ++i) {
            VxRange piece(*chunks.get(i));
            const std::vector<int> part = frames(piece);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        std::sort(joined.begin(), joined.end());
        joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
        check(joined == unique);
    }

    VxStringList names;
    VxRange::_patternsplit(order, text, names, kHeavyLimit);
    check(names.length() <= kHeavyLimit);
    return 0;
}
