// The job record and its lists over arbitrary bytes, in either record form: the first
// byte chooses the record (a job, a job list, a variable list or a variable id list) and
// the form, the rest is the input. Nothing may fault, read past the input or recurse past
// the nesting bound; what the reader took packs to bytes that read back to a record
// writing the same bytes again (or, for records holding a hash, no more bytes), and a
// deep copy of a decoded job writes as many bytes as the job.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzRecordInput.h"
#include "job/VxJob.h"
#include "job/VxVariable.h"
#include "job/VxVariableId.h"

namespace {

constexpr int kRecords = 4;

std::unique_ptr<VxPack> make(int which) {
    switch (which) {
    case 0: return std::make_unique<VxJob>();
    case 1: return std::make_unique<VxJobList>();
    case 2: return std::make_unique<VxVariableList>();
    default: return std::make_unique<VxVariableIdList>();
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
    // Jobs hold hashes (the environment's mounts, the path map) whose entries are written
    // in slot order, and keys that differ only after a NUL byte may keep either text.
    if (input.which <= 1)
        fuzzCheck(second.size() <= first.size());
    else
        fuzzCheck(second == first);

    if (input.which == 0) {
        VxJob& job = static_cast<VxJob&>(*r);
        VxJob copy(job);
        fuzzCheck(fuzzPacked(copy).size() == first.size());
        // Copying a job from its own child lets go of the child only after reading it.
        if (job.children().length() > 0) job = *job.children().get(0);
    }
    return 0;
}
