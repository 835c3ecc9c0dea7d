/*
 * Copies one user's group rights, lists their wire fields and converts between the mask with its
 * group name and the "mask:group" text. Writing and reading that text are inverses, since the mask
 * is decimal and the first colon ends it.
 */
#include "farm/VxGroupAccess.h"

#include <cstring>

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxGroupAccess& VxGroupAccess::copy(const VxGroupAccess& other) {
    if (this == &other) return *this;
    _user = other._user;
    _name = other._name;
    _access = other._access;
    _valid = other._valid;
    _lastupdate = other._lastupdate;
    return *this;
}

VxString VxGroupAccess::fullname() const {
    VxString text(_access);
    text += ':';
    text += _name;
    return text;
}

void VxGroupAccess::fullname(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    const void* colon = n > 0 ? std::memchr(p, ':', static_cast<size_t>(n)) : nullptr;
    // For "12:lighting" the colon is at 2; without a colon, at is the full length and the whole
    // text is read as the mask.
    const int at = colon ? static_cast<int>(static_cast<const char*>(colon) - p) : n;
    _access = (colon ? VxString(p, at) : text).integervalue();
    _name.clear();
    // Skips the colon itself; "12:" has nothing after it, so the name stays cleared.
    if (colon && at + 1 < n) _name.append(p + at + 1, n - at - 1);
}

int VxGroupAccess::type() { return vxtype::VxGroupAccess; }

VxString VxGroupAccess::typeXML() { return VxString(vxxml::VxGroupAccess); }

const VxFieldTable& VxGroupAccess::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxGroupAccess::_user>(5, "user"),
        vxfield<&VxGroupAccess::_name>(1, "name"),
        vxfield<&VxGroupAccess::_access>(2, "access"),
        vxfield<&VxGroupAccess::_valid>(3, "valid"),
        vxfield<&VxGroupAccess::_lastupdate>(4, "lastupdate"),
    };
    return table;
}
