// A host's resource accounting over arbitrary texts. The input holds three slices split
// at line feeds: the host's resource text, a job's reservation text and the allocations
// of the instance that ran. The host accepts the job, then releases it for that instance;
// neither may fault or take more than linear work. The whole input is also read as the
// text of a group grant, whose printed form must read back as the same mask and name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "farm/VxGroupAccess.h"
#include "farm/VxHost.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"
#include "tests/support/FuzzSupport.h"

namespace {

// The slice of text from at to the next line feed (or the end); at moves past it.
VxString slice(const std::string& text, size_t& at) {
    if (at >= text.size()) return VxString();
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    VxString piece(text.data() + at, static_cast<int>(end - at));
    at = end + 1;
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    const VxString resources = slice(text, at);
    const VxString reservations = slice(text, at);
    const VxString allocations = slice(text, at);

    VxHost host;
    host.resources(resources);
    VxJob job;
    job.reservations(reservations);
    VxSubjob subjob;
    subjob.allocations(allocations);
    host.accept(job);
    host.release(job, subjob);

    VxGroupAccess grant;
    grant.fullname(VxString(text.data(), static_cast<int>(size)));
    VxGroupAccess back;
    back.fullname(grant.fullname());
    fuzzCheck(back.access() == grant.access());
    fuzzCheck(sameBytes(back.name(), grant.name()));
    return 0;
}
