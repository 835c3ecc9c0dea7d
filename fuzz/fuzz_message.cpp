// Unpacks the input as a message, whose content the factory makes from the class number
// the input names, then clears it, packs it and unpacks that again: the second reading
// must give the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxString.h"
#include "net/VxMessage.h"

namespace {

bool same(VxMessage& a, VxMessage& b) {
    return a.tag() == b.tag() && a.user() == b.user() && a.domain() == b.domain() &&
           a.vexodomain() == b.vexodomain() && a.vexoregion() == b.vexoregion() &&
           a.version() == b.version() && a.contenttype() == b.contenttype() &&
           a.macaddress().value() == b.macaddress().value() &&
           (a.content() == nullptr) == (b.content() == nullptr);
}

}  // namespace

// Unregistered classes and copies are logged; the log would drown the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx_debug_filename(VxString("/dev/null"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> bytes(data, data + size);
    VxMessage m;
    m.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    if (m.content() != nullptr && m.content()->type() != m.contenttype()) std::abort();

    m.pack();
    if (m.packIncomplete()) std::abort();
    std::string packed(m.packContents(), static_cast<size_t>(m.packSize()));
    VxMessage again;
    again.unpack(&packed[0], static_cast<int>(packed.size()));
    if (!same(m, again)) std::abort();

    m.clear();
    if (m.content() != nullptr) std::abort();
    m.pack();
    std::string bare(m.packContents(), static_cast<size_t>(m.packSize()));
    VxMessage third;
    third.unpack(&bare[0], static_cast<int>(bare.size()));
    if (!same(m, third)) std::abort();
    return 0;
}
