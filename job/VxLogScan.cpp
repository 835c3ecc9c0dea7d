#include "job/VxLogScan.h"

#include <cstring>

namespace {

// Calls f(name, second) for each line of a work map with at least four fields, name and
// second being its fourth and second field (carriage returns removed), until f returns
// false.
template <class F>
void eachMapLine(const char* text, size_t length, F f) {
    std::string line;
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* stop = lf ? lf : end;
        line.clear();
        for (const char* q = p; q < stop; ++q)
            if (*q != '\r') line += *q;
        p = lf ? lf + 1 : end;

        // Field starts: up to the fifth, enough to tell the fourth and where it ends.
        size_t start[5];
        int fields = 0;
        size_t at = 0;
        start[fields++] = 0;
        while (fields < 5) {
            size_t tab = line.find('\t', at);
            if (tab == std::string::npos) break;
            start[fields++] = tab + 1;
            at = tab + 1;
        }
        // Four fields: the fourth must not be an empty last field.
        if (fields < 4) continue;
        const size_t fourthEnd = fields == 5 ? start[4] - 1 : line.size();
        if (fields == 4 && fourthEnd == start[3]) continue;
        const std::string name = line.substr(start[3], fourthEnd - start[3]);
        const std::string second = line.substr(start[1], start[2] - 1 - start[1]);
        if (!f(name, second)) return;
    }
}

int readInt(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())).integervalue(); }

}  // namespace

int _vx_log_readmap(const char* text, size_t length, const VxString& workname) {
    const std::string wanted(workname.value(), static_cast<size_t>(workname.length()));
    int found = -1;
    eachMapLine(text, length, [&](const std::string& name, const std::string& second) {
        if (name != wanted) return true;
        found = readInt(second);
        return false;
    });
    return found;
}

void _vx_log_mapindex(const char* text, size_t length, VxLogMapIndex& wanted) {
    size_t left = wanted.size();
    if (left == 0) return;
    eachMapLine(text, length, [&](const std::string& name, const std::string& second) {
        auto it = wanted.find(name);
        if (it == wanted.end() || it->second.found) return true;
        it->second.found = true;
        it->second.subid = readInt(second);
        return --left > 0;
    });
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
    const int bStart = aEnd < n ? aEnd + 1 : aEnd;
    const int bEnd = digits(bStart);
    if (bEnd == bStart) return false;
    const int eStart = bEnd < n ? bEnd + 1 : bEnd;
    if (eStart == n) return false;
    if (VxString(p, aEnd).integervalue() != jobid) return false;
    if (n - eStart != ext.length() ||
        std::memcmp(p + eStart, ext.value(), static_cast<size_t>(ext.length())) != 0)
        return false;
    sub = VxString(p + bStart, bEnd - bStart).integervalue();
    return true;
}
