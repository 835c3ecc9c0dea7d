/*
 * Converts an id between its fields and two texts: the full name with owner, class and name, and
 * the short form with owner and name only. The constructor from text and both stream operators use
 * the short form, so the class is absent there; the full name goes through the parser shared with
 * variables.
 */
#include "job/VxVariableId.h"

#include <ostream>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxVariableId::VxVariableId() : _pid(-1), _cls(VX_VARIABLE_UNKNOWN) {}

VxVariableId::VxVariableId(int pid) : VxVariableId() { _pid = pid; }

VxVariableId::VxVariableId(int pid, const VxString& name) : VxVariableId() {
    _pid = pid;
    _name = name;
}

// Reads the short form, so the class stays unknown until a caller sets it.
VxVariableId::VxVariableId(const VxString& text) : VxVariableId() { value(text); }

VxVariableId::VxVariableId(const VxVariableId& other) : VxVariableId() { copy(other); }

VxVariableId& VxVariableId::copy(const VxVariableId& other) {
    _pid = other._pid;
    _name = other._name;
    _cls = other._cls;
    return *this;
}

VxString VxVariableId::clsstring() const { return VxString(vx_variable_cls_name(_cls)); }

VxVariableId& VxVariableId::clsstring(const VxString& text) {
    _cls = vx_variable_cls_code(text);
    return *this;
}

VxString VxVariableId::fullname() const {
    VxString out;
    out += _pid;
    out += '-';
    out += vx_variable_cls_name(_cls);
    out += '.';
    out += _name;
    return out;
}

void VxVariableId::fullname(const VxString& text) { vx_variable_read_fullname(text, _pid, _cls, _name); }

VxString VxVariableId::value() const {
    VxString out;
    out += _pid;
    // Without a name the separator is left out too, so owner 42 gives "42" and not "42_".
    if (_name.length() > 0) {
        out += '_';
        out += _name;
    }
    return out;
}

void VxVariableId::value(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int at = 0;
    // Only the first "_" separates: "7_a_b" gives owner 7 and name "a_b", while "42" and "42_"
    // both give owner 42 and an empty name.
    while (at < n && p[at] != '_')
        ++at;
    _pid = text.substr(0, at).integervalue();
    if (at + 1 < n)
        _name = text.substr(at + 1, n);
    else
        _name.clear();
}

int VxVariableId::type() { return vxtype::VxVariableId; }

VxString VxVariableId::typeXML() { return VxString(vxxml::VxVariableId); }

const VxFieldTable& VxVariableId::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxVariableId::_pid>(1, "pid"),
        vxfield<&VxVariableId::_name>(2, "name"),
        vxfield<&VxVariableId::_cls>(3, "cls"),
    };
    return table;
}

VxDebug& operator<<(VxDebug& log, const VxVariableId& id) { return log << id.value(); }

std::ostream& operator<<(std::ostream& out, const VxVariableId& id) { return out << id.value(); }
