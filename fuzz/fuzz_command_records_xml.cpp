// The same records in the XML record form: the first byte picks the class, the rest is
// read as an XML document; what was read is written again, wrapped as a document holds
// it, and must read back and write as much text again. An order's lock element is named
// "2", which no XML reader takes, so an order's own text never reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCommandRecords.h"
#include "tests/support/FuzzSupport.h"

namespace {

std::string document(fuzzcommands::Kind kind, VxPack& r) {
    fuzzcommands::xmlSafe(kind, r);
    r.packXML();
    fuzzCheck(!r.packIncomplete());
    return "<pack>\n" + std::string(r.packContents(), static_cast<size_t>(r.packSize())) + "\n</pack>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzzcommands;
    if (size < 1 || size > (1u << 20)) return 0;
    const Kind kind = static_cast<Kind>(data[0] % KindCount);
    std::vector<char> text(data + 1, data + size);  // exactly the input: overreads are caught

    std::unique_ptr<VxPack> r = make(kind);
    const int code = r->unpackXML(text.empty() ? nullptr : text.data(), static_cast<int>(text.size()));
    fuzzCheck(code == 0 || code == 1 || code == 3 || code == 4);

    std::string first = document(kind, *r);
    std::unique_ptr<VxPack> again = make(kind);
    const int second = again->unpackXML(&first[0], static_cast<int>(first.size()));
    if (lockedInXML(kind)) {
        fuzzCheck(second == VxPack::UnpackXMLMalformed);
        return 0;
    }
    fuzzCheck(second == VxPack::UnpackedXML);
    fuzzCheck(document(kind, *again).size() == first.size());
    return 0;
}
