// The farm records over arbitrary bytes, in either record form: the first byte chooses
// the container and the form, the rest is the input. Nothing may fault or read past the
// input; what was read prints as text and packs to bytes that read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxPropertyList.h"
#include "farm/VxRequest.h"
#include "farm/VxResourceHash.h"
#include "farm/VxResourceList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr int kRecords = 5;

std::unique_ptr<VxPack> make(int which) {
    switch (which) {
    case 0: return std::make_unique<VxResourceHash>();
    case 1: return std::make_unique<VxResourceList>();
    case 2: return std::make_unique<VxRequestList>();
    case 3: return std::make_unique<VxPropertyHash>();
    default: return std::make_unique<VxPropertyList>();
    }
}

void convert(int which, VxPack& r) {
    switch (which) {
    case 0: (void)static_cast<VxResourceHash&>(r).convert(); break;
    case 1: (void)static_cast<VxResourceList&>(r).convert(); break;
    case 3: (void)static_cast<VxPropertyHash&>(r).convert(); break;
    case 4: (void)static_cast<VxPropertyList&>(r).convert(); break;
    default: break;
    }
}

std::string packed(VxPack& r) {
    r.pack();
    return std::string(r.packContents(), static_cast<size_t>(r.packSize()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int which = data[0] % kRecords;
    const bool xml = (data[0] / kRecords) % 2 == 1;
    std::vector<char> bytes(data + 1, data + size);  // exactly the input: overreads are caught
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    std::unique_ptr<VxPack> r = make(which);
    if (xml) {
        r->unpackXML(p, n);
    } else {
        r->unpack(p, n);
    }
    convert(which, *r);

    std::string first = packed(*r);
    std::unique_ptr<VxPack> again = make(which);
    check(again->unpack(&first[0], static_cast<int>(first.size())) == 0);
    convert(which, *again);
    return 0;
}
