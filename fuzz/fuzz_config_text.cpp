// Configuration texts come from site files, users' files and the supervisor. Reading
// must never fault; the text form written back must read back as the same options
// (every option whose value some written form holds, and no other); merging into a
// template, the second slice of the input, must never fault either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/VxConfig.h"
#include "core/VxString.h"
#include "core/VxStringList.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool sameBytes(const VxString& a, const VxString& b) {
    return a.length() == b.length() &&
           std::memcmp(a.value(), b.value(), static_cast<size_t>(a.length())) == 0;
}

// Whether the value reads back from one of the written forms: bare, "...", '...', {...}.
bool someFormHolds(const VxString& v) {
    const char* p = v.value();
    const int n = v.length();
    bool bare = !(n > 0 && (p[0] == '"' || p[0] == '\'' || p[0] == '{'));
    for (int i = 0; i < n && bare; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        bare = !(c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c >= 0x80);
    }
    if (bare) return true;
    if (v.haschar('\r')) return false;
    if (!v.haschar('\n') && (!v.haschar('"') || !v.haschar('\''))) return true;
    long long depth = 1;
    for (int i = 0; i < n; ++i) {
        if (p[i] == '{') ++depth;
        if (p[i] == '}' && --depth == 0) return false;
    }
    return depth == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int n = static_cast<int>(size - 1);
    const int split = static_cast<int>(static_cast<long long>(n) * data[0] / 255);
    const VxString text(bytes, split);
    const VxString templ(bytes + split, n - split);

    VxConfig c;
    check(c.parse(text) == 1 && c.valid() == 1);
    const VxStringList keys = c.optionlist();

    // A key the scanner read is one the text form can carry. Read back, the text form
    // and the merge into an empty template give every option whose value some form
    // holds unchanged and nothing else: a value no form holds (a CR, or a line break
    // with unbalanced braces) is left out, so it can neither take the lines after it
    // along nor let them set options.
    for (const VxString& written : {c.convert(), c.usetemplate("")}) {
        VxConfig back;
        back.parse(written);
        int holdable = 0;
        for (int i = 0; i < keys.length(); ++i) {
            const VxString& key = *keys.get(i);
            if (!someFormHolds(c.option(key))) {
                check(!back.exists(key));
                continue;
            }
            ++holdable;
            check(back.exists(key) && sameBytes(back.option(key), c.option(key)));
        }
        check(back.optionlist().length() == holdable);
    }

    c.usetemplate(templ);
    c.usetemplate(text);
    return 0;
}
