#include "expr/VxWeekCalendar.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxStringHash.h"
#include "core/VxTime.h"
#include "expr/VxValueTesting.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

TEST(VxWeekCalendarTest, ParsesRowsOfAnHourAndSevenDays) {
    VxWeekCalendar c;
    c.parse(VxString("0 'a' 'b' 'c' 'd' 'e' 'f' 'g'"));
    EXPECT_EQ("a", str(c.get(0, 0)));
    EXPECT_EQ("g", str(c.get(6, 0)));
    EXPECT_EQ("0 'a' 'b' 'c' 'd' 'e' 'f' 'g' \n1 '' '' '' '' '' '' '' \n", str(c.compose()).substr(0, 55));
    EXPECT_EQ(597, c.compose().length());

    // The composed grid reads back into the same slots.
    c.set(3, 17, VxString("x y"));
    VxWeekCalendar back;
    back.parse(c.compose());
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour)
            EXPECT_EQ(str(c.get(day, hour)), str(back.get(day, hour)));
    }
}

TEST(VxWeekCalendarTest, SlotPositionsAndOddRows) {
    struct Row {
        const char* text;
        int day;
        int hour;
        const char* slot;
    };
    const Row rows[] = {
        {"24 a", 1, 0, "a"},       // hour 24 of Sunday is Monday 0 h
        {"'-1' a b", 0, 23, "b"},  // Sunday -1 h lies outside; Monday -1 h is Sunday 23 h
        {"-1 a b", 0, 0, "1"},     // unquoted, "-" is the hour 0 and "1" a value
        {"200 a b c d e f g", 6, 23, ""},
        {"2147483647 a b c d e f g", 6, 23, ""},
        {"'-2147483648' a b c d e f g", 0, 0, ""},
        {"x y 5 a", 0, 5, "a"},    // tokens before an hour number are skipped
        {"5 a b 6 c", 2, 5, "6"},  // a short row takes the next hour number as a value
        {"5 a b 6 c", 3, 5, "c"},
        {"1 '' '1' 1", 2, 1, "1"},
        {"1 \"\" '1' 1", 0, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxWeekCalendar c;
        c.parse(VxString(row.text));
        EXPECT_EQ(row.slot, str(c.get(row.day, row.hour)));
    }
    VxWeekCalendar c;
    EXPECT_EQ("", str(c.get(7, 0)));
    EXPECT_EQ("", str(c.get(-1, 23)));
    c.set(0, 168, VxString("x"));
    c.set(7, 0, VxString("x"));
    EXPECT_EQ("", str(c.get(6, 24)));
}

TEST(VxWeekCalendarTest, CopiesHaveNoSlots) {
    VxWeekCalendar c;
    c.parse(VxString("0 a b c d e f g"));
    c.value(VxString("v"));
    VxWeekCalendar copied(c);
    VxWeekCalendar fromText(VxString("w"));
    for (VxWeekCalendar* k : {&copied, &fromText}) {
        k->set(0, 0, VxString("x"));
        k->parse(VxString("0 a b c d e f g"));
        EXPECT_EQ("", str(k->get(0, 0)));
    }
    EXPECT_EQ("v", str(copied.value()));
    EXPECT_EQ("w", str(fromText.value()));
    EXPECT_EQ("weekcalendar", str(copied.cls()));
}

TEST(VxWeekCalendarTest, LockSummaryIsTheSameOnEveryCall) {
    VxWeekCalendar c;
    c.set(1, 9, VxString("1"));
    c.set(1, 10, VxString("1"));
    c.set(1, 11, VxString("1 "));
    c.set(6, 23, VxString("1"));
    const std::string expected = "\nMonday : 9 to 10am,10 to 11am,\n\n\n\n\nSaturday : 11 to 12am,\n";
    EXPECT_EQ(expected, str(c.parse_lock()));
    EXPECT_EQ(expected, str(c.parse_lock()));

    EXPECT_EQ("12 to 1am,", str(c.parse_hour(0)));
    EXPECT_EQ("11 to 12pm,", str(c.parse_hour(11)));
    EXPECT_EQ("12 to 1pm,", str(c.parse_hour(12)));
    EXPECT_EQ("", str(c.parse_hour(24)));
    EXPECT_EQ("", str(c.parse_hour(-1)));
    EXPECT_EQ("1 to 2pm,", str(c.parse_calendar(7, 13)));
}

int g_now = 0;
int fakeClock() { return g_now; }

TEST(VxWeekCalendarTest, RefreshShowsTheCurrentSlot) {
    VxWeekCalendar c;
    for (int day = 0; day < 7; ++day) {
        for (int hour = 0; hour < 24; ++hour)
            c.set(day, hour, VxString(day * 100 + hour));
    }
    const char* names[] = {"Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"};
    _vx_value_clock(&fakeClock);
    VxStringHash state;
    for (int step = 0; step < 7 * 24; step += 5) {
        g_now = 800000000 + step * 3600;
        VxTime t(g_now);
        int day = 0;
        while (day < 7 && !(t.day() == VxString(names[day])))
            ++day;
        ASSERT_LT(day, 7);
        c.refresh(state);
        EXPECT_EQ(std::to_string(day * 100 + t.hour()), str(c.value()));
    }
    _vx_value_clock(nullptr);
}

}  // namespace
