/*
 * Keeps a week of hourly texts in one flat list and makes the current hour's text the value.
 * parse() fills the slots from grid rows, compose() writes them back, and refresh() looks up the
 * slot for the present weekday and hour. Reads and writes of a slot go through slot(), which does
 * the range check. parse_lock() builds a readable summary with parse_calendar(), and the two share
 * the _headers marks.
 */
#include "expr/VxWeekCalendar.h"

#include "core/VxStringHash.h"
#include "core/VxTime.h"
#include "expr/VxExpression.h"

namespace {

const int kSlots = 7 * 24;

// refresh() compares these with VxTime::day() for equality, so the spellings must match its own;
// the index is the day number.
const char* const kDayNames[7] = {"Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"};

const char* const kDayHeaders[7] = {
    "Sunday : ", "Monday : ", "Tuesday : ", "Wednesday : ", "Thursday : ", "Friday : ", "Saturday : ",
};

const char* const kHourLabels[24] = {
    "12 to 1am,", "1 to 2am,", "2 to 3am,", "3 to 4am,",  "4 to 5am,",   "5 to 6am,",
    "6 to 7am,",  "7 to 8am,", "8 to 9am,", "9 to 10am,", "10 to 11am,", "11 to 12pm,",
    "12 to 1pm,", "1 to 2pm,", "2 to 3pm,", "3 to 4pm,",  "4 to 5pm,",   "5 to 6pm,",
    "6 to 7pm,",  "7 to 8pm,", "8 to 9pm,", "9 to 10pm,", "10 to 11pm,", "11 to 12am,",
};

}  // namespace

VxWeekCalendar::VxWeekCalendar() : _headers{} {
    // The slots must exist from the start, since set() and parse() overwrite slots but never add
    // any.
    for (int i = 0; i < kSlots; ++i)
        _slots.pushOwned(new VxString());
}

VxWeekCalendar::VxWeekCalendar(const VxString& text) : VxValue(text), _headers{} {}

VxWeekCalendar::VxWeekCalendar(const VxWeekCalendar& other) : VxValue(other), _headers{} {}

VxWeekCalendar::~VxWeekCalendar() = default;

// Positions are reckoned in 64 bits: day and hour come from text.
VxString* VxWeekCalendar::slot(long long day, long long hour) const {
    // Day 1, hour 25 gives 49, which is day 2, hour 1; day 6, hour 24 gives 168, one past the end,
    // so null.
    const long long position = day * 24 + hour;
    if (position < 0 || position >= _slots.length()) return nullptr;
    return _slots.get(static_cast<int>(position));
}

const VxString& VxWeekCalendar::get(int day, int hour) const {
    const VxString* s = slot(day, hour);
    return s != nullptr ? *s : _empty;
}

void VxWeekCalendar::set(int day, int hour, const VxString& text) {
    VxString* s = slot(day, hour);
    if (s != nullptr) s->copy(text);
}

// Rows of an hour number followed by up to seven texts, Sunday first. Tokens before
// an hour number are skipped; a short row leaves the later days as they were.
void VxWeekCalendar::parse(const VxString& text) {
    VxStringList tokens;
    VxExpression::tokenize(text, tokens);
    const int n = tokens.length();
    int i = 0;
    while (i < n) {
        const VxString* token = tokens.get(i++);
        if (!token->isinteger()) continue;
        const int hour = token->integervalue();
        // The row "9 '1' '0'" writes slots 9 and 33. The loop takes up to seven tokens whatever
        // they hold, so a row followed by another needs all seven texts, or the next hour number
        // is taken as a day's text.
        for (int day = 0; day < 7 && i < n; ++day) {
            VxString* s = slot(day, hour);
            if (s != nullptr) s->copy(*tokens.get(i));
            // Steps on even when the slot is null, so that a row with a bad hour is still consumed
            // whole.
            ++i;
        }
    }
}

VxString VxWeekCalendar::compose() {
    VxString out;
    for (int hour = 0; hour < 24; ++hour) {
        out += hour;
        out += ' ';
        for (int day = 0; day < 7; ++day) {
            out += '\'';
            out += get(day, hour);
            out += "' ";
        }
        out += '\n';
    }
    return out;
}

void VxWeekCalendar::refresh(VxStringHash&) {
    const VxTime t = now();
    const VxString name = t.day();
    // Stays 0, Sunday, when no name matches.
    int day = 0;
    for (int d = 0; d < 7; ++d) {
        if (name == VxString(kDayNames[d])) {
            day = d;
            break;
        }
    }
    _value.copy(get(day, t.hour()));
}

VxString VxWeekCalendar::cls() { return VxString("weekcalendar"); }

// Each summary writes every day's header afresh.
VxString VxWeekCalendar::parse_lock() {
    for (int& h : _headers)
        h = 0;
    VxString out;
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            // With slots 33 and 34 at "1", Monday's header is written at hour 9 and hour 10 adds
            // its label only. A day without any "1" leaves an empty line.
            if (get(day, hour) == VxString("1")) out += parse_calendar(day, hour);
        }
        out += '\n';
    }
    return out;
}

VxString VxWeekCalendar::parse_calendar(int day, int hour) {
    VxString out;
    // The mark outlives the call: a day's header is not written again until parse_lock() clears
    // the marks. The range test must come before the array access.
    if (day >= 0 && day < 7 && _headers[day] == 0) {
        _headers[day] = 1;
        out += kDayHeaders[day];
    }
    out += parse_hour(hour);
    return out;
}

VxString VxWeekCalendar::parse_hour(int hour) {
    if (hour < 0 || hour >= 24) return VxString();
    return VxString(kHourLabels[hour]);
}
