// Path maps arrive as text in settings and in a worker's reply. Reading must never
// fault; the text form written back must read back as the same pairs in the same order,
// for every pair some form of the text carries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/VxPathMapText.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool sameBytes(const VxString& a, const VxString& b) {
    return a.length() == b.length() &&
           std::memcmp(a.value(), b.value(), static_cast<size_t>(a.length())) == 0;
}

// Whether a written pair reads back: no byte the reader stops at or removes (control
// bytes other than TAB), no "$" in a to-path (a reference), and neither path a lone
// double quote (read as the closing quote).
bool carried(const VxString& path, bool toPath) {
    if (path.length() == 1 && path.value()[0] == '"') return false;
    for (int i = 0; i < path.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path.value()[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F || (toPath && c == '$')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    VxPathMap map;
    VxPathMapText::revert(map, reinterpret_cast<const char*>(data), static_cast<int>(size));
    const VxStringList& keys = map.directmap_keys();
    check(keys.length() == map.directmap().length());

    const VxString text = VxPathMapText::convert(map);
    VxPathMap back;
    VxPathMapText::parse(back, text);
    const VxStringList& backKeys = back.directmap_keys();

    // Pairs up to the first one that no form carries come back; when there is none,
    // all of them, and nothing else.
    int carriedPairs = 0;
    while (carriedPairs < keys.length()) {
        const VxString& from = *keys.get(carriedPairs);
        if (!carried(from, false) || !carried(*map.directmap().get(from), true)) break;
        ++carriedPairs;
    }
    check(backKeys.length() >= carriedPairs);
    for (int i = 0; i < carriedPairs; ++i) {
        const VxString& from = *keys.get(i);
        check(sameBytes(*backKeys.get(i), from));
        const VxString* to = back.directmap().get(from);
        check(to != nullptr && sameBytes(*to, *map.directmap().get(from)));
    }
    if (carriedPairs == keys.length()) {
        check(backKeys.length() == keys.length());
        check(sameBytes(VxPathMapText::convert(back), text));
    }
    return 0;
}
