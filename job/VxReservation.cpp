/*
 * Turns a claim on a resource into text and back. Writing starts from the full name and appends
 * the amount; reading cuts the text into tokens, takes class and name from token 0, and lets the
 * class decide how much of the rest is used. Reading writes straight into the object, so a field
 * it does not reach keeps its earlier value.
 */
#include "job/VxReservation.h"

#include "core/VxFieldTable.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"

VxReservation& VxReservation::copy(const VxReservation& other) {
    _name = other._name;
    _count = other._count;
    _cls = other._cls;
    _maximum = other._maximum;
    _greediness = other._greediness;
    return *this;
}

VxString VxReservation::fullname() const {
    VxString text = resname();
    if (_cls == VxResourceClass::Unlimited) return text;
    // Catches code 0, negative codes and codes above 8; Unlimited has already returned.
    if (_cls < VxResourceClass::Host || _cls > VxResourceClass::LicenseHost) {
        text += "=unknown";
        return text;
    }
    text += '=';
    text += _count;
    const char* sign = nullptr;
    switch (_greediness) {
    case Greedy: sign = "+"; break;
    case All: sign = "*"; break;
    case Shrink: sign = "-"; break;
    default: break;
    }
    if (sign != nullptr) text += sign;
    if (_maximum > 0) {
        if (sign == nullptr) text += '?';
        text += _maximum;
    }
    return text;
}

void VxReservation::fullname(const VxString& text) {
    VxStringList tokens;
    VxExpression::tokenize(text, tokens);
    const int n = tokens.length();
    if (n == 0) return;
    // Has to come before the branches below, because it sets the _cls they test.
    resname(*tokens.get(0));
    // Token 1 is the "=", whatever it holds.
    if (n <= 2) return;
    const VxString& amount = *tokens.get(2);
    if (_cls == VxResourceClass::Host) {
        // Reset first, so that an object read a second time does not keep the sign or maximum of
        // its previous text.
        _maximum = 0;
        _greediness = Plain;
        // Printed again as "=1*", which reads back to the same count and greediness.
        if (amount == VxString("all")) {
            _count = 1;
            _greediness = All;
            return;
        }
        _count = amount.integervalue();
        if (n > 3) {
            const VxString& sign = *tokens.get(3);
            if (sign == VxString("+")) {
                _greediness = Greedy;
            } else if (sign == VxString("*")) {
                _greediness = All;
            } else if (sign == VxString("-")) {
                _greediness = Shrink;
            }
        }
        // Token 4 is taken as the maximum whatever token 3 holds, so "=2?5" stays Plain with
        // maximum 5. Zero or a negative number leaves the maximum at 0.
        if (n > 4 && tokens.get(4)->integervalue() > 0) _maximum = tokens.get(4)->integervalue();
    } else if (_cls >= VxResourceClass::Global && _cls <= VxResourceClass::LicenseHost) {
        _count = amount.integervalue();
    }
}

int VxReservation::type() { return vxtype::VxReservation; }

VxString VxReservation::typeXML() { return VxString(vxxml::VxReservation); }

// Fields 5 and 6 are not used.
const VxFieldTable& VxReservation::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxReservation::_name>(1, "name"),
        vxfield<&VxReservation::_count>(2, "count"),
        vxfield<&VxReservation::_cls>(3, "cls"),
        vxfield<&VxReservation::_maximum>(4, "maximum"),
        vxfield<&VxReservation::_greediness>(7, "greediness"),
    };
    return table;
}
