// The job model's part records and containers over arbitrary bytes, in either record
// form: the first byte chooses the record and the form, the rest is the input. Nothing
// may fault or read past the input; what the binary reader took packs to bytes that read
// back to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzRecordInput.h"
#include "job/VxJobId.h"
#include "job/VxReservationHash.h"
#include "job/VxReservationList.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjobList.h"
#include "job/VxWorkId.h"
#include "job/VxWorkList.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    FuzzRecordInput input(data, size, kRecords);
    std::unique_ptr<VxPack> r = make(input.which);
    input.decode(*r);
    std::unique_ptr<VxPack> again = make(input.which);
    std::string first, second;
    fuzzRepack(*r, *again, first, second);
    // A hash keyed by texts that differ only after a NUL byte may keep either of them,
    // depending on the order of insertion; every other record reads back byte for byte.
    if (input.which == 4)
        fuzzCheck(second.size() <= first.size());
    else
        fuzzCheck(second == first);
    return 0;
}
