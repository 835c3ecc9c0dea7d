/*
 * Checks the debug log from the outside, by what lands in files or on standard output. The log
 * object, its file name, mode, verbosity and clock are global to the process, so the fixture sets
 * a known state before a test and puts it back after. A test sets fixedNow, names the log target,
 * writes between lock() and unlock(), then reads the result. The unlock matters: it closes the
 * stream, and only the next write opens a file by the current name.
 */
#include "core/VxDebug.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "core/VxStringList.h"

namespace {

// A global, because the clock hook is a plain function pointer and can carry no state. Tests set
// it before they write.
time_t fixedNow = 0;
time_t fixedClock() { return fixedNow; }

// A file that cannot be opened yields an empty string, so a missing log shows up as a mismatch in
// the comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A private directory, UTC, the fixed clock, and the log back at standard output after.
class VxDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name into this buffer, so it must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/vxdebug.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The value is copied before setenv() runs, as that call may invalidate the pointer.
        // hadTz_ keeps an unset TZ apart from an empty one.
        const char* tz = getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        _vx_debug_set_clock(fixedClock);
    }
    void TearDown() override {
        // Must come first: an open stream keeps its old target even after the name changes, and
        // the directory is deleted below.
        vx_debug_obj()->unlock();
        vx_debug_filename(VxString(), 0);
        // VerbosityMask leaves the mask at 0 and expects -4097 at its start, so the value has to
        // be restored for later tests in the same process.
        vx_debug_verbosity(-4097);
        _vx_debug_set_clock(nullptr);
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string prefix() const {
        char host[1024];
        if (gethostname(host, sizeof host) != 0) host[0] = 0;
        // gethostname() need not terminate a name it had to cut, so the last byte is forced to
        // zero.
        host[sizeof host - 1] = 0;
        return std::string(host) + "[" + std::to_string(getpid()) + "]: ";
    }

    std::string dir_;
    std::string oldTz_;
    bool hadTz_ = false;
};

TEST_F(VxDebugTest, VerbosityMask) {
    int mask = vx_debug_verb();
    // -4097 is ~0x1000: every bit set but that one, which is why the other masks below test true.
    EXPECT_EQ(mask, -4097);
    EXPECT_TRUE(mask & 0x2000);
    EXPECT_TRUE(mask & 0x4000);
    EXPECT_TRUE(mask & 0x100000);
    EXPECT_FALSE(mask & 0x1000);
    vx_debug_verbosity(0);
    EXPECT_EQ(vx_debug_verb(), 0);
}

TEST_F(VxDebugTest, PrefixAndPiecesAppendToFileReopenedAfterUnlock) {
    const struct {
        time_t when;
        const char* stamp;
    } rows[] = {
        {1231138989, "[Jan 5, 2009 7:03:09] "},  // leading zeros on minutes and seconds only
        {1254355200, "[Oct 1, 2009 0:00:00] "},
        {1230767999, "[Dec 31, 2008 23:59:59] "},
    };
    std::string path = dir_ + "/log";
    vx_debug_filename(VxString(path.c_str()), 0);
    std::string expected;
    for (const auto& row : rows) {
        fixedNow = row.when;
        VxDebug* log = vx_debug_obj();
        log->lock();
        // One piece per overload: int, char, unsigned, long long, float and string. mark() adds
        // the stamp and prefix; the line break comes from the last piece.
        log->mark() << "n=" << 42 << ' ' << 7u << ' ' << 1234567890123LL << ' ' << 1.5f << ' '
                    << VxString("s") << "\n";
        log->unlock();
        expected += std::string(row.stamp) + prefix() + "n=42 7 1234567890123 1.5 s\n";
        // The file is closed between messages: removing it makes the next one start anew.
        EXPECT_EQ(readFile(path), expected);
        // Taking row by reference makes this address comparison work. After the second message the
        // file goes, so the third must stand in it alone.
        if (&row == &rows[1]) {
            ASSERT_EQ(unlink(path.c_str()), 0);
            expected.clear();
        }
    }
}

TEST_F(VxDebugTest, WeeklyFileNamedAfterDayOfYear) {
    // The suffix is the zero-based day of the year divided by 7, rounded down: 9 / 7 gives 1, 365
    // / 7 gives 52 and 0 / 7 gives 0.
    const struct {
        time_t when;
        const char* suffix;
    } rows[] = {
        {1231545600, ".1"},   // 10 January: day 9
        {1230724800, ".52"},  // 31 December of a leap year: day 365
        {1230768000, ".0"},   // 1 January
    };
    std::string base = dir_ + "/week";
    vx_debug_filename(VxString(base.c_str()), 1);
    for (const auto& row : rows) {
        fixedNow = row.when;
        VxDebug* log = vx_debug_obj();
        log->lock();
        *log << "x"
             << "\n";
        log->unlock();
        EXPECT_EQ(readFile(base + row.suffix), "x\n") << row.suffix;
    }
}

TEST_F(VxDebugTest, OtherModesAndEmptyNameWriteToStandardOutput) {
    std::string path = dir_ + "/unused";
    const struct {
        const char* name;
        int mode;
    } rows[] = {{path.c_str(), 2}, {"", 0}, {"", 1}};
    fixedNow = 1231138989;
    for (const auto& row : rows) {
        vx_debug_filename(VxString(row.name), row.mode);
        EXPECT_EQ(vx_debug_obj()->mode(), row.mode);
        // Capturing spans the whole lock and unlock pair, so the complete message falls inside it.
        testing::internal::CaptureStdout();
        VxDebug* log = vx_debug_obj();
        log->lock();
        log->mark() << "to stdout"
                    << "\n";
        log->unlock();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[Jan 5, 2009 7:03:09] " + prefix() + "to stdout\n");
        struct stat st;
        // The named file must not appear either, even in the row that passes its path with mode 2.
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
}

TEST_F(VxDebugTest, OpenStreamServesEveryWriterUntilUnlock) {
    std::string first = dir_ + "/first";
    std::string second = dir_ + "/second";
    vx_debug_filename(VxString(first.c_str()), 0);
    // The first write opens "first" and the rename does not redirect it, so "b" joins "a" there.
    // Only after unlock() does "c" open "second".
    VxDebug* log = vx_debug_obj();
    *log << "a";
    vx_debug_filename(VxString(second.c_str()), 0);
    *log << "b"
         << "\n";
    log->unlock();
    *log << "c"
         << "\n";
    log->unlock();
    EXPECT_EQ(readFile(first), "ab\n");
    EXPECT_EQ(readFile(second), "c\n");
}

TEST_F(VxDebugTest, WeeklyFilesFoundAgain) {
    std::string base = dir_ + "/week";
    for (const char* suffix : {".0", ".7", ".52", ".53", "", ".x"})
        std::ofstream(base + suffix) << "x";
    ASSERT_EQ(mkdir((base + ".3").c_str(), 0700), 0);
    VxStringList list;
    list.pushOwned(new VxString("kept"));
    vx_debug_logfiles(VxString(base.c_str()), list);
    // The existing entry plus three files: .53 is out of range, the bare name and .x are no weeks,
    // and .3 is a directory. Order is by number, since sorting as text would put .52 before .7.
    ASSERT_EQ(list.length(), 4);
    EXPECT_STREQ(list.get(0)->value(), "kept");
    EXPECT_EQ(std::string(list.get(1)->value()), base + ".0");
    EXPECT_EQ(std::string(list.get(2)->value()), base + ".7");
    EXPECT_EQ(std::string(list.get(3)->value()), base + ".52");
}

}  // namespace
