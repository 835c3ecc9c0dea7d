#include "core/VxTime.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ostream>
#include <vector>

#include "core/VxDebug.h"
#include "core/VxFieldTable.h"
#include "core/VxInterrupt.h"
#include "core/VxLogin.h"
#include "core/VxNeverDestroyed.h"
#include "core/VxStringList.h"
#include "core/VxTimeService.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "core/VxUserFile.h"
#include "core/VxWait.h"

namespace {

// The process-wide clock offset and its state: settled (the offset file is not read any
// more) and reference (this process is the time reference: no offset ever).
struct Offset {
    int diff;
    bool settled;
    bool reference;
};

// The three in one word, read and changed whole: a thread that reads the time while
// another measures the offset sees the offset before or after, and a file read that
// settles it never undoes a measurement made meanwhile. Bits 0 to 31 hold the offset,
// bit 32 settled, bit 33 reference. Trivially destroyed: a call during exit still reads it.
std::atomic<uint64_t> offsetWord{0};

uint64_t packed(const Offset& o) {
    return static_cast<uint64_t>(static_cast<uint32_t>(o.diff)) | (o.settled ? uint64_t{1} << 32 : 0) |
           (o.reference ? uint64_t{1} << 33 : 0);
}

Offset unpacked(uint64_t word) {
    return {static_cast<int>(static_cast<uint32_t>(word)), ((word >> 32) & 1) != 0, ((word >> 33) & 1) != 0};
}

Offset offsetNow() { return unpacked(offsetWord.load()); }

// Replaces the offset by what change makes of the one in force, whole.
template <class Change>
Offset changeOffset(Change change) {
    uint64_t word = offsetWord.load();
    Offset next;
    do {
        next = change(unpacked(word));
    } while (!offsetWord.compare_exchange_weak(word, packed(next)));
    return next;
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDays[7] = {"Sun", "Mon", "Tues", "Wed", "Thurs", "Fri", "Sat"};

int clampInt(int64_t v) {
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

bool fitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// The time's own seconds of a Unix time, clamped to the field. Compared before the
// epoch is taken off, so a Unix time near the ends of 64 bits cannot overflow.
int clampFromUnix(int64_t unixseconds) {
    if (unixseconds < VxTime::EPOCH + INT_MIN) return INT_MIN;
    if (unixseconds > VxTime::EPOCH + INT_MAX) return INT_MAX;
    return static_cast<int>(unixseconds - VxTime::EPOCH);
}

// The local clock in the time's own seconds, without the offset.
int64_t localClock() { return static_cast<int64_t>(time(nullptr)) - VxTime::EPOCH; }

bool localTime(int64_t unixseconds, struct tm& out) {
    time_t t = static_cast<time_t>(unixseconds);
    return localtime_r(&t, &out) != nullptr;
}

// --- The service used until the network layer hands in the messaging one -------------------------

class BuiltinTimeService : public VxTimeService {
public:
    VxString currentuser() override {
        VxString name;
        vx_login_name(getuid(), name);
        return name;
    }

    int converse(const VxString*, int&, VxTime&) override { return 0; }
};

VxNeverDestroyed<BuiltinTimeService> builtinService;
// The messaging client's service, handed in when the network layer initialises.
VxTimeService* defaultService = nullptr;
// A service installed with vx_time_service() (tests install fakes).
VxTimeService* currentService = nullptr;

VxTimeService& service() {
    if (currentService != nullptr) return *currentService;
    return defaultService != nullptr ? *defaultService : *builtinService;
}

// --- The clock-offset file --------------------------------------------------------------------
//
// The file lies in a world-writable directory, so it is never opened by its name for
// writing (a planted link or FIFO would be followed), and what is found under the name is
// believed only when it is a regular file of the real user or of root.

bool offsetDirSet = false;
VxNeverDestroyed<VxString> offsetDir;

// Set by _vx_time_fix_now for tests: the Unix time setToNow reports instead of the clock.
bool fixedNowSet = false;
int64_t fixedNow = 0;

// Set by _vx_time_sleep_hook for tests: called with each pause instead of sleeping.
void (*sleepHook)(int) = nullptr;

VxString offsetPath() {
    VxString path = offsetDirSet ? *offsetDir : service().tempdir();
    path += "/time_";
    path += service().currentuser();
    path += ".tmp";
    return path;
}

// The offset in the file, or 0 when there is no trustworthy file or no number in it.
int readOffset(const VxString& path) {
    VxString text;
    VxUserFile::read(path, 32, text);

    // Leading blanks, an optional sign and decimal digits; a number outside 32 bits is
    // no number.
    const char* p = text.value();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<int64_t>(INT_MAX) + 1) return 0;
    }
    if (negative) v = -v;
    return fitsInt(v) ? static_cast<int>(v) : 0;
}

// Splits a time text: blanks, tabs, CR and LF separate tokens; commas and colons are
// tokens of their own.
void tokenize(const VxString& text, std::vector<VxString>& tokens) {
    VxString current;
    for (int i = 0; i < text.length(); ++i) {
        char c = text.get(i);
        if (c == ',' || c == ':') {
            if (current.length() > 0) {
                tokens.push_back(current);
                current.clear();
            }
            tokens.push_back(VxString(&c, 1));
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (current.length() > 0) {
                tokens.push_back(current);
                current.clear();
            }
        } else {
            current.append(c);
        }
    }
    if (current.length() > 0) tokens.push_back(current);
}

}  // namespace

VxTimeService::~VxTimeService() = default;

VxString VxTimeService::tempdir() { return VxString("/tmp"); }

void vx_time_service(VxTimeService* service) { currentService = service; }

void vx_time_default_service(VxTimeService* service) { defaultService = service; }

VxTimeService* vx_time_service() { return &service(); }

void _vx_time_offset_dir(const VxString* dir) {
    offsetDirSet = dir != nullptr;
    *offsetDir = dir ? *dir : VxString();
}

VxString _vx_time_offset_path() { return offsetPath(); }

void _vx_time_fix_now(const int64_t* unixseconds) {
    fixedNowSet = unixseconds != nullptr;
    fixedNow = unixseconds ? *unixseconds : 0;
}

VxTime::VxTime(int64_t seconds, VxTime_epoch epoch)
    : _value(epoch == 0 ? clampInt(seconds) : clampFromUnix(seconds)) {}

VxTime& VxTime::operator=(const VxTime& other) {
    _value = other._value;
    return *this;
}

void VxTime::unixvalue(int64_t unixseconds) { _value = clampFromUnix(unixseconds); }

void VxTime::setToLocalClock() { _value = clampInt(localClock()); }

void VxTime::setToNow() {
    if (fixedNowSet) {
        _value = clampFromUnix(fixedNow);
        return;
    }
    Offset offset = offsetNow();
    if (!offset.settled && !offset.reference) {
        const int read = readOffset(offsetPath());
        offset = changeOffset([read](Offset now) {
            if (now.settled || now.reference) return now;  // settled meanwhile
            return Offset{read, true, false};
        });
    }
    _value = clampInt(localClock() + offset.diff);
}

int VxTime::diff() { return offsetNow().diff; }

void VxTime::syncToServer() { _sync(nullptr); }

void VxTime::syncToServer(const VxString& host) { _sync(&host); }

// The offset is written once, after the conversation: a call of another thread that
// reads it while this one waits for the supervisor sees the offset before, not a zero.
void VxTime::_sync(const VxString* host) {
    int diff = 0;
    const bool found = !offsetNow().reference && offsetFromServer(host, diff);
    changeOffset([diff](Offset now) { return Offset{now.reference ? 0 : diff, true, now.reference}; });
    // A failure to write leaves the offset in effect for this process only.
    if (found) VxUserFile::replace(offsetPath(), VxString(diff));
}

bool VxTime::offsetFromServer(const VxString* host, int& diff) {
    int64_t t0 = localClock();
    int contenttype = 0;
    VxTime reply;
    if (!service().converse(host, contenttype, reply)) {
        vx_debug_line(false, "ERROR: couldn't obtain time from supervisor.");
        return false;
    }
    int64_t t1 = localClock();
    if (contenttype != vxtype::VxTime) return false;
    // The supervisor's reading is taken to belong to the middle of the round trip. A
    // time from the network that puts the offset outside 32 bits counts as no time.
    int64_t s = reply.value();
    int64_t offset = (t1 - t0) / 2 + (s - t0);
    if (!fitsInt(offset)) return false;
    diff = static_cast<int>(offset);
    return true;
}

void VxTime::syncToDatabase(const VxTime& reference) {
    const int diff = clampInt(static_cast<int64_t>(reference._value) - localClock());
    changeOffset([diff](Offset now) { return now.reference ? now : Offset{diff, true, false}; });
}

void VxTime::setAsReference() { offsetWord.store(packed(Offset{0, true, true})); }

void _vx_time_offset_state(int diff, bool settled, bool reference) {
    offsetWord.store(packed(Offset{diff, settled, reference}));
}

bool _vx_time_offset_settled() { return offsetNow().settled; }

int VxTime::hour() const {
    struct tm lt;
    return localTime(unixvalue(), lt) ? lt.tm_hour : 0;
}

VxString VxTime::day() const {
    struct tm lt;
    if (!localTime(unixvalue(), lt) || lt.tm_wday < 0 || lt.tm_wday > 6) return VxString();
    return VxString(kDays[lt.tm_wday]);
}

VxString VxTime::ascii() const {
    if (_value == 0) return VxString("None");
    struct tm lt;
    if (!localTime(unixvalue(), lt)) return VxString();
    // Month names come from the table, never from the C library, whose names follow the
    // caller's locale.
    char text[96];
    snprintf(text, sizeof text, "%s %d, %04d %d:%02d:%02d", kMonths[lt.tm_mon], lt.tm_mday, lt.tm_year + 1900,
             lt.tm_hour, lt.tm_min, lt.tm_sec);
    return VxString(text);
}

void VxTime::ascii(const VxString& text) { _parse(text, false); }

void VxTime::ascii_utc(const VxString& text) { _parse(text, true); }

// The printed form read back, by position: month, day, ",", year, then hour, ":",
// minutes, ":", seconds as far as they go. Text that does not fit leaves the value as
// it was.
void VxTime::_parse(const VxString& text, bool utc) {
    std::vector<VxString> tokens;
    tokenize(text, tokens);
    if (tokens.size() <= 3) return;
    struct tm bt;
    memset(&bt, 0, sizeof bt);
    for (int m = 0; m < 12; ++m) {
        if (tokens[0] == VxString(kMonths[m])) {
            bt.tm_mon = m;
            break;
        }
    }
    bt.tm_mday = tokens[1].integervalue();
    if (!(tokens[2] == VxString(","))) return;
    int64_t year = static_cast<int64_t>(tokens[3].integervalue()) - 1900;
    if (!fitsInt(year)) return;
    bt.tm_year = static_cast<int>(year);
    if (tokens.size() > 4) bt.tm_hour = tokens[4].integervalue();
    if (tokens.size() > 6) bt.tm_min = tokens[6].integervalue();
    if (tokens.size() > 8) bt.tm_sec = tokens[8].integervalue();
    bt.tm_isdst = 0;
    // The conversions ignore the weekday on input and set it on success, which tells a
    // failure from the valid result -1.
    bt.tm_wday = -1;
    time_t t = utc ? timegm(&bt) : mktime(&bt);
    if (t == static_cast<time_t>(-1) && bt.tm_wday == -1) return;
    int64_t v = static_cast<int64_t>(t) - EPOCH;
    if (!fitsInt(v)) return;
    _value = static_cast<int>(v);
}

VxString VxTime::counter() const { return vx_time_counter(_value); }

VxString vx_time_counter(int64_t n) {
    VxString out;
    if (n <= 119) {
        out += static_cast<long long>(n);
        out += " s";
    } else if (n < 7200) {
        out += static_cast<long long>(n / 60);
        out += ".";
        out += static_cast<long long>((n % 60) / 6);
        out += " m";
    } else {
        out += static_cast<long long>(n / 3600);
        out += ".";
        out += static_cast<long long>((n % 3600) / 360);
        out += " h";
    }
    return out;
}

void _vx_time_sleep_hook(void (*hook)(int seconds)) { sleepHook = hook; }

namespace {

// Pauses until the monotonic clock has gone seconds and nanos past now. The end is fixed
// before the first wait, so a signal that interrupts the pause neither stretches it (a
// restart with the time the kernel reports left loses the handler's time at each
// interruption, and never ends under a fast enough stream of signals) nor ends it early,
// unless the interruption gives up (VxInterrupt); a thread that gave up pauses no more.
void pauseFor(time_t seconds, long nanos) {
    if (VxInterrupt::stopped()) return;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += seconds;
    end.tv_nsec += nanos;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_sec += 1;
        end.tv_nsec -= 1000000000L;
    }
    const VxWait wait;
    if (VxInterrupt::watched() < 0) {
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR &&
               !VxInterrupt::interrupted()) {}
        return;
    }
    // A host's descriptor to watch (VxInterrupt): whole milliseconds of poll, rounded up,
    // until the end has passed.
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left =
            static_cast<long long>(end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
        if (left <= 0) return;
        const long long ms = std::min<long long>((left + 999999) / 1000000, INT_MAX);
        if (VxInterrupt::poll(nullptr, 0, static_cast<int>(ms)) < 0 && errno == EINTR &&
            VxInterrupt::interrupted())
            return;
    }
}

}  // namespace

void VxTime::sleep_seconds(int n) {
    if (VxInterrupt::stopped()) return;
    if (sleepHook != nullptr) {
        sleepHook(n);
        return;
    }
    if (n > 0) pauseFor(static_cast<time_t>(n), 0);
}

void VxTime::sleep_milliseconds(int n) {
    if (n > 0) pauseFor(static_cast<time_t>(n / 1000000), static_cast<long>(n % 1000000) * 1000L);
}

int VxTime::type() { return vxtype::VxTime; }

VxString VxTime::typeXML() { return VxString(vxxml::VxTime); }

const VxFieldTable& VxTime::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxTime::_value>(1, "value"),
    };
    return table;
}

void vx_time_tokenize(const VxString& text, VxStringList& tokens) {
    std::vector<VxString> found;
    tokenize(text, found);
    for (const VxString& token : found)
        tokens.pushOwned(new VxString(token));
}

VxDebug& operator<<(VxDebug& log, const VxTime& time) { return log << time.ascii(); }

std::ostream& operator<<(std::ostream& out, const VxTime& time) { return out << time.ascii(); }
