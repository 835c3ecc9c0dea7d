// Regular expressions from callers and farm texts: a pattern and a subject, both from the
// input, matched with and without regard to case and with the groups taken. Neither may
// fault or run unbounded, and both ways of matching must agree unless a bound stopped one.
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
    const bool again = re.match(subject, groups);
    // A match stopped by a bound is no match with the matcher's message. The time bound
    // may stop one of the two and not the other; matches that both ran out agree.
    check(error.length() == 0 || !found);
    check(re.error().length() == 0 || !again);
    if (error.length() == 0 && re.error().length() == 0) check(again == found);
    if (!again) {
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
    matchBoth(re, subject);  // compiled once, matched twice
    re.caseless(!caseless);  // compiled again
    const bool found = re.match(subject);
    check(re.error().length() == 0 || !found);
    return 0;
}
