// Path maps arrive as text in settings and in a worker's reply. Reading must never
// fault; the text form written back must read back as the same pairs in the same order
// when some form of the text carries every pair.
#include <cstddef>
#include <cstdint>

#include "config/VxConfigFileTesting.h"
#include "config/VxPathMapText.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "tests/support/FuzzSupport.h"

namespace {

// Whether a written path reads back: no byte the reader stops at or removes (control
// bytes other than TAB), no "$" in a to-path (a reference), and not a lone double quote
// (read as the closing quote).
bool carried(const VxString& path, bool toPath) {
    if (path.length() == 1 && path.value()[0] == '"') return false;
    for (int i = 0; i < path.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path.value()[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F || (toPath && c == '$')) return false;
    }
    return true;
}

}  // namespace

// Each parse runs with caps a hundred times lower than the real ones (which the unit
// tests reach), so that inputs at the caps stay quick and the caps are met often.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    _vx_config_file_caps(1000, 10000, 2 << 20, 10000, 1 << 20, 10000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    VxPathMap map;
    map.revert(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const VxStringList& keys = map.directmap_keys();
    fuzzCheck(keys.length() == map.directmap().length());

    const VxString text = map.convert();
    VxPathMap back;
    back.parse(text);
    const VxStringList& backKeys = back.directmap_keys();

    // When every pair is carried, all of them come back, in order and nothing else, and
    // are written the same again. A pair that no form carries is written as it always
    // was, and a line break in it can make the rest of its line a pair of its own, which
    // may replace an earlier to-path: then only the from-paths before it are sure to
    // come back, in order.
    int carriedPairs = 0;
    while (carriedPairs < keys.length()) {
        const VxString& from = *keys.get(carriedPairs);
        if (!carried(from, false) || !carried(*map.directmap().get(from), true)) break;
        ++carriedPairs;
    }
    fuzzCheck(backKeys.length() >= carriedPairs);
    for (int i = 0; i < carriedPairs; ++i)
        fuzzCheck(sameBytes(*backKeys.get(i), *keys.get(i)));
    if (carriedPairs == keys.length()) {
        fuzzCheck(backKeys.length() == keys.length());
        for (int i = 0; i < keys.length(); ++i) {
            const VxString* to = back.directmap().get(*keys.get(i));
            fuzzCheck(to != nullptr && sameBytes(*to, *map.directmap().get(*keys.get(i))));
        }
        fuzzCheck(sameBytes(back.convert(), text));
    }
    return 0;
}
