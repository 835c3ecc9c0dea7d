// The job model's part records and containers over arbitrary bytes, in either record
// form: the first byte chooses the record and the form, the rest is the input. Nothing
// may fault or read past the input; what the binary reader took packs to bytes that read
// back to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"
#include "job/VxJobId.h"
#include "job/VxReservationHash.h"
#include "job/VxReservationList.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjobList.h"
#include "job/VxWorkId.h"
#include "job/VxWorkList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr int kRecords = 7;

std::unique_ptr<VxPack> make(int which) {
    switch (which) {
    case 0: return std::make_unique<VxSubjobList>();
    case 1: return std::make_unique<VxWorkList>();
    case 2: return std::make_unique<VxJobIdList>();
    case 3: return std::make_unique<VxWorkIdList>();
    case 4: return std::make_unique<VxReservationHash>();
    case 5: return std::make_unique<VxReservationList>();
    default: return std::make_unique<VxStatusTally>();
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
        r->packXML();
    } else {
        r->unpack(p, n);
    }

    std::string first = packed(*r);
    std::unique_ptr<VxPack> again = make(which);
    check(again->unpack(&first[0], static_cast<int>(first.size())) == 0);
    const std::string second = packed(*again);
    // A hash keyed by texts that differ only after a NUL byte may keep either of them,
    // depending on the order of insertion; every other record reads back byte for byte.
    if (which == 4)
        check(second.size() <= first.size());
    else
        check(second == first);
    return 0;
}
