/*
 * Turns a property into text such as host.idle=300 and back, and keeps the value text in step with
 * an optional value object. Reading splits at the equals sign, sets class and name from the left
 * part, then takes the right part as a value object or else as plain text. The property owns the
 * object, and refresh() copies its current reading into the value text, which is what the record
 * carries.
 */
#include "farm/VxProperty.h"

#include "core/VxFieldTable.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"
#include "expr/VxValue.h"
#include "farm/VxFarmText.h"

// _object starts null rather than shared, since both destructors would delete the same object.
VxProperty::VxProperty(const VxProperty& other)
    : VxPack(), _cls(other._cls), _name(other._name), _value(other._value), _object(nullptr) {}

VxProperty::~VxProperty() { delete _object; }

VxProperty& VxProperty::copy(const VxProperty& other) {
    if (this == &other) return *this;
    _cls = other._cls;
    _name = other._name;
    _value = other._value;
    delete _object;
    _object = nullptr;
    return *this;
}

// With null, refresh() returns at once, so the last value text survives the object's removal.
void VxProperty::value(VxValue* value) {
    if (value != _object) {
        delete _object;
        _object = value;
    }
    VxStringHash state;
    refresh(state);
}

VxString VxProperty::clsstring() const {
    switch (_cls) {
    case Host: return VxString("host");
    case Global: return VxString("global");
    default: return VxString("unknown");
    }
}

void VxProperty::clsstring(const VxString& word) {
    if (word == VxString("host")) {
        _cls = Host;
    } else if (word == VxString("global")) {
        _cls = Global;
    } else {
        // An unrecognised word is not kept, so resname() prints it back as "unknown".
        _cls = Unknown;
    }
}

VxString VxProperty::resname() const {
    VxString text = clsstring();
    text += '.';
    text += _name;
    return text;
}

void VxProperty::resname(const VxString& text) {
    VxString word, name;
    VxExpression::splitperiod(text, word, name);
    clsstring(word);
    _name = name;
}

VxString VxProperty::simplename() const {
    VxString text = resname();
    text += '=';
    if (VxFarmText::hasblank(_value)) {
        text += '\'';
        text += _value;
        text += '\'';
    } else {
        text += _value;
    }
    return text;
}

VxString VxProperty::fullname() const {
    if (_object == nullptr) return simplename();
    VxString text = resname();
    text += '=';
    text += VxFarmText::valueobject(*_object);
    return text;
}

void VxProperty::fullname(const VxString& text) {
    VxString left, right;
    if (!VxExpression::splitequal(text, left, right)) return;
    resname(left);
    if (VxValue* object = parsevalue(right)) {
        value(object);
        return;
    }
    VxStringList tokens;
    VxExpression::valuetokenize(right, tokens);
    // Class and name are already replaced by now; for an unknown class only the value text stays
    // as it was.
    if (tokens.length() > 0 && (_cls == Host || _cls == Global)) _value = *tokens.get(0);
}

int VxProperty::refresh(VxStringHash& state) {
    if (_object == nullptr) return 0;
    _object->refresh(state);
    // Comparing first lets the return value report a real change: a reading of 300 over 300 gives
    // 0, 301 gives 1.
    if (_object->value() == _value) return 0;
    _value = _object->value();
    return 1;
}

int VxProperty::type() { return vxtype::VxProperty; }

VxString VxProperty::typeXML() { return VxString(vxxml::VxProperty); }

// The forms write the value first, the class last.
const VxFieldTable& VxProperty::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxProperty::_value>(2, "value"),
        vxfield<&VxProperty::_name>(1, "name"),
        vxfield<&VxProperty::_cls>(3, "cls"),
    };
    return table;
}

std::ostream& operator<<(std::ostream& out, const VxProperty& p) { return out << p.fullname().value(); }
