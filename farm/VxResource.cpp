/*
 * Keeps the used and total counts of one resource and converts them to and from text such as 2/8
 * after its full name. A reservation is tested with works() or check(), booked with accept() and
 * given back with release(); accept() tests nothing itself, so check() has to come first. A value
 * object, when attached, is owned by the resource and supplies the total at each refresh(), while
 * bookings move the used count.
 */
#include "farm/VxResource.h"

#include <algorithm>
#include <climits>

#include "core/VxFieldTable.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"
#include "expr/VxValue.h"
#include "farm/VxFarmText.h"

namespace {

// Totals and counts come from peers and texts: their sums are taken in 64 bits and a
// result stored back clamps as VxString::integervalue does.
int clamped(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// True for classes numbered from Host to LicenseHost, so a constant placed between them counts as
// one with used and total.
bool counted(int cls) { return cls >= VxResourceClass::Host && cls <= VxResourceClass::LicenseHost; }

}  // namespace

VxResource::VxResource(const VxResource& other)
    : VxPack(),
      _name(other._name),
      _total(other._total),
      _used(other._used),
      _cls(other._cls),
      _object(nullptr) {}

VxResource::~VxResource() { delete _object; }

VxResource& VxResource::copy(const VxResource& other) {
    if (this == &other) return *this;
    _name = other._name;
    _total = other._total;
    _used = other._used;
    _cls = other._cls;
    total(static_cast<VxValue*>(nullptr));
    return *this;
}

void VxResource::total(VxValue* value) {
    // Attaching the same object again must not delete it. A new object leaves the total at its old
    // number until the next refresh().
    if (value == _object) return;
    delete _object;
    _object = value;
}

int VxResource::avail() const { return clamped(static_cast<long long>(_total) - _used); }

VxString VxResource::simplename() const {
    if (_cls == VxResourceClass::Unlimited) return resname();
    if (!counted(_cls)) return VxString();
    VxString text = resname();
    text += '=';
    text += _used;
    text += '/';
    text += _total;
    return text;
}

VxString VxResource::fullname() const {
    if (_object == nullptr || !counted(_cls)) return simplename();
    VxString text = resname();
    text += '=';
    text += VxFarmText::valueobject(*_object);
    return text;
}

void VxResource::fullname(const VxString& text) {
    VxString left, right;
    if (!VxExpression::splitequal(text, left, right)) {
        // An unlimited resource prints as its full name alone; read that back, so that
        // rewriting a host's resource text keeps it.
        int cls = VxResourceClass::Unknown;
        VxString name;
        VxResourceClass::split(left, cls, name);
        if (cls == VxResourceClass::Unlimited) {
            _cls = cls;
            _name = name;
        }
        return;
    }
    // Class and name come first, because counted() below judges the new class.
    resname(left);
    if (VxValue* value = parsevalue(right)) {
        total(value);
        return;
    }
    if (!counted(_cls)) return;
    VxStringList tokens;
    VxExpression::tokenize(right, tokens);
    const int n = tokens.length();
    // One token, such as 8, is a total with nothing used; from three on, tokens 0 and 2 are used
    // and total. None or exactly two leave both numbers alone.
    if (n == 1) {
        _used = 0;
        _total = tokens.get(0)->integervalue();
    } else if (n > 2) {
        _used = tokens.get(0)->integervalue();
        _total = tokens.get(2)->integervalue();
    }
}

// Compares with the total and ignores current use: with 6 of 8 used, a count of 4 works here but
// fails check(), which has 2 left.
bool VxResource::works(const VxReservation& r) const {
    if (r.cls() != _cls) return false;
    if (_cls == VxResourceClass::Unlimited) return true;
    return _total >= r.count();
}

bool VxResource::check(const VxReservation& r) const {
    if (r.cls() != _cls) return false;
    if (_cls == VxResourceClass::Unlimited) return true;
    // Wanting all needs the resource entirely unused: a count of 1 fails at 1 of 8 used.
    if (r.greediness() == VxReservation::All) return _used == 0 && _total >= r.count();
    return static_cast<long long>(_total) - _used >= r.count();
}

int VxResource::accept(const VxReservation& r) {
    if (r.maximum() > 0) {
        // A maximum is cut to what is left: 10 asked at 6 of 8 used books 2 and brings used to 8.
        const long long room = static_cast<long long>(_total) - _used;
        _used = clamped(_used + std::min<long long>(r.maximum(), room));
    } else if (r.greediness() != VxReservation::Plain) {
        _used = _total;
    } else {
        _used = clamped(static_cast<long long>(_used) + r.count());
    }
    return 1;
}

int VxResource::release(const VxReservation& r) {
    _used = clamped(static_cast<long long>(_used) - r.count());
    return 1;
}

int VxResource::refresh(VxStringHash& state) {
    if (_object == nullptr) return 0;
    _object->refresh(state);
    const int total = _object->value().integervalue();
    if (total == _total) return 0;
    // Used is left alone, so a total that shrinks below it makes avail() negative.
    _total = total;
    return 1;
}

int VxResource::type() { return vxtype::VxResource; }

VxString VxResource::typeXML() { return VxString(vxxml::VxResource); }

const VxFieldTable& VxResource::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxResource::_name>(1, "name"),
        vxfield<&VxResource::_total>(2, "total"),
        vxfield<&VxResource::_used>(3, "used"),
        vxfield<&VxResource::_cls>(4, "cls"),
    };
    return table;
}

std::ostream& operator<<(std::ostream& out, const VxResource& r) { return out << r.fullname().value(); }
