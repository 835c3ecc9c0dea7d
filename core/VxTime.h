#ifndef VX_CORE_VXTIME_H
#define VX_CORE_VXTIME_H

#include <cstdint>
#include <iosfwd>

#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxStringList;

// How the two-argument constructor reads its number: 0 counts from the time's own
// epoch, any other value (callers pass 1) means Unix seconds.
typedef int VxTime_epoch;

// A point in time: whole seconds since 2000-01-01 05:00:00 UTC (Unix time 946702800).
// 0 means unset and prints as "None". The value is 32 bits on the wire and in files;
// conversions to and from Unix time are done in 64 bits.
//
// The farm compares times taken on many hosts, so a process keeps one offset against
// the supervisor's clock: setToNow() is the local clock corrected by it. The offset is
// measured by syncToServer(), kept in a per-user file in the temporary directory for
// later processes of the same user, and read from there once per process. The offset
// and its state are one value that every thread reads and changes whole.
class VxTime : public VxPack {
public:
    static constexpr int64_t EPOCH = 946702800;  // Unix seconds of the time's own epoch

    VxTime() : _value(0) {}
    VxTime(int seconds) : _value(seconds) {}
    VxTime(int64_t seconds, VxTime_epoch epoch);
    VxTime(const VxTime& other) : VxPack(), _value(other._value) {}
    VxTime& operator=(const VxTime& other);
    void copy(const VxTime& other) { _value = other._value; }

    void value(int seconds) { _value = seconds; }
    int value() const { return _value; }
    // Unix seconds; values that do not fit the 32-bit field clamp to its range.
    void unixvalue(int64_t unixseconds);
    int64_t unixvalue() const { return static_cast<int64_t>(_value) + EPOCH; }

    void setToLocalClock();
    void setToNow();

    static void syncToServer();
    static void syncToServer(const VxString& host);
    static void syncToDatabase(const VxTime& reference);
    static void setAsReference();
    // The clock offset in force, in seconds.
    static int diff();

    int hour() const;
    VxString day() const;
    VxString ascii() const;
    void ascii(const VxString& text);
    void ascii_utc(const VxString& text);
    VxString counter() const;

    // Pauses the calling thread n seconds, measured on the monotonic clock. A signal
    // that interrupts the pause neither ends nor stretches it, unless VxInterrupt's
    // question gives up; on a thread that gave up it returns at once. Tests replace it
    // with a hook (core/VxTimeTesting.h).
    static void sleep_seconds(int n);
    // Pauses n microseconds, whatever the name says, as sleep_seconds pauses (the hook
    // aside).
    static void sleep_milliseconds(int n);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    static void _sync(const VxString* host);
    // The supervisor's clock less this one's, from one conversation: false when there is none.
    static bool offsetFromServer(const VxString* host, int& diff);
    void _parse(const VxString& text, bool utc);

    int _value;
};

VxDebug& operator<<(VxDebug& log, const VxTime& time);
std::ostream& operator<<(std::ostream& out, const VxTime& time);

// A duration of seconds in the short form of VxTime::counter(): up to 119 the seconds
// and " s", below 7200 the minutes with tenths and " m", else the hours with tenths and
// " h". Reckoned in 64 bits, so the difference of two 32-bit times prints whole.
VxString vx_time_counter(int64_t seconds);

// Appends the tokens of a time text: runs of bytes split at blanks, tabs, CR and LF,
// with each comma and colon a token of its own.
void vx_time_tokenize(const VxString& text, VxStringList& tokens);

#endif
