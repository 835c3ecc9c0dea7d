// Reads the input as a whole TCP frame from a peer: restores the body, unpacks it as a
// message (whose content the factory makes from the class number the body names) and
// frees both. A small frame may restore to megabytes of items: the decode must stay
// within its memory budget and end without a fault, whatever the frame holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxString.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"

// Unregistered classes are logged; the log would drown the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx_debug_filename(VxString("/dev/null"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exactly size bytes: overreads are caught
    int length, err, version;
    char* body = vxframe::readFrame(bytes.empty() ? nullptr : bytes.data(), size, length, err, version);
    if ((body == nullptr) == (err == vxframe::None)) std::abort();
    if (body == nullptr) return 0;
    VxMessage m;
    m.unpack(body, length);
    if (m.content() != nullptr && m.content()->type() != m.contenttype()) std::abort();
    delete[] body;
    return 0;
}
