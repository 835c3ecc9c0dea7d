// Every splitter and tokenizer over arbitrary bytes: none may fault, loop or read
// past the text, and the few rules that are easy to state must hold.
#include <cstdint>
#include <cstdlib>

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "expr/VxExpression.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    using Cutter = void (*)(const VxString&, VxStringList&);
    const Cutter cutters[] = {
        VxExpression::commandtokenize, VxExpression::valuetokenize, VxExpression::callbacktokenize,
        VxExpression::rangetokenize,   VxExpression::tokenize,      VxExpression::split,
        VxExpression::splitcomma,      VxExpression::splittab,      VxExpression::splitspace,
        VxExpression::splitslash,
    };
    for (Cutter cut : cutters) {
        VxStringList out;
        cut(text, out);
        // No piece can be longer than the text, save the quote split adds to close one.
        for (int i = 0; i < out.length(); ++i)
            check(out.get(i)->length() <= text.length() + 2);
    }

    VxStringList words;
    VxExpression::splitspace(text, words);
    for (int i = 0; i < words.length(); ++i) {
        const VxString* w = words.get(i);
        check(w->length() > 0);
        for (int j = 0; j < w->length(); ++j)
            check(!isBlank(w->get(j)));
    }

    VxStringList fields;
    VxExpression::splitchar(text, size > 0 ? static_cast<char>(data[0]) : ',', fields);

    VxStringHash set;
    VxExpression::split(text, set);

    VxString a, b;
    VxExpression::splitperiod(text, a, b);
    check(a.length() + b.length() <= text.length());
    VxString k, v;
    VxExpression::splitequal(text, k, v);
    VxString k2, v2;
    VxExpression::splitbecomes(text, k2, v2);
    return 0;
}
