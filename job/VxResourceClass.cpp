/*
 * Maps resource class codes to words and back through one table, and uses it to build and split
 * full names.
 */
#include "job/VxResourceClass.h"

#include "expr/VxExpression.h"

namespace {

// Indexed by code.
const char* const kWords[] = {
    "unknown", "unlimited",     "host",        "global",       "scoped",
    "license", "scopedlicense", "global_host", "license_host",
};
constexpr int kCodes = static_cast<int>(sizeof kWords / sizeof kWords[0]);

}  // namespace

const char* VxResourceClass::word(int cls) {
    return cls >= 1 && cls < kCodes ? kWords[cls] : kWords[Unknown];
}

int VxResourceClass::code(const VxString& word) {
    // Code 0 is not searched: "unknown" ends at Unknown like every unmatched word.
    for (int cls = 1; cls < kCodes; ++cls)
        if (word == VxString(kWords[cls])) return cls;
    return Unknown;
}

VxString VxResourceClass::fullname(int cls, const VxString& name) {
    VxString text(word(cls));
    text += '.';
    text += name;
    return text;
}

void VxResourceClass::split(const VxString& fullname, int& cls, VxString& name) {
    VxString left, right;
    VxExpression::splitperiod(fullname, left, right);
    // An unmatched word is not kept, so "foo.bar" becomes class Unknown with name "bar" and prints
    // as "unknown.bar".
    cls = code(left);
    name = right;
}
