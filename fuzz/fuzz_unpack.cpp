// Feeds arbitrary bytes to the binary record decoder of a record holding every value
// type, records nested two levels deep and fields that share an id, then packs what was
// decoded and decodes it again: the second decode must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/TestRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> bytes(data, data + size);  // exactly size bytes: overreads are caught
    TestSharedRecord r;
    r.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));

    r.pack();
    std::vector<char> packed(r.packContents(), r.packContents() + r.packSize());
    TestSharedRecord again;
    if (again.unpack(packed.data(), static_cast<int>(packed.size())) != 0) std::abort();
    again.pack();
    if (again.packSize() != r.packSize() ||
        std::memcmp(again.packContents(), r.packContents(), packed.size()) != 0)
        std::abort();
    return 0;
}
