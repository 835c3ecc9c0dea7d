#include "core/VxMacro.h"

#include <string>
#include <vector>

#include "core/VxFieldTable.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"

namespace {

// Bytes a bare name is made of. Explicit ranges rather than the C library's class tests:
// those depend on the locale and on whether char is signed, and a byte of 0x80 or more
// must end a name on every platform.
bool isNameByte(char c) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The text as literal runs, each followed by a placeholder (but the last, which may be
// empty). A placeholder is "$" and a name: every byte up to ")" after "$(" (no nesting;
// an unclosed "(" takes the rest), else the name bytes that follow, perhaps none.
class Placeholders {
public:
    explicit Placeholders(const VxString& text) : _s(text.value()), _n(text.length()) {}

    // Steps to the next run; false when the text is used up.
    bool next() {
        if (_p >= _n && _done) return false;
        _run = _p;
        while (_p < _n && _s[_p] != '$')
            ++_p;
        _runLength = _p - _run;
        _placeholder = _p < _n;
        if (!_placeholder) {
            _done = true;
            return true;
        }
        ++_p;  // the dollar sign
        int start = _p;
        if (_p < _n && _s[_p] == '(') {
            start = ++_p;
            while (_p < _n && _s[_p] != ')')
                ++_p;
            _name.copy(_s + start, _p - start);
            if (_p < _n) ++_p;  // past the ')'
        } else {
            while (_p < _n && isNameByte(_s[_p]))
                ++_p;
            _name.copy(_s + start, _p - start);
        }
        return true;
    }

    const char* run() const { return _s + _run; }
    int runLength() const { return _runLength; }
    // Whether a placeholder follows the run, and its name.
    bool placeholder() const { return _placeholder; }
    const VxString& name() const { return _name; }

private:
    const char* _s;
    int _n;
    int _p = 0;
    int _run = 0;
    int _runLength = 0;
    bool _placeholder = false;
    bool _done = false;
    VxString _name;
};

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
    // Two passes: the first finds the result's length and stops before anything is built
    // when it would pass the bounds; the second builds it in one allocation. The
    // fallback is asked once per name, in the first pass, and its answers are kept.
    std::vector<VxString> supplied;
    long long total = 0;
    int references = 0;
    Placeholders scan(text);
    while (scan.next()) {
        total += scan.runLength();
        if (!scan.placeholder()) break;
        if (++references > vxlimit::MacroReferences) return VxString();
        const VxString* v = _variables.get(scan.name());
        if (v) {
            total += v->length();
        } else if (_fallback) {
            supplied.emplace_back();
            if (!_fallback(scan.name(), supplied.back())) supplied.back().clear();
            total += supplied.back().length();
        }
        if (total > vxlimit::MacroTextBytes) return VxString();
    }

    std::string out;
    out.reserve(static_cast<size_t>(total));
    size_t answer = 0;
    Placeholders build(text);
    while (build.next()) {
        out.append(build.run(), static_cast<size_t>(build.runLength()));
        if (!build.placeholder()) break;
        const VxString* v = _variables.get(build.name());
        if (!v && _fallback) v = &supplied[answer++];
        if (v) out.append(v->value(), static_cast<size_t>(v->length()));
    }
    return VxString(out.data(), static_cast<int>(out.size()));
}

int VxMacro::type() { return vxtype::VxMacro; }

VxString VxMacro::typeXML() { return VxString(vxxml::VxMacro); }

const VxFieldTable& VxMacro::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxMacro::_variables>(1, "value"),
    };
    return table;
}
