// Multi-section configuration files come from job types' callback libraries and, as path
// maps, from workers' replies. Parsing with reference expansion must never fault nor
// take more than the parse's caps, whatever the headers, parents and references ask
// for; the sections are then read as a callback definition file.
#include <cstddef>
#include <cstdint>

#include "config/VxConfigFile.h"
#include "config/VxConfigFileTesting.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "job/VxCallbackList.h"
#include "tests/support/FuzzSupport.h"

namespace {

// Each parse runs with caps a hundred times lower than the real ones (which the unit
// tests reach), so that inputs at the caps stay quick and the caps are met often.
const long long kSections = 1000;
const long long kStoreBytes = 2 << 20;
const long long kExpandBytes = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    _vx_config_file_caps(kSections, 10000, kStoreBytes, 10000, kExpandBytes, 10000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    VxConfigFile file;
    if (data[0] & 1) file.default_section_name("direct");
    file.parse(text);
    if (data[0] & 2) file.parse(text);  // a second parse adds to the first

    VxStringList names;
    file.keys(names);
    fuzzCheck(names.length() <= 2 * kSections);
    long long bytes = 0;
    for (int i = 0; i < names.length(); ++i) {
        const VxConfig* section = file.config(*names.get(i));
        fuzzCheck(section != nullptr && section->name() == *names.get(i));
        const VxStringList keys = section->optionlist();
        for (int k = 0; k < keys.length(); ++k)
            bytes += section->option(*keys.get(k)).length();
    }
    // Stored bytes plus what expansion may add, per parse.
    fuzzCheck(bytes <= 2 * (kStoreBytes + kExpandBytes));

    VxCallbackList callbacks;
    callbacks._load(file);
    fuzzCheck(callbacks.length() <= names.length());
    for (int i = 0; i < callbacks.length(); ++i)
        fuzzCheck(callbacks.get(i)->code().length() > 0);
    return 0;
}
