#ifndef VX_FUZZ_FUZZCHECK_H
#define VX_FUZZ_FUZZCHECK_H

// Checks shared by the fuzz targets: a broken rule stops the run like a sanitizer report.
#include <cstdlib>
#include <cstring>

#include "core/VxString.h"

namespace fuzzcheck {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Equal bytes, NULs included (string equality stops at the first NUL).
inline bool sameBytes(const VxString& a, const VxString& b) {
    return a.length() == b.length() &&
           std::memcmp(a.value(), b.value(), static_cast<size_t>(a.length())) == 0;
}

inline bool sameBytes(const VxString& a, const char* p, int n) {
    return a.length() == n && std::memcmp(a.value(), p, static_cast<size_t>(n)) == 0;
}

}  // namespace fuzzcheck

#endif
