// Parses arbitrary text in each notation and uses the tree: evaluation, validity,
// variables and the setters, with a fixed reference resolving the names.
#include <cstddef>
#include <cstdint>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxExpression.h"
#include "expr/VxReference.h"
#include "expr/VxScalar.h"

namespace {

// Names starting with "x" are variables worth 3; names starting with "f" are a
// float; "s" a string; "z" is invalid; everything else is its own value.
class FixedReference : public VxReference {
public:
    void value(const VxString& name, VxString& value) override {
        switch (name.get(0)) {
        case 'x': value.copy("3"); break;
        case 'f': value.copy("-2.5"); break;
        case 's': value.copy("1,2,3"); break;
        default: value.copy(name); break;
        }
    }
    bool validname(const VxString& name) override { return name.get(0) != 'z'; }
    bool isvariable(const VxString& name) override { return name.get(0) == 'x'; }
};

void valueOf(const VxString& name, VxString& value) {
    value.copy(name);
    value += "1";
}

unsigned char validOf(const VxString& name) { return name.length() % 2; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int selector = data[0];
    const VxString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

    VxExpression e;
    e.reference(new FixedReference());
    switch (selector % 5) {
    case 0: e.parse(text, 0); break;
    case 1: e.parse(text, 1); break;
    case 2: e.parse(text, 2); break;
    case 3: e.valueparse(text); break;
    default: e.callbackparse(text); break;
    }
    VxScalar result;
    e.eval(result);
    result.stringvalue();
    e.isvalid();
    VxStringList names;
    e.variables(names);

    // Second parse into the same node: the former tree goes.
    e.parse(text, (selector / 5) % 3);
    e.valuereq(&valueOf);
    e.validreq(&validOf);
    if (selector & 0x80) e.reference(nullptr);
    e.eval(result);
    e.isvalid();
    return 0;
}
