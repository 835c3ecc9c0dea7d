/*
 * Implements the plain value kind, the clock shared by the time-based kinds and the factory that
 * builds a kind from text. parsevalue() picks the class by keyword and hands the first parameter
 * token to the virtual parse(). From then on refresh() recomputes _value in the kinds that
 * override it, taking the time from now().
 */
#include "expr/VxValue.h"

#include "core/VxFieldTable.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"
#include "expr/VxLoadMonitor.h"
#include "expr/VxScreenSaver.h"
#include "expr/VxValueTesting.h"
#include "expr/VxWatchDog.h"
#include "expr/VxWeekCalendar.h"

namespace {

// One setting for the whole process; null selects the system clock.
int (*g_clock)() = nullptr;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void _vx_value_clock(int (*clock)()) { g_clock = clock; }

VxTime VxValue::now() {
    VxTime t;
    if (g_clock != nullptr) {
        t.value(g_clock());
    } else {
        t.setToNow();
    }
    return t;
}

VxValue::VxValue() {}

VxValue::VxValue(const VxString& text) : _value(text) {}

VxValue::VxValue(const VxValue& other) : VxPack(other), _value(other._value) {}

VxValue::~VxValue() = default;

void VxValue::value(const VxString& text) { _value.copy(text); }

void VxValue::copy(const VxString& text) { _value.copy(text); }

VxValue& VxValue::operator=(const VxString& text) {
    _value.copy(text);
    return *this;
}

// Takes the text alone: called on a derived kind, it leaves that object's parameters as they were.
void VxValue::copy(const VxValue& other) {
    if (&other != this) _value.copy(other._value);
}

VxValue& VxValue::operator=(const VxValue& other) {
    copy(other);
    return *this;
}

int VxValue::type() { return vxtype::VxValue; }

const VxFieldTable& VxValue::fieldTable() const {
    // Built on the first call and never freed, so the reference stays good until the process ends.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxValue::_value>(1, "value"),
    };
    return table;
}

VxString VxValue::typeXML() { return VxString(vxxml::VxValue); }

void VxValue::refresh(VxStringHash&) {}

void VxValue::parse(const VxString& text) { _value.copy(text); }

VxString VxValue::compose() { return _value; }

VxString VxValue::cls() { return VxString("value"); }

std::ostream& operator<<(std::ostream& out, const VxValue& v) { return out << v.value(); }

VxValue* parsevalue(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    while (i < n && isBlank(p[i]))
        ++i;
    const int start = i;
    while (i < n && !isBlank(p[i]))
        ++i;
    // For "watchdog 30" the keyword is "watchdog" and the rest " 30". A blank text gives an empty
    // keyword, which matches no kind and ends in null.
    const VxString keyword(p + start, i - start);
    const VxString rest(p + i, n - i);

    VxValue* v = nullptr;
    if (keyword == VxString("value")) {
        v = new VxValue();
    } else if (keyword == VxString("weekcalendar")) {
        v = new VxWeekCalendar();
    } else if (keyword == VxString("loadmonitor")) {
        v = new VxLoadMonitor();
    } else if (keyword == VxString("watchdog")) {
        v = new VxWatchDog();
    } else if (keyword == VxString("screensaver")) {
        v = new VxScreenSaver();
    } else {
        return nullptr;
    }
    // Only the first token is the parameter text: one with blanks must be quoted, a
    // multi-line one braced.
    VxStringList tokens;
    VxExpression::valuetokenize(rest, tokens);
    // Without a token parse() is not called and the constructor's defaults stand, such as 1800
    // seconds for a bare "watchdog".
    if (tokens.length() > 0) v->parse(*tokens.get(0));
    return v;
}
