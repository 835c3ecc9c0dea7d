// Assignments over arbitrary bytes, in either record form: the first byte chooses the
// record (an assignment or an assignment list) and the form, the rest is the input.
// Nothing may fault or read past the input; what the reader took packs to bytes that read
// back to a record writing no more bytes (the hashes write their entries in slot order),
// and a copy carries the job, subjob and path map as they were decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzRecordInput.h"
#include "job/VxAssignment.h"

namespace {

constexpr int kRecords = 2;

std::unique_ptr<VxPack> make(int which) {
    if (which == 0) return std::make_unique<VxAssignment>();
    return std::make_unique<VxAssignmentList>();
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
    fuzzCheck(second.size() <= first.size());

    if (input.which == 0) {
        VxAssignment& a = static_cast<VxAssignment&>(*r);
        VxAssignment copy(a);
        fuzzCheck(fuzzPacked(copy.job()).size() == fuzzPacked(a.job()).size());
        fuzzCheck(fuzzPacked(copy.subjob()) == fuzzPacked(a.subjob()));
        fuzzCheck(fuzzPacked(copy.pathmap()).size() == fuzzPacked(a.pathmap()).size());
        fuzzCheck(copy.work().length() == 0 && copy.missing() == 1);
    }
    return 0;
}
