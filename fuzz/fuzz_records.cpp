// Decodes arbitrary bytes as one of the concrete records that travel on their own or
// inside others (path maps, macros, files and file lists, old errors, times, and the
// top-level string list and string hash), in the binary or the XML form. What was read is
// written in the same form and read back: the second read must succeed and write the
// same again. The record is also written in the other form and used as its owner would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/VxLimits.h"
#include "core/VxPath.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRecords.h"

namespace {

// What owners do with a decoded record beyond writing it.
void use(fuzzrecords::Kind kind, VxPack& r, const std::string& tail) {
    using namespace fuzzrecords;
    switch (kind) {
    case PathMap: {
        VxPathMap& map = static_cast<VxPathMap&>(r);
        VxPathMap copy(map);
        const VxStringList& keys = map.directmap_keys();
        for (int i = 0; i < keys.length() && i < 16; ++i) {
            const VxPath path(*keys.get(i));
            fuzzcheck::check(fuzzcheck::sameBytes(path.translate(map), path.translate(copy)));
        }
        break;
    }
    case Macro: {
        // The tail of the input as a text with placeholders: a record followed by bytes
        // the decoder passes over. Each reference copies a value, so a long tail and long
        // values could ask for gigabytes; the expansion's own bounds keep it small.
        VxMacro& macro = static_cast<VxMacro&>(r);
        const VxString text(tail.data(), static_cast<int>(tail.size()));
        fuzzcheck::check(macro.parse(text).length() <= vxlimit::MacroTextBytes);
        macro.set([](const VxString& name, VxString& out) -> unsigned char {
            out = name;
            return name.length() % 2;
        });
        const VxString expanded = macro.parse(text);
        if (!text.haschar('$')) fuzzcheck::check(fuzzcheck::sameBytes(expanded, text));
        break;
    }
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzzrecords;
    if (size < 1 || size > (1u << 20)) return 0;
    const Kind kind = kindOf(data[0]);
    const bool xml = xmlOf(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::unique_ptr<VxPack> r = make(kind);
    read(*r, bytes, xml);
    std::string first = written(*r, xml);
    std::unique_ptr<VxPack> again = make(kind);
    if (read(*again, first, xml) != 0) std::abort();
    checkSame(kind, first, written(*again, xml));

    written(*r, !xml);
    use(kind, *r, bytes);
    return 0;
}
