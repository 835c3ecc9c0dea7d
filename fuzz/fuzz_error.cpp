// Decodes arbitrary bytes as an error record, in the binary and in the XML record form,
// then renders its message and packs it again, as a client does with a peer's reply.
#include "core/VxError.h"

#include <cstdint>
#include <vector>

namespace {

void exercise(VxError& e) {
    VxString message = e.value();
    (void)message;
    e.pack();
    e.packXML();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> bytes(data, data + size);
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());

    VxError binary;
    binary.unpack(p, n);
    exercise(binary);

    std::vector<char> again(data, data + size);
    VxError xml;
    xml.unpackXML(again.empty() ? nullptr : again.data(), n);
    exercise(xml);
    return 0;
}
