// Multi-section configuration files come from job types' callback libraries and, as path
// maps, from workers' replies. Parsing with reference expansion must never fault nor
// take more than the parse's caps, whatever the headers, parents and references ask
// for; the sections are then read as a callback definition file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/VxConfigFile.h"
#include "core/VxLimits.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "job/VxCallbackList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    VxConfigFile file;
    if (data[0] & 1) file.default_section_name("direct");
    file.parse(text);
    if (data[0] & 2) file.parse(text);  // a second parse adds to the first

    VxStringList names;
    file.keys(names);
    check(names.length() <= 2 * vxlimit::ConfigSections);
    long long bytes = 0;
    for (int i = 0; i < names.length(); ++i) {
        const VxConfig* section = file.config(*names.get(i));
        check(section != nullptr && section->name() == *names.get(i));
        const VxStringList keys = section->optionlist();
        for (int k = 0; k < keys.length(); ++k)
            bytes += section->option(*keys.get(k)).length();
    }
    // Stored bytes plus what expansion may add, per parse.
    check(bytes <= 2 * (vxlimit::ConfigStoreBytes + vxlimit::ConfigExpandBytes));

    VxCallbackList callbacks;
    callbacks._load(file);
    check(callbacks.length() <= names.length());
    for (int i = 0; i < callbacks.length(); ++i)
        check(callbacks.get(i)->code().length() > 0);
    return 0;
}
