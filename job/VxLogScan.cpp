/*
 * Looks up names in a work map held in memory, by running VxLogMapReader over it as a single
 * piece, and takes directory entry names apart.
 */
#include "job/VxLogScan.h"

#include <cstring>

int _vx_log_readmap(const char* text, size_t length, const VxString& workname) {
    VxLogMapIndex index;
    // The reader only finds entries and never inserts or erases, so this reference sees the subid
    // it writes.
    VxLogMapEntry& entry = index[std::string(workname.value(), static_cast<size_t>(workname.length()))];
    _vx_log_mapindex(text, length, index);
    return entry.subid;
}

void _vx_log_mapindex(const char* text, size_t length, VxLogMapIndex& wanted) {
    VxLogMapReader reader(wanted);
    reader.feed(text, length);
    reader.finish();
}

bool _vx_log_entry(const VxString& name, int jobid, const VxString& ext, int& sub) {
    const char* p = name.value();
    const int n = name.length();
    auto digits = [&](int from) {
        int i = from;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            ++i;
        return i;
    };
    const int aEnd = digits(0);
    if (aEnd == 0) return false;
    // For "12_3.log" aEnd is 2, bStart 3, bEnd 4 and eStart 5, leaving "log" to compare with ext.
    const int bStart = aEnd < n ? aEnd + 1 : aEnd;
    const int bEnd = digits(bStart);
    if (bEnd == bStart) return false;
    const int eStart = bEnd < n ? bEnd + 1 : bEnd;
    if (eStart == n) return false;
    if (VxString(p, aEnd).integervalue() != jobid) return false;
    if (n - eStart != ext.length() ||
        std::memcmp(p + eStart, ext.value(), static_cast<size_t>(ext.length())) != 0)
        return false;
    // sub is written only here, so a rejected name leaves the caller's value alone.
    sub = VxString(p + bStart, bEnd - bStart).integervalue();
    return true;
}
