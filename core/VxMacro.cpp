#include "core/VxMacro.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

namespace {

// Bytes a bare name is made of. Explicit ranges rather than the C library's class tests:
// those depend on the locale and on whether char is signed, and a byte of 0x80 or more
// must end a name on every platform.
bool isNameByte(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

VxMacro::VxMacro() : _fallback(nullptr) {}

VxMacro::VxMacro(const VxMacro& other) : VxPack(other), _variables(other._variables), _fallback(nullptr) {}

VxMacro& VxMacro::operator=(const VxMacro& other) {
    copy(other);
    return *this;
}

VxMacro::~VxMacro() = default;

void VxMacro::copy(const VxMacro& other) {
    if (this != &other) _variables = other._variables;
}

void VxMacro::set(const VxString& name, const VxString& value) { _variables.set(new VxString(value), name); }

void VxMacro::get(const VxString& name, VxString& out) const {
    const VxString* v = _variables.get(name);
    if (v) out = *v;
}

void VxMacro::set(Fallback fallback) { _fallback = fallback; }

VxString VxMacro::parse(const VxString& text) const {
    const char* s = text.value();
    const int n = text.length();
    VxString out;
    VxString name;
    int p = 0;
    while (p < n) {
        // Copy the run up to the next placeholder in one append.
        int start = p;
        while (p < n && s[p] != '$')
            ++p;
        if (p > start) out.append(s + start, p - start);
        if (p >= n) break;
        ++p;  // the dollar sign
        start = p;
        if (p < n && s[p] == '(') {
            // Everything up to the closing parenthesis is the name; no nesting.
            start = ++p;
            while (p < n && s[p] != ')')
                ++p;
            name.copy(s + start, p - start);
            ++p;  // past the ')' (or past the end when there was none)
        } else {
            while (p < n && isNameByte(s[p]))
                ++p;
            name.copy(s + start, p - start);
        }
        const VxString* v = _variables.get(name);
        if (v) {
            out += *v;
        } else if (_fallback) {
            VxString supplied;
            if (_fallback(name, supplied)) out += supplied;
        }
    }
    return out;
}

int VxMacro::type() { return vxtype::VxMacro; }

VxString VxMacro::typeXML() { return VxString(vxxml::VxMacro); }

const VxFieldTable& VxMacro::fieldTable() const {
    static const VxFieldTable table = {
        vxfield<&VxMacro::_variables>(1, "value"),
    };
    return table;
}
