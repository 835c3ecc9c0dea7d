// Paths in a job type's "job.conf" are made full paths against the type's directory. Any
// directory and value must resolve without fault: a full path to itself, anything else to
// the directory, one "/" and the value. The first byte splits the input in two.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/VxJobConfig.h"
#include "core/VxPath.h"
#include "core/VxString.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::string bytes(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    std::vector<char> input(data + 1, data + size);
    const int n = static_cast<int>(input.size());
    const int split = static_cast<int>(static_cast<long long>(n) * data[0] / 255);
    const char* p = input.empty() ? "" : input.data();
    const VxString directory(p, split);
    const VxString value(p + split, n - split);

    const std::string resolved = bytes(vx_job_config_resolve_path(directory, value));
    if (VxPath(value).isFullPath()) {
        check(resolved == bytes(value));
    } else {
        std::string expected = bytes(directory);
        if (expected.empty() || expected.back() != '/') expected += '/';
        check(resolved == expected + bytes(value));
    }
    return 0;
}
