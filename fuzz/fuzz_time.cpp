// Time texts, as users type them and as records print them: the tokenizer and both
// readers over arbitrary text, and the printed form of any value read back to that value.
// The input: eight bytes of a 64-bit number (big-endian), then the text.
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"
#include "fuzz/FuzzCheck.h"

using fuzzcheck::check;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void checkTokens(const VxString& text) {
    VxStringList tokens;
    vx_time_tokenize(text, tokens);
    long long total = 0;
    for (int i = 0; i < tokens.length(); ++i) {
        const VxString* t = tokens.get(i);
        check(t->length() > 0);
        total += t->length();
        for (int j = 0; j < t->length(); ++j) {
            const char c = t->get(j);
            check(!isBlank(c));
            check((c != ',' && c != ':') || t->length() == 1);  // separators stand alone
        }
    }
    check(total <= text.length());
}

// The printed form of a set time reads back to it, in local time and in UTC alike
// (the process runs in UTC).
void checkPrinted(int value) {
    if (value == 0) return;  // unset prints "None"
    const VxTime t(value);
    const VxString printed = t.ascii();
    VxTime local(1), utc(1);
    local.ascii(printed);
    utc.ascii_utc(printed);
    check(local.value() == value && utc.value() == value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Local time is UTC, so that every printed time reads back to the same value.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 65536) return 0;
    uint64_t raw = 0;
    for (int i = 0; i < 8; ++i)
        raw = (raw << 8) | data[i];
    const int64_t wide = static_cast<int64_t>(raw);
    const int value = static_cast<int>(static_cast<int32_t>(raw & 0xffffffffu));
    const VxString text(reinterpret_cast<const char*>(data + 8), static_cast<int>(size - 8));

    checkTokens(text);

    // Text that does not read leaves the value as it was; what reads prints and reads back.
    VxTime local(value), utc(value);
    local.ascii(text);
    utc.ascii_utc(text);
    check(local.value() == utc.value());
    checkPrinted(value);
    checkPrinted(local.value());

    // Unix seconds clamp to the 32-bit field.
    const int64_t lowest = VxTime::EPOCH + INT_MIN, highest = VxTime::EPOCH + INT_MAX;
    const int64_t clamped = wide < lowest ? lowest : wide > highest ? highest : wide;
    check(VxTime(wide, 1).unixvalue() == clamped);
    VxTime set;
    set.unixvalue(wide);
    check(set.unixvalue() == clamped);
    check(VxTime(wide, 0).value() == (wide < INT_MIN ? INT_MIN : wide > INT_MAX ? INT_MAX : wide));

    const VxTime t(value);
    t.counter();
    t.day();
    t.hour();
    return 0;
}
