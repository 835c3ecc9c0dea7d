// Configuration lists, host-name lists, host statistics and MAC-address lists arrive in
// messages from peers, in the binary or the XML record form. The first byte chooses the
// record and the form; decoding the rest must never fault, and what was decoded must
// pack and decode again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxHostStats.h"
#include "core/VxHostname.h"
#include "core/VxMacAddress.h"

namespace {

std::unique_ptr<VxPack> make(int which) {
    switch (which) {
    case 0: return std::make_unique<VxConfigList>();
    case 1: return std::make_unique<VxConfigHash>();
    case 2: return std::make_unique<VxHostnameList>();
    case 3: return std::make_unique<VxHostStats>();
    default: return std::make_unique<VxMacAddressList>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int which = data[0] % 5;
    const bool xml = (data[0] / 5) % 2 == 1;
    std::vector<char> bytes(data + 1, data + size);  // exactly the bytes: overreads are caught
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    std::unique_ptr<VxPack> record = make(which);
    if (xml) {
        record->unpackXML(p, n);
    } else {
        record->unpack(p, n);
    }

    record->pack();
    std::vector<char> packed(record->packContents(), record->packContents() + record->packSize());
    std::unique_ptr<VxPack> again = make(which);
    if (again->unpack(packed.data(), static_cast<int>(packed.size())) != 0) std::abort();
    record->packXML();
    return 0;
}
