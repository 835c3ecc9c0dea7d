/*
 * Checks how log lists are filled and packed. The matcher test works on bare file names, while the
 * load tests write log files and a work map into a temporary directory, call load, and compare the
 * resulting records field by field. Loading by class scans a job's directory. Loading by command
 * follows the command's work ids and job ids, with its filters and an optional size limit. The
 * fixture's directory, root and output text are shared by the command tests, and set up afresh for
 * each one.
 */
#include "job/VxLogList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/VxCommand.h"
#include "job/VxLogScan.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/TempDir.h"

namespace {

// An entry is taken when its leading number equals the job id, an instance number follows after
// one separator byte, and the rest after another separator byte equals the class's extension. For
// 12345_17.sts that gives job 12345, instance 17 and "sts".
TEST(VxLogListTest, DirectoryEntryMatcher) {
    struct Row {
        const char* name;
        int cls;
        int sub;  // -1: not taken
    };
    const Row rows[] = {
        {"12345_2.out", 1, 2},
        {"12345_0.err", 2, 0},
        {"12345_17.sts", 3, 17},
        {"12345_2.out", 2, -1},      // another class
        {"12345_2.out.old", 1, -1},  // a kept old log
        {"12345.hst", 8, -1},        // per-job files have no instance part
        {"12345.map", 15, -1},
        {"12345_2.", 5, -1},  // no extension to compare
        {"12345", 1, -1},     // nothing after the digits
        {"12345_", 1, -1},
        {"12345_2", 1, -1},
        {"12345_2.", 1, -1},
        {"12346_2.out", 1, -1},  // another job
        {"2345_2.out", 1, -1},
        {"012345_2.out", 1, 2},  // the number, not the text, is compared
        {"12345x2yout", 1, 2},   // any separator byte is skipped
        {"12345_002.out", 1, 2},
        {"_2.out", 1, -1},
        {".", 1, -1},
        {"..", 1, -1},
        {"12345_99999999999.out", 1, 2147483647},  // clamps
        {"", 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int sub = -1;
        const bool taken = _vx_log_entry(VxString(r.name), 12345, VxLog::logext(r.cls), sub);
        EXPECT_EQ(taken, r.sub != -1);
        if (taken) {
            EXPECT_EQ(sub, r.sub);
        }
    }
    // The leading number clamps as the instance number does: 99999999999 becomes 2147483647, so
    // the entry matches a job with that id and not job 12345.
    int sub = 0;
    EXPECT_FALSE(_vx_log_entry(VxString("99999999999_1.out"), 12345, VxString("out"), sub));
    EXPECT_TRUE(_vx_log_entry(VxString("99999999999_1.out"), 2147483647, VxString("out"), sub));
}

TEST(VxLogListTest, LoadListsEveryInstanceLogOfAClass) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 12345);
    // Each file holds its own name as content, so the data of a loaded record tells which file it
    // came from. The path puts job 12345 under 12000, its number rounded down to a thousand.
    for (const char* name : {"12345_0.out", "12345_3.out", "12345_3.err", "12345_2.out.old", "12345.hst",
                             "12345.map", "12345_", "12345"})
        dir.write(std::string("job/12000/12345/") + name, name);

    VxLogList list;
    list.push(new VxLog());  // loaders append, never clear
    list.load(root, 12345, 1);
    ASSERT_EQ(list.length(), 3);
    std::vector<std::string> found;
    // Index 0 is the record pushed before the load, so the two loaded ones start at 1.
    for (int i = 1; i < list.length(); ++i) {
        const VxLog* log = list.get(i);
        EXPECT_EQ(log->jobid(), 12345);
        EXPECT_EQ(log->cls(), 1);
        found.push_back(std::to_string(log->subid()) + "=" + str(log->data()));
    }
    // Directory order is not fixed, so the results are sorted before the comparison.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"0=12345_0.out", "3=12345_3.out"}));

    // 12345.hst and 12345.map do exist here, but without an instance number in the name they are
    // not listed.
    for (int cls : {8, 15, 5}) {
        VxLogList none;
        none.load(root, 12345, cls);
        EXPECT_EQ(none.length(), 0) << cls;
    }
    // A job without a directory leaves the list empty.
    VxLogList missing;
    missing.load(root, 99, 1);
    EXPECT_EQ(missing.length(), 0);
}

// A tree with job 500: instance 0 holds 500 bytes of output, instance 1 the sections
// of items a and b, instance 2 those of c; the work map says so.
class CommandLoad : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a half-built
    // tree. Item a has two sections in instance 1 with b's between them, so reading a must join
    // separate pieces. The map names a twice, and the expected records use instance 1 from the
    // earlier line, not 0 from the last.
    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        VxLog::jobbuilddir(root, 500);
        std::string bytes;
        for (int i = 0; i < 500; ++i)
            bytes += static_cast<char>('a' + i % 26);
        output = bytes;
        dir.write("job/0/500/500_0.out", bytes);
        dir.write("job/0/500/500_1.out",
                  "got work: 1:a - s\na1\na2\ngot work: 2:b - s\nb1\ngot work: 3:a - s\na3\n");
        dir.write("job/0/500/500_2.out", "got work: 4:c - s\nc1\nc2\nc3\n");
        dir.write("job/0/500/500.map", "500\t1\t0\ta\n500\t1\t0\tb\n500\t2\t0\tc\n500\t0\t0\ta\n");
    }

    // All work ids belong to job 500. The pushed objects are handed to the command's lists and are
    // not deleted here.
    VxCommand command(const std::vector<const char*>& works, const std::vector<VxJobId>& jobs) {
        VxCommand c;
        for (const char* w : works)
            c.workids().push(new VxWorkId(500, VxString(w)));
        for (const VxJobId& j : jobs)
            c.jobids().push(new VxJobId(j));
        return c;
    }

    TempDir dir;
    // Must stay declared after dir, because members are initialised in declaration order and this
    // one reads dir's path.
    VxString root{dir.path().c_str()};
    std::string output;
};

TEST_F(CommandLoad, WorkIdsFirstThenJobIdsInCommandOrder) {
    VxCommand c = command({"c", "a", "b", "a"}, {VxJobId(500, -1), VxJobId(500, 2), VxJobId(77)});
    c.workids().push(nullptr);
    c.workids().push(new VxWorkId(500, VxString("")));  // no name: skipped
    c.jobids().push(nullptr);
    VxLogList list;
    list.load(root, c, 1);
    // Four named work ids plus three job ids make 7; the null entries and the empty name add
    // nothing, and the repeated a gets a second record. The assertion is fatal because the loop
    // below indexes up to 6.
    ASSERT_EQ(list.length(), 7);
    struct Want {
        int jobid;
        int subid;
        const char* workname;
        std::string data;
        // Size of the whole instance file, not of the selected text: item a's sections take 45
        // bytes, yet its full size is 66.
        long long fullsize;
    };
    const std::string one = "got work: 1:a - s\na1\na2\ngot work: 2:b - s\nb1\ngot work: 3:a - s\na3\n";
    const std::string two = "got work: 4:c - s\nc1\nc2\nc3\n";
    const Want want[] = {
        {500, 2, "c", two, static_cast<long long>(two.size())},
        {500, 1, "a", "got work: 1:a - s\na1\na2\ngot work: 3:a - s\na3\n",
         static_cast<long long>(one.size())},
        {500, 1, "b", "got work: 2:b - s\nb1\n", static_cast<long long>(one.size())},
        {500, 1, "a", "got work: 1:a - s\na1\na2\ngot work: 3:a - s\na3\n",
         static_cast<long long>(one.size())},
        {500, 0, "", output, 500},  // a negative subjob id reads instance 0
        {500, 2, "", two, static_cast<long long>(two.size())},
        {77, 0, "", "", 0},  // a missing file still gives a record
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const VxLog* log = list.get(i);
        EXPECT_EQ(log->jobid(), want[i].jobid);
        EXPECT_EQ(log->subid(), want[i].subid);
        EXPECT_EQ(str(log->workname()), want[i].workname);
        EXPECT_EQ(str(log->data()), want[i].data);
        EXPECT_EQ(log->fullsize(), want[i].fullsize);
        EXPECT_EQ(log->cls(), 1);
        EXPECT_EQ(log->pos(), 0);
        // Each record is what loading it alone gives.
        const VxLog alone = want[i].workname[0]
                                ? VxLog(root, want[i].jobid, VxString(want[i].workname), 1, 0, -1)
                                : VxLog(root, want[i].jobid, want[i].subid, 1, 0, -1);
        // Comparing packed bytes also covers packed fields that have no check of their own above.
        EXPECT_EQ(packedBytes(const_cast<VxLog&>(*log)), packedBytes(const_cast<VxLog&>(alone)));
    }
}

// An item that cannot be resolved still yields a record, but its instance stays -1, unlike the job
// id with a missing file, which reports instance 0.
TEST_F(CommandLoad, WorkItemsWithoutMapOrLog) {
    VxCommand c = command({"zzz"}, {});
    c.workids().push(new VxWorkId(600, VxString("a")));  // a job without a directory
    VxLogList list;
    list.load(root, c, 1);
    ASSERT_EQ(list.length(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.get(i)->subid(), -1);
        EXPECT_EQ(str(list.get(i)->data()), "");
        EXPECT_EQ(list.get(i)->fullsize(), 0);
    }
    EXPECT_EQ(list.get(1)->jobid(), 600);
}

TEST_F(CommandLoad, PosAndLenFilters) {
    struct Row {
        const char* name;
        std::vector<VxFilter> filters;
        // Expected on both records, although the position does not shift the text of a work item.
        int pos;
        // Length counts bytes here but lines for an item: 3 gives "abc" from the instance log, and
        // the header, a1 and a2 from item a.
        std::string bytes;  // of instance 0
        std::string lines;  // of item a
    };
    const std::string a = "got work: 1:a - s\na1\na2\ngot work: 3:a - s\na3\n";
    const Row rows[] = {
        {"none", {}, 0, output, a},
        {"pos", {VxFilter(VxString("pos"), VxString("490"))}, 490, output.substr(490), a},
        {"negative pos reads the tail",
         {VxFilter(VxString("pos"), VxString("-4"))},
         -4,
         output.substr(496),
         a},
        {"len",
         {VxFilter(VxString("len"), VxString("3"))},
         0,
         output.substr(0, 3),
         "got work: 1:a - s\na1\na2\n"},
        {"later filter wins",
         {VxFilter(VxString("len"), VxString("3")), VxFilter(VxString("len"), VxString("2"))},
         0,
         output.substr(0, 2),
         "got work: 1:a - s\na1\n"},
        {"filters without fields change nothing",
         {VxFilter(VxString("pos")), VxFilter(VxString("len"))},
         0,
         output,
         a},
        {"other names ignored", {VxFilter(VxString("Pos"), VxString("5"))}, 0, output, a},
        {"signed value", {VxFilter(VxString("pos"), VxString(">10"))}, 10, output.substr(10), a},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Work ids load first, so record 0 is item a and record 1 is instance 0.
        VxCommand c = command({"a"}, {VxJobId(500, 0)});
        for (const VxFilter& f : r.filters)
            c.filters().push(new VxFilter(f));
        VxLogList list;
        list.load(root, c, 1);
        ASSERT_EQ(list.length(), 2);
        EXPECT_EQ(str(list.get(0)->data()), r.lines);
        EXPECT_EQ(list.get(0)->pos(), r.pos);
        EXPECT_EQ(str(list.get(1)->data()), r.bytes);
        EXPECT_EQ(list.get(1)->pos(), r.pos);
    }
}

// A positive limit asks for one unit more than it allows, so that a longer log shows itself. With
// limit 100, 101 bytes come back and the note is added; a len of exactly 100 returns 100 bytes and
// no note. At 2147483647 that extra one would not fit in an int, and the whole log is still
// expected.
TEST_F(CommandLoad, LimitAndNote) {
    const VxString note("[cut]");
    struct Row {
        const char* name;
        const char* len;  // a len filter, or null
        int limit;
        std::string bytes;  // of the 500-byte instance log
    };
    const Row rows[] = {
        {"limit 100 reads 101 bytes and notes", nullptr, 100, output.substr(0, 101) + "\n[cut]\n"},
        {"len above the limit is capped", "300", 100, output.substr(0, 101) + "\n[cut]\n"},
        {"len below the limit stays", "50", 100, output.substr(0, 50)},
        {"exactly the limit: no note", "100", 100, output.substr(0, 100)},
        {"limit 0: len as given, no note", "7", 0, output.substr(0, 7)},
        {"negative limit: no note", nullptr, -1, output},
        {"largest limit does not overflow", nullptr, 2147483647, output},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VxCommand c = command({}, {VxJobId(500, 0)});
        if (r.len) c.filters().push(new VxFilter(VxString("len"), VxString(r.len)));
        VxLogList list;
        list.load(root, c, note, r.limit, 1);
        ASSERT_EQ(list.length(), 1);
        EXPECT_EQ(str(list.get(0)->data()), r.bytes);
    }
    // Sections count lines: limit 2 asks for 3 lines of item c, and the text is longer.
    VxCommand c = command({"c"}, {});
    VxLogList list;
    list.load(root, c, note, 2, 1);
    ASSERT_EQ(list.length(), 1);
    // The blank line arises because the note brings its own leading newline after a section line
    // that already ends in one.
    EXPECT_EQ(str(list.get(0)->data()), "got work: 4:c - s\nc1\nc2\n\n[cut]\n");
}

// Packs a list with one record, reads it into an empty list and expects the same fields back. The
// type number and XML name are written out as literals, so changing either in the class fails
// here.
TEST(VxLogListTest, RecordForms) {
    VxLogList list;
    VxLog* log = new VxLog();
    log->jobid(3);
    log->data(VxString("d"));
    list.push(log);
    VxLogList back;
    ASSERT_EQ(readPacked(back, packedBytes(list)), 0);
    ASSERT_EQ(back.length(), 1);
    EXPECT_EQ(back.get(0)->jobid(), 3);
    EXPECT_EQ(str(back.get(0)->data()), "d");
    EXPECT_EQ(back.type(), 37);
    EXPECT_EQ(str(back.typeXML()), "log_list");
}

}  // namespace
