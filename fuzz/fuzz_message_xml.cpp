// Reads the input as a message's XML form into a message whose content record (of the
// factory class chosen by the first byte) is attached beforehand, then writes what was
// read and reads it again into a like message: the second reading must succeed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxString.h"
#include "core/VxTypeCodes.h"
#include "net/VxMessage.h"
#include "net/VxMessageFactory.h"

// Unregistered classes and copies are logged; the log would drown the fuzzer's output.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vx_debug_filename(VxString("/dev/null"), 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    static const std::vector<int> numbers = vxfactory::numbers();
    const int number = numbers[data[0] % numbers.size()];
    std::vector<char> text(data + 1, data + size);
    VxMessage m;
    m.content(VxMessage::mapobj(number));
    int code = m.unpackXML(text.empty() ? nullptr : text.data(), static_cast<int>(text.size()));
    if (code != 0 && code != 1 && code != 3 && code != 4) std::abort();
    if (m.content() == nullptr || m.contenttype() != number) std::abort();

    m.packXML();
    std::string doc =
        "<pack>\n" + std::string(m.packContents(), static_cast<size_t>(m.packSize())) + "\n</pack>";
    VxMessage again;
    again.content(VxMessage::mapobj(number));
    // An order writes its lock under the element name "2", which no XML reader accepts:
    // its own text never reads back.
    const bool order = number == vxtype::VxOrder || number == vxtype::VxAdminOrder;
    const int reread = again.unpackXML(&doc[0], static_cast<int>(doc.size()));
    if (reread != (order ? 4 : 0)) std::abort();
    if (order) return 0;
    if (again.tag() != m.tag() || again.version() != m.version()) std::abort();
    return 0;
}
