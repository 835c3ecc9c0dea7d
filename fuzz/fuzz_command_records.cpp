// Command, query, order and result records arrive from peers in the binary record form.
// The first byte picks the class, the rest is decoded; what was decoded is copied (or
// moved) into a fresh record as callers do, and the copy must pack to what the decoded
// record packs, read back, and pack the same again (as many bytes where a hash may
// change its order).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCommandRecords.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::string packed(VxPack& r) {
    r.pack();
    fuzzCheck(!r.packIncomplete());
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

void checkSame(fuzzcommands::Kind kind, const std::string& a, const std::string& b) {
    fuzzCheck(fuzzcommands::hashed(kind) ? a.size() == b.size() : a == b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzzcommands;
    if (size < 1 || size > (1u << 20)) return 0;
    const Kind kind = static_cast<Kind>(data[0] % KindCount);
    std::vector<char> bytes(data + 1, data + size);  // exactly the input: overreads are caught

    std::unique_ptr<VxPack> r = make(kind);
    r->unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    const std::string first = packed(*r);

    std::unique_ptr<VxPack> copy = duplicate(kind, *r);
    std::string second = packed(*copy);
    checkSame(kind, first, second);

    std::unique_ptr<VxPack> again = make(kind);
    fuzzCheck(again->unpack(&second[0], static_cast<int>(second.size())) == VxPack::Unpacked);
    checkSame(kind, second, packed(*again));
    return 0;
}
