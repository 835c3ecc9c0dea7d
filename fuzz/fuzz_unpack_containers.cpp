// Feeds arbitrary bytes to the binary decoder of a record holding a list of records, a
// string list and a hash of each kind. What was decoded is packed and decoded again:
// the second decode must succeed and give a record that packs to as many bytes (hash
// order may differ, sizes may not).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/TestContainers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> bytes(data, data + size);  // exactly size bytes: overreads are caught
    TestContainerRecord r;
    r.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));

    r.pack();
    std::vector<char> packed(r.packContents(), r.packContents() + r.packSize());
    TestContainerRecord again;
    if (again.unpack(packed.data(), static_cast<int>(packed.size())) != 0) std::abort();
    again.pack();
    if (again.packSize() != static_cast<int>(packed.size())) std::abort();
    return 0;
}
