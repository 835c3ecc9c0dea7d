// Regular expressions from callers and farm texts: a pattern and a subject, both from the
// input, matched with and without regard to case and with the groups taken. Neither may
// fault or run unbounded, and both ways of matching must agree.
//
// The input: an options byte (bit 0 caseless first), then the pattern up to the first
// NUL byte, then the subject (NUL bytes included).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxRegEx.h"
#include "fuzz/FuzzCheck.h"

using fuzzcheck::check;

namespace {

// Room the wrapper has for groups: 33 beyond the whole match.
const int kMostGroups = 33;

void matchBoth(VxRegEx& re, const VxString& subject) {
    const bool found = re.match(subject);
    const VxString error = re.error();
    VxStringList groups;
    check(re.match(subject, groups) == found);
    check(fuzzcheck::sameBytes(re.error(), error));
    if (!found) {
        check(groups.length() == 0);
        return;
    }
    check(groups.length() <= kMostGroups);
    for (int i = 0; i < groups.length(); ++i)
        check(groups.get(i)->length() <= subject.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const bool caseless = data[0] & 1;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t left = size - 1;
    const char* nul = static_cast<const char*>(std::memchr(rest, 0, left));
    const size_t patternLength = nul ? static_cast<size_t>(nul - rest) : left;
    const VxString pattern(rest, static_cast<int>(patternLength));
    const size_t subjectStart = nul ? patternLength + 1 : left;
    const VxString subject(rest + subjectStart, static_cast<int>(left - subjectStart));

    VxRegEx re(pattern);
    re.caseless(caseless);
    matchBoth(re, subject);
    matchBoth(re, subject);  // compiled once, matched again
    re.caseless(!caseless);
    matchBoth(re, subject);
    return 0;
}
