// Configuration lists, host-name lists, host statistics and MAC-address lists arrive in
// messages from peers, in the binary or the XML record form. The first byte chooses the
// record and the form; decoding the rest must never fault, and what was decoded must
// pack and decode again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxHostStats.h"
#include "core/VxHostname.h"
#include "core/VxMacAddress.h"
#include "tests/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzRecordRound(data, size, 5, [](int which) -> std::unique_ptr<VxPack> {
        switch (which) {
        case 0: return std::make_unique<VxConfigList>();
        case 1: return std::make_unique<VxConfigHash>();
        case 2: return std::make_unique<VxHostnameList>();
        case 3: return std::make_unique<VxHostStats>();
        default: return std::make_unique<VxMacAddressList>();
        }
    });
}
