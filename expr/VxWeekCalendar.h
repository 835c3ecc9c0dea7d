#ifndef VX_EXPR_VXWEEKCALENDAR_H
#define VX_EXPR_VXWEEKCALENDAR_H

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxValue.h"

// A text for every hour of the week; its value is the text of the current local
// weekday (0 Sunday to 6 Saturday) and hour. Slot day * 24 + hour holds it, so an hour
// outside 0 to 23 lands in a neighbouring day.
//
// Grid text form: one line per hour, "h 'sun' 'mon' ... 'sat' ".
class VxWeekCalendar : public VxValue {
public:
    VxWeekCalendar();  // 168 empty slots
    // Built from a text or by copying, a calendar has the value text only and no
    // slots: get() is always empty, set() and parse() change nothing.
    explicit VxWeekCalendar(const VxString& text);
    VxWeekCalendar(const VxWeekCalendar& other);
    ~VxWeekCalendar() override;

    const VxString& get(int day, int hour) const;
    void set(int day, int hour, const VxString& text);

    void refresh(VxStringHash& state) override;
    void parse(const VxString& text) override;
    VxString compose() override;
    VxString cls() override;

    // The hours whose slot is exactly "1", one line per weekday, such as
    // "Monday : 9 to 10am,10 to 11am,".
    VxString parse_lock();
    // The day's header when not yet written in this summary, then the hour label.
    VxString parse_calendar(int day, int hour);
    VxString parse_hour(int hour);

private:
    // The slot for day and hour, or null outside the slots.
    VxString* slot(long long day, long long hour) const;

    VxStringList _slots;
    VxString _empty;
    int _headers[7];
};

#endif
