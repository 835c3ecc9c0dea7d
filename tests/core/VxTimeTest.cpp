/*
 * Tests a 32-bit time value, counted in seconds from 2000-01-01 05:00 UTC, and the offset that one
 * process adds to its clock. The first half converts, prints, parses and packs values, which
 * depend on no shared state but the time zone and locale. The second half drives the offset:
 * setToNow settles it from a small per-user file, while the sync calls measure it against a
 * supervisor or a given time. Offset, service, directory and zone are global to the process, so
 * the fixture sets them before a test and puts them back after it. A settled offset is not read
 * from the file again, so a test that changes the file must unsettle the offset first.
 */
#include "core/VxTime.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/VxDebug.h"
#include "core/VxStringList.h"
#include "core/VxTimeService.h"
#include "core/VxTimeTesting.h"
#include "tests/support/FieldRows.h"
#include "tests/support/SleepRecorder.h"

namespace {

// Copies by length instead of stopping at the first NUL, so a stray NUL inside a VxString would
// show up as a mismatch.
std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

// tzset is needed after the change of TZ because localtime_r is not obliged to look at the
// variable again by itself.
void setZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates what was there, and follows a link at the path. The stream's destructor closes the
// file, so the text can be read back as soon as this returns.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// Keeps hidden names too, so a leftover temporary file cannot escape a comparison. A directory
// that cannot be opened looks like an empty one.
std::set<std::string> listDir(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// The plain system clock in VxTime's own seconds, with no offset added. It has whole-second steps,
// which is why comparisons with it allow for a tick between two readings.
int64_t nowOwnEpoch() { return static_cast<int64_t>(time(nullptr)) - VxTime::EPOCH; }

// A supervisor that answers as told, and counts what it was asked.
class FakeService : public VxTimeService {
public:
    // This name ends up in the offset file's name, so it has to agree with offsetFile() in the
    // fixture.
    VxString currentuser() override { return VxString("tester"); }
    int converse(const VxString* host, int& contenttype, VxTime& time) override {
        ++calls;
        lastHost = host ? str(*host) : "<none>";
        // An exchange that fails leaves contenttype and time as the caller had them, though the
        // call is already counted.
        if (!completes) return 0;
        contenttype = replyType;
        // INT_MIN stands for itself as the reply, not for a distance from now. With a clock at
        // 800000000, the reply INT_MIN is 2947483648 seconds behind, more than 32 bits hold; now
        // plus INT_MIN would be exactly INT_MIN behind, which still fits.
        time.value(static_cast<int>(replyAhead == INT_MIN ? INT_MIN : nowOwnEpoch() + replyAhead));
        return 1;
    }

    int calls = 0;
    std::string lastHost;
    bool completes = true;
    // The same number that VxTime::type() returns; another type marks the reply as something other
    // than a time.
    int replyType = 33;
    int64_t replyAhead = 0;
};

// Every test starts from an unsettled offset, a fake supervisor, the offset file in a
// private directory and UTC; all of it is put back afterwards.
class VxTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/vxtime.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxString dir(dir_.c_str());
        _vx_time_offset_dir(&dir);
        vx_time_service(&fake_);
        const char* tz = getenv("TZ");
        // Whether TZ existed is kept apart from its text, because an unset TZ and an empty one
        // select different zones. The text is copied before setZone, since setenv may invalidate
        // the pointer from getenv.
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
        setZone("UTC");
        resetClock();
    }
    void TearDown() override {
        resetClock();
        // The service pointer is global while fake_ dies with this test object, so it must be
        // dropped here or the next user would call a dead object.
        vx_time_service(nullptr);
        _vx_time_offset_dir(nullptr);
        vx_debug_filename(VxString(), 0);
        if (hadTz_)
            setZone(oldTz_.c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Leaves the offset at 0 and unsettled, so the next setToNow looks at the offset file again.
    static void resetClock() { _vx_time_offset_state(0, false, false); }
    std::string offsetFile() const { return dir_ + "/time_tester.tmp"; }

    FakeService fake_;
    std::string dir_;
    std::string oldTz_;
    bool hadTz_ = false;
};

TEST_F(VxTimeTest, ConstructionAndUnixConversions) {
    // The second argument 1 means Unix seconds and 0 means the type's own seconds: 946702800 Unix
    // becomes 0, while 5 stays 5. The value 0 doubles as "unset" and prints as "None".
    EXPECT_EQ(VxTime(946702800, 1).value(), 0);
    EXPECT_EQ(str(VxTime(946702800, 1).ascii()), "None");
    EXPECT_EQ(VxTime(5, 0).value(), 5);
    EXPECT_EQ(VxTime().unixvalue(), 946702800);
    EXPECT_EQ(str(VxTime(1, 0).ascii()), "Jan 1, 2000 5:00:01");

    // After 2038: the value still fits its 32 bits, the Unix seconds need 64.
    VxTime late(static_cast<int64_t>(4102444800LL), 1);  // 2100-01-01: past the field
    // 4102444800 - 946702800 = 3155742000, which is above INT_MAX (2147483647), so the value stops
    // at the limit instead of wrapping.
    EXPECT_EQ(late.value(), INT_MAX);
    VxTime y2060;
    y2060.unixvalue(2840140800LL);  // 2060-01-01 00:00:00 UTC
    // 2840140800 - 946702800 = 1893438000 still fits, although the Unix seconds themselves no
    // longer fit a signed 32-bit number.
    EXPECT_EQ(y2060.value(), 2840140800LL - 946702800LL);
    EXPECT_EQ(y2060.unixvalue(), 2840140800LL);
    EXPECT_EQ(str(y2060.ascii()), "Jan 1, 2060 0:00:00");
    VxTime last(INT_MAX);
    EXPECT_EQ(last.unixvalue(), static_cast<int64_t>(INT_MAX) + 946702800LL);
    VxTime first(INT_MIN);
    EXPECT_EQ(first.unixvalue(), static_cast<int64_t>(INT_MIN) + 946702800LL);
    VxTime clamped;
    clamped.unixvalue(-(1LL << 40));
    EXPECT_EQ(clamped.value(), INT_MIN);
    // Unix times at the ends of 64 bits clamp too, without overflowing on the way.
    clamped.unixvalue(INT64_MIN);
    EXPECT_EQ(clamped.value(), INT_MIN);
    clamped.unixvalue(INT64_MAX);
    EXPECT_EQ(clamped.value(), INT_MAX);
    // The constructor clamps as the setter does, whichever unit the second argument selects.
    EXPECT_EQ(VxTime(INT64_MIN, 1).value(), INT_MIN);
    EXPECT_EQ(VxTime(INT64_MAX, 1).value(), INT_MAX);
    EXPECT_EQ(VxTime(INT64_MIN, 0).value(), INT_MIN);

    // Copies are independent: after c = b, giving c the value 9 must leave b at 7.
    VxTime a(7);
    VxTime b(a);
    VxTime c;
    c = b;
    c.copy(VxTime(9));
    EXPECT_EQ(b.value(), 7);
    EXPECT_EQ(c.value(), 9);
    EXPECT_EQ(a.type(), 33);
    EXPECT_EQ(str(a.typeXML()), "time");
}

// Below 120 the count is in seconds, below 7200 in minutes, then in hours. Tenths are cut off, not
// rounded: 125 s is 2.08 minutes and prints 2.0, and 7199 s is 119.98 and prints 119.9. Negative
// counts stay in seconds however large, so INT_MIN need not be negated, which would overflow.
TEST_F(VxTimeTest, Counter) {
    const struct {
        int seconds;
        const char* text;
    } rows[] = {
        {0, "0 s"},
        {119, "119 s"},
        {120, "2.0 m"},
        {125, "2.0 m"},
        {126, "2.1 m"},
        {7199, "119.9 m"},
        {7200, "2.0 h"},
        {86399, "23.9 h"},
        {-30, "-30 s"},
        {INT_MIN, "-2147483648 s"},
        {INT_MAX, "596523.2 h"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(VxTime(row.seconds).counter()), row.text) << row.seconds;
}

// Day of month and hour carry no leading zero, minutes and seconds do. Day names are not uniformly
// three letters: "Tues" and "Thurs" are longer, so they cannot come from strftime's %a.
TEST_F(VxTimeTest, PrintedFormHourAndDay) {
    const struct {
        int64_t unix;
        const char* text;
        int hour;
        const char* day;
    } rows[] = {
        {1231138989, "Jan 5, 2009 7:03:09", 7, "Mon"},    {1254355200, "Oct 1, 2009 0:00:00", 0, "Thurs"},
        {1253923200, "Sep 26, 2009 0:00:00", 0, "Sat"},   {1253836800, "Sep 25, 2009 0:00:00", 0, "Fri"},
        {1253664000, "Sep 23, 2009 0:00:00", 0, "Wed"},   {1253577600, "Sep 22, 2009 0:00:00", 0, "Tues"},
        {1253491200, "Sep 21, 2009 0:00:00", 0, "Mon"},   {1253404800, "Sep 20, 2009 0:00:00", 0, "Sun"},
        {946702800 + 1, "Jan 1, 2000 5:00:01", 5, "Sat"},
    };
    for (const auto& row : rows) {
        VxTime t(row.unix, 1);
        EXPECT_EQ(str(t.ascii()), row.text);
        EXPECT_EQ(t.hour(), row.hour) << row.text;
        EXPECT_EQ(str(t.day()), row.day) << row.text;
    }
    // hour() and day() describe the epoch instant for an unset time.
    EXPECT_EQ(VxTime().hour(), 5);
    EXPECT_EQ(str(VxTime().day()), "Sat");

    // The stream operators for std::ostream and VxDebug must print the same text as ascii(),
    // including "None" for an unset time.
    std::ostringstream out;
    out << VxTime(1231138989LL, 1) << "|" << VxTime();
    EXPECT_EQ(out.str(), "Jan 5, 2009 7:03:09|None");

    std::string log = dir_ + "/log";
    vx_debug_filename(VxString(log.c_str()), 0);
    VxDebug* d = vx_debug_obj();
    d->lock();
    *d << VxTime(1231138989LL, 1) << "\n";
    d->unlock();
    EXPECT_EQ(readFile(log), "Jan 5, 2009 7:03:09\n");
}

TEST_F(VxTimeTest, PrintedFormMatchesCLocaleUnderThreeZones) {
    // New York has daylight saving time and Kolkata lies a half hour off the full hours, so an
    // error in either kind of shift shows.
    const char* zones[] = {"UTC", "America/New_York", "Asia/Kolkata"};
    // The values lie on both sides of the epoch and close to both ends of the range; 200 days
    // after it falls in July, in New York's daylight time. The value 0 is left out because it
    // prints "None", which strftime would not give.
    const int values[] = {1,           3600 * 24 * 200,       291890108, -123456789, INT_MAX,
                          INT_MIN + 1, 1234567890 - 946702800};
    // Month names must not follow a caller's locale: use another one when it exists.
    const char* saved = setlocale(LC_TIME, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string it returned.
    std::string savedLocale = saved ? saved : "C";
    bool foreign = setlocale(LC_TIME, "de_DE.UTF-8") != nullptr;
    for (const char* zone : zones) {
        setZone(zone);
        for (int v : values) {
            VxTime t(v);
            time_t u = static_cast<time_t>(t.unixvalue());
            struct tm lt;
            ASSERT_NE(localtime_r(&u, &lt), nullptr);
            char expected[64];
            // strftime follows LC_TIME, so the expected text is made under "C". The foreign locale
            // is then put back before ascii() runs, otherwise the comparison would not show
            // whether ascii() ignores it.
            setlocale(LC_TIME, "C");
            strftime(expected, sizeof expected, "%b %-d, %Y %-H:%M:%S", &lt);
            if (foreign) setlocale(LC_TIME, "de_DE.UTF-8");
            EXPECT_EQ(str(t.ascii()), expected) << zone << " " << v;
        }
    }
    // October and Thursday are abbreviated differently in German, so these two would reveal month
    // or day names taken from the locale.
    if (foreign) {
        setZone("UTC");
        EXPECT_EQ(str(VxTime(1254355200LL, 1).ascii()), "Oct 1, 2009 0:00:00");
        EXPECT_EQ(str(VxTime(1254355200LL, 1).day()), "Thurs");
    }
    setlocale(LC_TIME, savedLocale.c_str());
}

TEST_F(VxTimeTest, ParsingUtc) {
    // A start value that no row parses to, so a rejected text can be told from one that yields 0.
    const int unchanged = 777;
    // Out-of-range dates are refused here and not clamped as in unixvalue(): "Jan 1, 2100" keeps
    // 777. An unknown month name counts as January. Midnight of 1 January 2000 is -18000, five
    // hours before the epoch, so the last second of 1999 is -18001.
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"Jan 1, 2000 5:00:00", 0},
        {"Jan 1, 2000 5:00:01", 1},
        {"Jan 5, 2009 7:03:09", 1231138989 - 946702800},
        {"Jan 5 , 2009", 1231113600 - 946702800},         // four tokens: midnight
        {"Jan 5, 2009 7", 1231138800 - 946702800},        // the hour only
        {"Jan 5, 2009 7:03", 1231138980 - 946702800},     // hour and minutes
        {"jan 5, 2009 7:03:09", 1231138989 - 946702800},  // lower case: January anyway
        {"Xyz 5, 2009 7:03:09", 1231138989 - 946702800},
        {"Feb 30, 2009 0:00:00", 1235952000 - 946702800},  // normalised to 2 March
        {"Dec\t31,\n1999  23:59:59", -5 * 3600 - 1},
        {"Jan 5 2009 7:03:09", unchanged},  // no comma
        {"None", unchanged},
        {"", unchanged},
        {"Jan 5,", unchanged},       // three tokens
        {"Jan 1, 2100", unchanged},  // beyond 32 bits
        {"Jan 1, 1900", unchanged},
        {"Jan 1, 99999999999", unchanged},  // year outside the tm range
        {"Jan 1, -99999999999", unchanged},
    };
    for (const auto& row : rows) {
        VxTime t(unchanged);
        t.ascii_utc(VxString(row.text));
        EXPECT_EQ(t.value(), row.value) << row.text;
    }
}

TEST_F(VxTimeTest, ParsingLocalTimeTakesStandardTime) {
    setZone("America/New_York");
    // 02:03:09 in New York. In winter the zone is on standard time, so printing and parsing give
    // the same value back.
    VxTime winter(1231138989LL, 1);
    VxTime back(5);
    back.ascii(winter.ascii());
    EXPECT_EQ(back.value(), winter.value());

    // A summer text is read as standard time: one hour later than its wall clock.
    VxTime summer(1246442400LL, 1);  // 2009-07-01 06:00:00 EDT
    EXPECT_EQ(str(summer.ascii()), "Jul 1, 2009 6:00:00");
    VxTime read;
    read.ascii(summer.ascii());
    // "6:00:00" is taken as 06:00 EST, which is 11:00 UTC, while the summer value was 10:00 UTC.
    // Printed again in daylight time it reads 7:00, so a summer time does not survive the round
    // trip.
    EXPECT_EQ(read.value(), summer.value() + 3600);
    EXPECT_EQ(str(read.ascii()), "Jul 1, 2009 7:00:00");

    VxTime kept(5);
    kept.ascii(VxString("Jan 5 2009"));
    EXPECT_EQ(kept.value(), 5);
}

TEST_F(VxTimeTest, PausesGoThroughTheSleepHook) {
    time_t before = time(nullptr);
    {
        // The recorder takes over the pauses for this inner block only, so the call after the
        // block reaches the real one.
        SleepRecorder pauses;
        VxTime::sleep_seconds(600);
        VxTime::sleep_seconds(0);
        VxTime::sleep_seconds(-3);
        EXPECT_EQ(std::vector<int>({600, 0, -3}), pauses.seconds());
    }
    // The 600 seconds were recorded, not slept; one second is allowed for a tick of the clock.
    EXPECT_LE(time(nullptr) - before, 1);
    VxTime::sleep_seconds(-1);  // the real pause again: nothing to sleep
}

TEST_F(VxTimeTest, FieldTable) {
    VxTime t;
    // The id 1 and the name "value" are what the binary and XML records below carry, so changing
    // either makes stored records unreadable.
    EXPECT_EQ(fieldRows(t), (std::vector<FieldRow>{{1, "value", VxPack::FieldInt, 0}}));
    EXPECT_EQ(fieldTableFaults(t), "");
}

TEST_F(VxTimeTest, BinaryRecord) {
    VxTime t(-2);
    t.pack();
    // The most significant byte comes first, whatever the machine's byte order: bytes 4 and 5 are
    // the field id 1, and the last four are -2 in two's complement. A changed byte here means a
    // changed record format.
    const unsigned char expected[] = {0, 0, 0, 1, 0, 1, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE};
    ASSERT_EQ(t.packSize(), static_cast<int>(sizeof expected));
    EXPECT_EQ(memcmp(t.packContents(), expected, sizeof expected), 0);

    VxTime back(99);
    // Unpacking works from a separate copy, so nothing in the result can depend on the buffer
    // owned by t.
    std::string bytes(t.packContents(), t.packSize());
    EXPECT_EQ(back.unpack(&bytes[0], static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(back.value(), -2);

    // A field of another id is passed over and the value kept.
    const char other[] = {0, 0, 0, 1, 0, 2, 0, 1, 0, 0, 0, 5};
    VxTime kept(99);
    // Passing over an unknown field counts as success, so the return value 0 does not tell that
    // the value was actually set.
    EXPECT_EQ(kept.unpack(const_cast<char*>(other), sizeof other), 0);
    EXPECT_EQ(kept.value(), 99);
}

TEST_F(VxTimeTest, XmlRecord) {
    VxTime t(-2);
    t.packXML();
    std::string text(t.packContents(), t.packSize());
    EXPECT_EQ(text, "<version>1</version>\n<object type = 'time'>\n\t<value>-2</value>\n</object>");
    // A reader supplies the enclosing element.
    std::string doc = "<pack>\n" + text + "\n</pack>";
    VxTime back(99);
    EXPECT_EQ(back.unpackXML(&doc[0], static_cast<int>(doc.size())), 0);
    EXPECT_EQ(back.value(), -2);

    // An unknown element name is skipped just like an unknown id in the binary form: the result is
    // 0 and the value stays 99.
    std::string other = "<pack><version>1</version><object type = 'time'><other>5</other></object></pack>";
    VxTime kept(99);
    EXPECT_EQ(kept.unpackXML(&other[0], static_cast<int>(other.size())), 0);
    EXPECT_EQ(kept.value(), 99);
}

// White space separates tokens and vanishes, while a comma or colon is a token of its own even
// without spaces around it. The parser's minimum of four tokens rests on this: "Jan 5," makes
// three and "Jan 5, 2009" makes four.
TEST_F(VxTimeTest, Tokenizer) {
    const struct {
        const char* text;
        const char* tokens;  // joined by "|"
    } rows[] = {
        {"Jan 5, 2009 7:03:09", "Jan|5|,|2009|7|:|03|:|09"},
        {"  a \t\r\n b  ", "a|b"},
        {":x", ":|x"},
        {"a,,b", "a|,|,|b"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& row : rows) {
        VxStringList tokens;
        vx_time_tokenize(VxString(row.text), tokens);
        EXPECT_EQ(str(tokens.join(VxString("|"))), row.tokens) << row.text;
    }
    // Tokens are appended to what the list already holds, so a caller who reuses a list has to
    // empty it first.
    VxStringList kept;
    kept.pushOwned(new VxString("old"));
    vx_time_tokenize(VxString("new"), kept);
    EXPECT_EQ(str(kept.join(VxString("|"))), "old|new");
}

TEST_F(VxTimeTest, OffsetFileIsReadOncePerProcess) {
    // EXPECT_EXIT runs its block in a child process, so the offset settled there does not reach
    // the parent, but changes on disk do. The first child deletes this file, and that is why the
    // second one starts without it. The first accepts 41 as well as 42 because the clock may tick
    // between setToNow and the reading after it.
    writeFile(offsetFile(), "42");
    // In a fresh process state the offset is read, and deleting the file afterwards
    // changes nothing.
    EXPECT_EXIT(
        {
            VxTime now;
            now.setToNow();
            int64_t first = now.value() - nowOwnEpoch();
            unlink(offsetFile().c_str());
            now.setToNow();
            int64_t second = now.value() - nowOwnEpoch();
            bool ok = first >= 41 && first <= 42 && second >= 41 && second <= 42 && VxTime::diff() == 42;
            exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // A missing file settles the offset at 0 just the same.
    EXPECT_EXIT(
        {
            VxTime now;
            now.setToNow();
            writeFile(offsetFile(), "42");
            now.setToNow();
            exit(VxTime::diff() == 0 && _vx_time_offset_settled() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(VxTimeTest, FixedNowReplacesClockAndOffset) {
    writeFile(offsetFile(), "42");
    // The fixed time is in Unix seconds and is used without the offset: the result is 3600, not
    // 3642, although the file holds 42.
    const int64_t fixed = 946702800 + 3600;
    _vx_time_fix_now(&fixed);
    VxTime now;
    now.setToNow();
    EXPECT_EQ(now.value(), 3600);
    EXPECT_EQ(str(now.ascii()), "Jan 1, 2000 6:00:00");
    // A null pointer gives the running clock back, which is decades past 3600.
    _vx_time_fix_now(nullptr);
    now.setToNow();
    EXPECT_GT(now.value(), 3600);
}

TEST_F(VxTimeTest, OffsetFileContent) {
    // Leading white space and a sign are accepted, and whatever follows the digits is ignored. A
    // number outside 32 bits gives 0 instead of the nearest limit: 2147483648 is one more than
    // INT_MAX and is dropped.
    const struct {
        const char* content;
        int offset;
    } rows[] = {
        {"42", 42},
        {"-120", -120},
        {"  +7xyz", 7},
        {"\n-5", -5},
        {"abc", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},  // outside 32 bits: no number
        {"99999999999999999999999999", 0},
        {"                                 5", 0},  // the number lies past 32 bytes
    };
    for (const auto& row : rows) {
        // Without this the first row's offset would stay settled and later files would not be
        // read.
        resetClock();
        writeFile(offsetFile(), row.content);
        VxTime now;
        now.setToNow();
        EXPECT_EQ(VxTime::diff(), row.offset) << row.content;
    }
}

TEST_F(VxTimeTest, OffsetFileIsTrustedOnlyAsRegularFile) {
    std::string target = dir_ + "/target";
    // The link's target holds a valid offset, so a result of 0 can be put down to the link and not
    // to the content.
    writeFile(target, "42");

    ASSERT_EQ(symlink(target.c_str(), offsetFile().c_str()), 0);
    VxTime now;
    now.setToNow();
    EXPECT_EQ(VxTime::diff(), 0) << "a link is not followed";
    unlink(offsetFile().c_str());

    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    ASSERT_EQ(mkfifo(offsetFile().c_str(), 0600), 0);
    resetClock();
    now.setToNow();  // must not hang on the FIFO
    EXPECT_EQ(VxTime::diff(), 0);
    unlink(offsetFile().c_str());

    ASSERT_EQ(mkdir(offsetFile().c_str(), 0700), 0);
    resetClock();
    now.setToNow();
    EXPECT_EQ(VxTime::diff(), 0);
    rmdir(offsetFile().c_str());

    // A file of another user is not believed (the test can only make one as root).
    writeFile(offsetFile(), "42");
    // The content is valid, so the owner alone must make the offset 0. Without root's rights the
    // check is skipped and the test passes.
    if (getuid() == 0 && chown(offsetFile().c_str(), 12345, 12345) == 0) {
        resetClock();
        now.setToNow();
        EXPECT_EQ(VxTime::diff(), 0);
    }
}

TEST_F(VxTimeTest, SyncWritesTheMeasuredOffset) {
    fake_.replyAhead = 100;
    VxTime::syncToServer(VxString("supe1"));
    EXPECT_EQ(fake_.calls, 1);
    EXPECT_EQ(fake_.lastHost, "supe1");
    // The reply lies 100 seconds ahead of the clock; 101 allows for a tick during the exchange.
    EXPECT_GE(VxTime::diff(), 100);
    EXPECT_LE(VxTime::diff(), 101);
    // The whole file is the decimal number, without a newline.
    EXPECT_EQ(readFile(offsetFile()), std::to_string(VxTime::diff()));
    EXPECT_EQ(listDir(dir_), std::set<std::string>{"time_tester.tmp"}) << "no stray files";

    VxTime now;
    now.setToNow();
    EXPECT_NEAR(static_cast<double>(now.value()), static_cast<double>(nowOwnEpoch() + 100), 2.0);

    fake_.replyAhead = -3600;
    VxTime::syncToServer();
    EXPECT_EQ(fake_.lastHost, "<none>");
    EXPECT_NEAR(VxTime::diff(), -3600, 1);
    EXPECT_EQ(readFile(offsetFile()), std::to_string(VxTime::diff()));
}

TEST_F(VxTimeTest, SyncReplacesALinkInsteadOfWritingThroughIt) {
    std::string victim = dir_ + "/victim";
    writeFile(victim, "precious");
    ASSERT_EQ(symlink(victim.c_str(), offsetFile().c_str()), 0);
    fake_.replyAhead = 10;
    VxTime::syncToServer();
    EXPECT_EQ(readFile(victim), "precious");
    struct stat st;
    // lstat describes the entry itself; stat would follow a link to the victim and report a
    // regular file even if the link were still there.
    ASSERT_EQ(lstat(offsetFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(offsetFile()), std::to_string(VxTime::diff()));

    // A hard link to the victim is replaced the same way.
    unlink(offsetFile().c_str());
    // Both names now share one inode, so writing into the existing file would change the victim
    // too. Its text survives only if the directory entry is replaced by a new file.
    ASSERT_EQ(link(victim.c_str(), offsetFile().c_str()), 0);
    VxTime::syncToServer();
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(readFile(offsetFile()), std::to_string(VxTime::diff()));
}

TEST_F(VxTimeTest, SyncFailuresLeaveOffsetZeroAndFileAlone) {
    std::string log = dir_ + "/log";
    vx_debug_filename(VxString(log.c_str()), 0);
    // The file holds a usable 55, so a diff of 0 below shows that a failed sync settles the offset
    // at 0 and does not fall back to the file.
    writeFile(offsetFile(), "55");

    fake_.completes = false;
    VxTime::syncToServer();
    EXPECT_EQ(VxTime::diff(), 0);
    EXPECT_TRUE(_vx_time_offset_settled());
    EXPECT_EQ(readFile(log), "ERROR: couldn't obtain time from supervisor.\n");

    const struct {
        int type;
        int64_t ahead;
    } replies[] = {
        {0, 100},       // no content
        {72, 100},      // content that is not a time
        {33, INT_MIN},  // a supervisor time that puts the offset outside 32 bits
    };
    fake_.completes = true;
    for (const auto& reply : replies) {
        // Starting from a settled 9 shows that the failed sync itself sets the offset to 0, and
        // that no earlier round left it there.
        _vx_time_offset_state(9, true, false);
        fake_.replyType = reply.type;
        fake_.replyAhead = reply.ahead;
        VxTime::syncToServer();
        EXPECT_EQ(VxTime::diff(), 0) << reply.type;
    }
    EXPECT_EQ(readFile(offsetFile()), "55");
    // A failed exchange is logged, but an unusable reply is dropped silently, so the log still has
    // its single line.
    EXPECT_EQ(readFile(log), "ERROR: couldn't obtain time from supervisor.\n") << "no more lines";
    EXPECT_EQ(listDir(dir_), (std::set<std::string>{"log", "time_tester.tmp"}));

    // A directory the file cannot be written in: the offset holds for this process.
    _vx_time_offset_dir(nullptr);
    VxString missing((dir_ + "/missing").c_str());
    _vx_time_offset_dir(&missing);
    fake_.replyType = 33;
    fake_.replyAhead = 30;
    VxTime::syncToServer();
    // The measurement itself succeeded, so unlike the failures above it is kept even though the
    // file could not be written.
    EXPECT_NEAR(VxTime::diff(), 30, 1);
}

TEST_F(VxTimeTest, SetUserIdProgramWritesTheFileForTheRealUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to play a set-user-id program";
    // mkdtemp creates the directory for its owner alone; user 12345 needs write permission to
    // create a file in it.
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    // The children leave with _exit: a leak check at exit cannot run once the user ids
    // have changed.
    fake_.replyAhead = 20;

    // Run by user 12345 with root's rights: the file goes to the real user.
    EXPECT_EXIT(
        {
            if (setresuid(12345, 0, 0) != 0) _exit(2);
            VxTime::syncToServer();
            struct stat st;
            bool ok = lstat(offsetFile().c_str(), &st) == 0 && st.st_uid == 12345 &&
                      readFile(offsetFile()) == std::to_string(VxTime::diff());
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // The child's file is still on disk. Left there, it would make the next child's check for an
    // empty directory fail.
    unlink(offsetFile().c_str());

    // Run by root with another user's rights: the file cannot be given to root, so
    // nothing is written and no temporary file is left behind.
    EXPECT_EXIT(
        {
            if (setresuid(0, 12345, 0) != 0) _exit(2);
            VxTime::syncToServer();
            _exit(listDir(dir_).empty() && VxTime::diff() >= 20 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(VxTimeTest, ReferenceProcessNeverAppliesAnOffset) {
    writeFile(offsetFile(), "42");
    VxTime::setAsReference();
    VxTime now;
    VxTime local;
    now.setToNow();
    local.setToLocalClock();
    // An applied offset of 42 would lie far outside this tolerance, which covers just a tick
    // between the two readings.
    EXPECT_NEAR(now.value(), local.value(), 1);
    VxTime::syncToServer();
    // A reference process does not even contact the supervisor, and the database time 5 leaves its
    // offset at 0 as well.
    EXPECT_EQ(fake_.calls, 0);
    VxTime::syncToDatabase(VxTime(5));
    EXPECT_EQ(VxTime::diff(), 0);
    EXPECT_EQ(readFile(offsetFile()), "42");
}

TEST_F(VxTimeTest, SyncToDatabase) {
    writeFile(offsetFile(), "42");
    VxTime reference(123456789);
    // The offset becomes the reference time minus the clock, so setToNow continues from 123456789.
    // It is settled by this call, so the 42 in the file is not read.
    VxTime::syncToDatabase(reference);
    VxTime now;
    now.setToNow();
    EXPECT_NEAR(now.value(), 123456789, 1);
    EXPECT_EQ(readFile(offsetFile()), "42") << "no file written";
}

TEST_F(VxTimeTest, OffsetFileNamedAfterRealUser) {
    EXPECT_EQ(str(_vx_time_offset_path()), offsetFile());
    // With service and directory both put back to their defaults, the name comes from the real
    // user id and the path lies in /tmp.
    vx_time_service(nullptr);
    _vx_time_offset_dir(nullptr);
    struct passwd* pw = getpwuid(getuid());
    std::string user = pw ? pw->pw_name : "";
    EXPECT_EQ(str(vx_time_service()->currentuser()), user);
    EXPECT_EQ(str(_vx_time_offset_path()), "/tmp/time_" + user + ".tmp");
}

}  // namespace
