#ifndef VX_CORE_VXOCTETGROUPS_H
#define VX_CORE_VXOCTETGROUPS_H

#include "core/VxString.h"

// The strict address grammar shared by the dotted IPv4 form and the MAC-address form:
// exactly count groups, each of one or more digits of the base (10, or 16 with either
// letter case) with a value below 256, leading zeros allowed, joined by single
// separators, with nothing before or after. A group stops growing once it is out of
// range, so a long run of zeros stays valid and any other long run fails without
// overflow.
inline int vxOctetDigit(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool vxOctetGroups(const VxString& text, int count, char separator, int base) {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    for (int group = 0; group < count; ++group) {
        if (group > 0) {
            if (i >= n || p[i] != separator) return false;
            ++i;
        }
        const int start = i;
        int v = 0;
        for (; i < n; ++i) {
            const int d = vxOctetDigit(p[i], base);
            if (d < 0) break;
            if (v <= 255) v = v * base + d;
        }
        if (i == start || v > 255) return false;
    }
    return i == n;
}

#endif
