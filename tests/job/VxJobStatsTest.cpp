/*
 * Checks the one-line summary that job statistics produce, how the time span in it is worded, and
 * how tally() merges the peaks of two records. The expected clock text comes from the system's
 * date command, so the library's own conversion is not tested against itself. The last tests pin
 * the packed and XML field order of the statistics and of a report that bundles them with a subjob
 * and two logs.
 */
#include "job/VxJobStats.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <time.h>

#include <climits>
#include <string>
#include <vector>

#include "job/VxReport.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"

namespace {

// Runs a shell command and returns its output without the last line feed; "" on failure.
std::string shell(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return "";
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    // A failed command gives the same "" as one that printed nothing, so callers can only treat
    // the two alike.
    if (pclose(p) != 0) return "";
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(VxJobStatsTest, DefaultLine) {
    const VxJobStats s;
    // Unlike the text of a VxJobId, which leaves a sub id of -1 out, this line writes both numbers
    // even when unset. Unset times read "[None] 0", and the line ends with its own line feed.
    EXPECT_EQ(str(s.data()),
              "-1.-1\tstart: [None] 0\tend: [None] 0\ttime: [0 s] 0\thost: \tthread: 0\tmem: 0\tswap: 0\n");
}

TEST(VxJobStatsTest, SetLineMatchesTheSystemClockText) {
    EnvGuard env;
    env.set("TZ", "America/New_York");
    // Local time conversion works from zone data read earlier, so a change of TZ takes effect
    // dependably only after tzset().
    tzset();
    VxJobStats s;
    s.jobid(12345);
    s.subid(2);
    // With the second argument the number is taken as Unix seconds, while the stored value counts
    // from VxTime::EPOCH. That is why the expected line subtracts the epoch from the start.
    s.start(VxTime(1700000000, 1));
    s.end(VxTime(1700003725, 1));
    s.host(VxString("node7"));
    s.maxthreads(16);
    s.maxmemory(2048);
    s.maxswap(-1);
    // The dash in %-d and %-H drops the padding and is a GNU extension, so other date programs may
    // fail and the test is then skipped.
    const std::string format = " +'%b %-d, %Y %-H:%M:%S'";
    const std::string start = shell("LC_ALL=C TZ=America/New_York date -d @1700000000" + format);
    const std::string end = shell("LC_ALL=C TZ=America/New_York date -d @1700003725" + format);
    if (start.empty() || end.empty()) GTEST_SKIP() << "GNU date is not available";
    const int startValue = static_cast<int>(1700000000 - VxTime::EPOCH);
    // The span is 1700003725 - 1700000000 = 3725 seconds. That is 62.08 minutes, which rounding
    // would show as 62.1; the tenths are cut off instead, giving 62.0.
    EXPECT_EQ(str(s.data()), "12345.2\tstart: [" + start + "] " + std::to_string(startValue) + "\tend: [" +
                                 end + "] " + std::to_string(startValue + 3725) +
                                 "\ttime: [62.0 m] 3725\thost: node7\tthread: 16\tmem: 2048\tswap: -1\n");
    env.unset("TZ");
    tzset();
}

TEST(VxJobStatsTest, DurationForms) {
    struct Row {
        int start;
        int end;
        const char* time;  // the duration field's text
    };
    // Below 120 the span is given in seconds, from 120 in minutes and from 7200 in hours. Tenths
    // are cut, not rounded: 7199 seconds are 119.98 minutes and read 119.9, so a value just below
    // the limit never shows as 120.0. Negative spans stay in seconds whatever their size.
    const Row rows[] = {
        {1000, 1119, "time: [119 s] 119"},
        {1000, 1120, "time: [2.0 m] 120"},
        {0, 3725, "time: [62.0 m] 3725"},
        {100, 7299, "time: [119.9 m] 7199"},
        {100, 7300, "time: [2.0 h] 7200"},
        {5000, 0, "time: [-5000 s] -5000"},  // an unset end
        // Two 32-bit times further apart than 32 bits reach.
        {INT_MIN, INT_MAX, "time: [1193046.4 h] 4294967295"},
        {INT_MAX, INT_MIN, "time: [-4294967295 s] -4294967295"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        VxJobStats s;
        s.start(VxTime(r.start));
        s.end(VxTime(r.end));
        // The surrounding tabs make the whole field match, so a longer number or extra text after
        // it cannot pass.
        EXPECT_NE(str(s.data()).find(std::string("\t") + r.time + "\t"), std::string::npos) << str(s.data());
    }
    EXPECT_EQ(str(VxTime(119).counter()), "119 s");
    EXPECT_EQ(str(VxTime(7200).counter()), "2.0 h");
}

TEST(VxJobStatsTest, TallyTakesEachLargerPeak) {
    struct Row {
        int own[3];  // threads, memory, swap
        int other[3];
        int want[3];
    };
    // The comparison is signed and made for each peak by itself: -3 beats -5, and one result can
    // mix both records, as in 8 threads from the other and 100 memory from its own.
    const Row rows[] = {
        {{4, 100, 10}, {2, 50, 5}, {4, 100, 10}},
        {{4, 100, 10}, {8, 50, 20}, {8, 100, 20}},
        {{-5, -1, 0}, {-3, -2, -1}, {-3, -1, 0}},
        {{0, 0, 0}, {-1, 1, INT_MIN}, {0, 1, 0}},
    };
    for (const Row& r : rows) {
        VxJobStats a;
        a.jobid(1);
        a.host(VxString("a"));
        a.maxthreads(r.own[0]);
        a.maxmemory(r.own[1]);
        a.maxswap(r.own[2]);
        VxJobStats b;
        b.jobid(2);
        b.host(VxString("b"));
        // The other record gets a start time, id and host of its own, so the checks after tally()
        // can show that none of them crosses over.
        b.start(VxTime(5));
        b.maxthreads(r.other[0]);
        b.maxmemory(r.other[1]);
        b.maxswap(r.other[2]);
        a.tally(b);
        EXPECT_EQ(a.maxthreads(), r.want[0]);
        EXPECT_EQ(a.maxmemory(), r.want[1]);
        EXPECT_EQ(a.maxswap(), r.want[2]);
        EXPECT_EQ(a.jobid(), 1);
        EXPECT_EQ(str(a.host()), "a");
        EXPECT_EQ(a.start().value(), 0);
    }
}

TEST(VxJobStatsTest, RecordForms) {
    VxJobStats s;
    s.jobid(7);
    s.subid(1);
    s.maxthreads(3);
    s.start(VxTime(10));
    s.end(VxTime(20));
    s.maxmemory(4);
    s.maxswap(5);
    s.host(VxString("h"));
    // Each time is a nested record of type 33 with a single number in it, not a plain integer
    // field, which a reader of the packed form has to allow for.
    EXPECT_EQ(packedBytes(s), RecordBytes()
                                  .integer(1, 7)
                                  .integer(2, 1)
                                  .integer(3, 3)
                                  .nested(4, 33, RecordBytes().integer(1, 10))
                                  .nested(5, 33, RecordBytes().integer(1, 20))
                                  .integer(6, 4)
                                  .integer(7, 5)
                                  .text(8, "h")
                                  .packed());
    EXPECT_EQ(xmlElementNames(s), (std::vector<std::string>{"job_id", "sub_id", "threads", "start", "end",
                                                            "max_memory", "max_swap", "host"}));
    const VxJobStats copied(s);
    EXPECT_EQ(str(copied.data()), str(s.data()));
}

TEST(VxReportTest, FieldsAreWrittenTwoOneThreeFour) {
    VxReport r;
    r.subjob().id(3);
    r.jobstats().jobid(12);
    r.outlog().data(VxString("out text"));
    r.errlog().data(VxString("err text"));
    // The subjob, field 2, is written ahead of the statistics, field 1. The XML form follows the
    // same order, so reordering one means reordering both.
    EXPECT_EQ(fieldTags(r), (std::vector<std::string>{"2:4:4", "1:4:42", "3:4:36", "4:4:36"}));
    EXPECT_EQ(xmlElementNames(r), (std::vector<std::string>{"subjob", "job_stats", "out_log", "err_log"}));
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        VxReport back;
        if (xml) {
            r.packXML();
            // Passes the size explicitly, so the copy does not depend on the packed text having a
            // terminator.
            ASSERT_EQ(readXML(back, std::string(r.packContents(), static_cast<size_t>(r.packSize()))), 0);
        } else {
            ASSERT_EQ(readPacked(back, packedBytes(r)), 0);
        }
        EXPECT_EQ(back.subjob().id(), 3);
        EXPECT_EQ(back.jobstats().jobid(), 12);
        EXPECT_EQ(str(back.outlog().data()), "out text");
        EXPECT_EQ(str(back.errlog().data()), "err text");
    }
    VxReport copied(r);
    EXPECT_EQ(packedBytes(copied), packedBytes(r));
}

}  // namespace
