/*
 * Translates variable classes between codes and names, and variables between their fields and
 * their full name. The free functions hold the class names and the parser, and VxVariable and
 * VxVariableId both call them, so a change here reaches both types. Parsing reports no error: text
 * that does not fit yields an unknown class or an empty name.
 */
#include "job/VxVariable.h"

#include <ostream>

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

// An unlisted code loses its number on the way through text: 5 gives "unknown", which reads back
// as 0.
const char* vx_variable_cls_name(int cls) {
    switch (cls) {
    case VX_VARIABLE_JOB: return "job";
    case VX_VARIABLE_GLOBAL: return "global";
    case VX_VARIABLE_HOST: return "host";
    case VX_VARIABLE_SCOPED: return "scoped";
    default: return "unknown";
    }
}

int vx_variable_cls_code(const VxString& name) {
    if (name == "host") return VX_VARIABLE_HOST;
    if (name == "scoped") return VX_VARIABLE_SCOPED;
    if (name == "global") return VX_VARIABLE_GLOBAL;
    if (name == "job") return VX_VARIABLE_JOB;
    return VX_VARIABLE_UNKNOWN;
}

void vx_variable_read_fullname(const VxString& text, int& pid, int& cls, VxString& name) {
    const char* p = text.value();
    const int n = text.length();
    int at = 0;
    while (at < n && p[at] != '-' && p[at] != '.')
        ++at;
    VxString part = text.substr(0, at);
    ++at;  // past the separator (or past the end)
    // For "12-job.frames" the first part is "12", so the owner becomes 12 and a second scan takes
    // "job"; in "global.frames" the first part is already the class and pid keeps the caller's
    // value.
    if (part.isinteger()) {
        pid = part.integervalue();
        const int from = at;
        while (at < n && p[at] != '.')
            ++at;
        // For plain "12" the separator step has moved past the end, so the guard gives an empty
        // class and the name is cleared below.
        part = from < n ? text.substr(from, at) : VxString();
        ++at;
    }
    cls = vx_variable_cls_code(part);
    if (at < n)
        name = text.substr(at, n);
    else
        name.clear();
}

VxVariable::VxVariable() : _pid(-1), _cls(VX_VARIABLE_UNKNOWN) {}

VxVariable::VxVariable(int pid) : VxVariable() { _pid = pid; }

VxVariable::VxVariable(const VxString& value) : VxVariable() { _value = value; }

VxVariable::VxVariable(const VxVariable& other) : VxVariable() { copy(other); }

VxVariable& VxVariable::copy(const VxVariable& other) {
    _pid = other._pid;
    _name = other._name;
    _value = other._value;
    _cls = other._cls;
    _lastupdate = other._lastupdate;
    return *this;
}

VxString VxVariable::clsstring() const { return VxString(vx_variable_cls_name(_cls)); }

VxVariable& VxVariable::clsstring(const VxString& text) {
    _cls = vx_variable_cls_code(text);
    return *this;
}

VxString VxVariable::fullname() const {
    VxString out;
    // A global variable's owner is not in this text, so reading it back leaves the reader's own
    // pid.
    if (_cls != VX_VARIABLE_GLOBAL) {
        out += _pid;
        out += '-';
    }
    out += vx_variable_cls_name(_cls);
    out += '.';
    out += _name;
    return out;
}

void VxVariable::fullname(const VxString& text) { vx_variable_read_fullname(text, _pid, _cls, _name); }

int VxVariable::type() { return vxtype::VxVariable; }

VxString VxVariable::typeXML() { return VxString(vxxml::VxVariable); }

// The class travels after the name and the value in both forms.
const VxFieldTable& VxVariable::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxVariable::_pid>(1, "pid"),
        vxfield<&VxVariable::_name>(2, "name"),
        vxfield<&VxVariable::_value>(3, "value"),
        vxfield<&VxVariable::_cls>(4, "cls"),
        vxfield<&VxVariable::_lastupdate>(5, "last_update"),
    };
    return table;
}

std::ostream& operator<<(std::ostream& out, const VxVariable& variable) { return out << variable.value(); }
