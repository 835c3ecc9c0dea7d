/*
 * Copies an option and matches abbreviations against its name.
 */
#include "farm/VxOption.h"

#include <cstring>

#include "core/VxTypeCodes.h"

VxOption& VxOption::copy(const VxOption& other) {
    if (this == &other) return *this;
    _name = other._name;
    _tag = other._tag;
    _exists = other._exists;
    return *this;
}

int VxOption::match(const VxString& text) const {
    const int n = text.length();
    // Empty or over-long text fails first, which also keeps memcmp within both lengths; for the
    // name "verbose", "verb" gives 4 and "verbs" gives 0.
    if (n == 0 || n > _name.length()) return 0;
    return std::memcmp(text.value(), _name.value(), static_cast<size_t>(n)) == 0 ? n : 0;
}

int VxOption::type() { return vxtype::VxOption; }

VxString VxOption::typeXML() { return VxString(vxxml::VxOption); }
