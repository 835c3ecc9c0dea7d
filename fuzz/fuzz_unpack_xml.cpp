// Feeds arbitrary text to the XML record reader of a record holding every member kind, a
// nested record, a list of records, a string list and a hash of each kind. What was read
// is written again and read back: that second read must succeed and write the same
// amount of text (hash order may differ, sizes may not).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestContainers.h"

namespace {

std::string written(TestContainerRecord& r) {
    // A char read from a multi-byte character is a lone byte that XML cannot hold.
    if (static_cast<unsigned char>(r.letter) >= 0x80 || (r.letter > 0 && r.letter < 0x20)) r.letter = 'x';
    r.packXML();
    return "<pack>\n" + std::string(r.packContents(), static_cast<size_t>(r.packSize())) + "\n</pack>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text(data, data + size);  // exactly size bytes: overreads are caught
    TestContainerRecord r;
    int code = r.unpackXML(text.empty() ? nullptr : text.data(), static_cast<int>(text.size()));
    if (code != 0 && code != 1 && code != 3 && code != 4) std::abort();

    std::string first = written(r);
    TestContainerRecord again;
    if (again.unpackXML(&first[0], static_cast<int>(first.size())) != 0) std::abort();
    if (written(again).size() != first.size()) std::abort();
    return 0;
}
