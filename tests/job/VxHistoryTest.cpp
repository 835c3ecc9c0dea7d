/*
 * Checks the history log of jobs: composing lines, reading them back into entries, finding the
 * file for a job or host, and packing entries as records. Composing tests run under a fixture that
 * fixes clock and time zone, so whole lines can be compared. Reading is tested both on text in
 * memory and through files built in a temporary root, and the filter test expects the same entries
 * from both. Entries are flattened to one text each, which lets a whole list be compared at once.
 */
#include "job/VxHistory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/VxTimeTesting.h"
#include "job/VxHistoryTesting.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/TempDir.h"

namespace {

// Takes the length from the string, so a zero byte inside the text is kept; the refused host names
// depend on that.
VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// 2026-12-08 14:03:07 UTC; the time's own seconds count from 2000-01-01 05:00:00 UTC.
constexpr int64_t kUnixNow = 1796738587;
// This is kUnixNow less 946702800, the Unix time of that starting point.
constexpr int kNow = 850035787;

// A fixed clock and zone for composing.
class HistoryClock : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("TZ", "UTC");
        // The C library takes up a changed TZ at this call, so it follows the assignment. The
        // fixed time is passed by address, and kUnixNow lives as long as the program.
        tzset();
        _vx_time_fix_now(&kUnixNow);
    }
    void TearDown() override {
        _vx_time_fix_now(nullptr);
        tzset();
    }

private:
    EnvGuard env_;
};

// An entry as one comparable text: jobid/subid/stamp/workid/comment.
std::string row(const VxHistory& h) {
    // An entry without a work id shows two slashes in a row, as in 5/-1/850035787//queued ().
    return std::to_string(h.jobid()) + "/" + std::to_string(h.subid()) + "/" +
           std::to_string(h.stamp().value()) + "/" + str(h.workid()) + "/" + str(h.comment());
}

std::vector<std::string> rows(const VxHistoryList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(row(*list.get(i)));
    return out;
}

// Feeds the line reader from memory, so line handling can be checked apart from finding and
// opening files. subid serves the subjob query and work the work query; the defaults stand for not
// given.
std::vector<std::string> readText(const std::string& text, int which, int subid = -1,
                                  const std::string& work = "") {
    VxHistoryList list;
    _vx_history_read(text.data(), text.size(), which, subid, vx(work), list);
    return rows(list);
}

// Writes the job's history file below root, making its directories.
void writeJobHistory(const TempDir& dir, int jobid, const std::string& text) {
    // Integer division rounds the id down to its thousand: 12345 goes to
    // job/12000/12345/12345.hst, and 4 to job/0/4/4.hst.
    std::string base = std::to_string(jobid / 1000 * 1000);
    std::string id = std::to_string(jobid);
    // mkdir makes one level at a time, so parents come first. Its result is ignored because a
    // second job in the same root finds the job directory already there.
    for (const std::string& d : {std::string("job"), "job/" + base, "job/" + base + "/" + id})
        ::mkdir((dir / d).c_str(), 0777);
    dir.write("job/" + base + "/" + id + "/" + id + ".hst", text);
}

TEST_F(HistoryClock, LinesAtAFixedTime) {
    // Tabs separate the readable time, stamp value, kind, job id, subjob id or work name, and
    // comment. A job line puts -1 in the fifth column, and an empty second text still leaves its
    // brackets, as in Ran ().
    const std::string stamp = "[Dec 8, 2026 14:03:07]\t850035787\t";
    struct Case {
        std::string line;
        std::string expected;
    } cases[] = {
        {str(VxHistory::data(12345, "Started", "by ann")), stamp + "job\t12345\t-1\tStarted (by ann)\n"},
        {str(VxHistory::data(12345, 2, "Done", "exit 0")), stamp + "subjob\t12345\t2\tDone (exit 0)\n"},
        {str(VxHistory::data(12345, vx("frame_0042"), "Ran", "")),
         stamp + "work\t12345\tframe_0042\tRan ()\n"},
        // TABs and carriage returns in the texts are written as given.
        {str(VxHistory::data(7, "a\tb", "c\rd")), stamp + "job\t7\t-1\ta\tb (c\rd)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected);
}

TEST_F(HistoryClock, BreaksInTextsCannotForgeAnotherLine) {
    // Each text tries to end the line and add a subjob line of its own.
    const std::string forged = "x\n[Jan 1, 2000 0:00:00]\t1\tsubjob\t12345\t0\tforged";
    // A line feed in a text is written as a space, so the line stays one entry. Tabs may remain in
    // the comment, which is the last column and takes the rest of the line; in a work name they
    // become spaces too, as they would shift the columns.
    const std::string flat = "x [Jan 1, 2000 0:00:00]\t1\tsubjob\t12345\t0\tforged";
    struct Case {
        std::string line;
        std::string entry;  // the one entry read back
        size_t subjobZero;  // entries the query of subjob 0 takes
    } cases[] = {
        {str(VxHistory::data(12345, vx(forged), "d")), "12345/-1/850035787//" + flat + " (d)", 0},
        {str(VxHistory::data(12345, 0, "t", vx(forged))), "12345/0/850035787//t (" + flat + ")", 1},
        {str(VxHistory::data(12345, vx("w\tsubjob\n0"), "t", "d")), "12345/-1/850035787/w subjob 0/t (d)", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.find('\n'), c.line.size() - 1) << c.line;
        EXPECT_EQ(readText(c.line, 0), std::vector<std::string>{c.entry});
        // The work line counts for subjob 0 because a work name with no leading digits reads as 0
        // there.
        EXPECT_EQ(readText(c.line, 1, 0).size(), c.subjobZero) << c.line;
    }
    EXPECT_EQ(readText(str(VxHistory::data(1, vx("w\tsubjob\n0"), "t", "d")), 2, -1, "w subjob 0").size(),
              1u);
}

TEST_F(HistoryClock, ComposedLinesReadBack) {
    std::string text = str(VxHistory::data(5, "queued", "")) + str(VxHistory::data(5, 3, "ran", "host a")) +
                       str(VxHistory::data(5, vx("sh0010"), "done", "ok"));
    const std::string now = std::to_string(kNow);
    EXPECT_EQ(readText(text, 0),
              (std::vector<std::string>{"5/-1/" + now + "//queued ()", "5/3/" + now + "//ran (host a)",
                                        "5/-1/" + now + "/sh0010/done (ok)"}));
}

// One file with every kind of line the reader meets.
const std::string kFile =
    "[t]\t100\tjob\t12345\t-1\tsubmitted (ann)\n"
    "[t]\t101\tsubjob\t12345\t2\tstarted (host a)\n"
    "\n"
    "[t]\t102\twork\t12345\t2\tframe two\n"
    "[t]\t103\twork\t12345\tsh0010\tcomment\twith\ttabs\n"
    "[t]\t104\twork\t12345\tSH0010\tupper case\n"
    "[t]\t105\tsubjob\t12345\t0\tfirst instance\r\n"
    "[t]\t106\twork\t12345\tsh0010x\tlonger name\n"
    "[t]\t107\tsubjob\n"
    "no tabs at all\n"
    "[t]\t108\tother\t999\t4\tunknown kind\n"
    "[t]\t109\tsubjob\t12345\t2abc\tleading digits\n"
    "[t]\t110\tjob\t12345\t-1\ttext (a line feed in a text\n"
    "ends the line)";

TEST(VxHistoryTest, QueriesFilterTheLines) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    writeJobHistory(dir, 12345, kFile);
    const VxString root = vx(dir.path());
    // Lines with missing columns still give entries: one that stops after subjob has job id 0 and
    // subjob id 0, and one without tabs has stamp 0. The empty line is skipped. A subjob query
    // also takes work lines, comparing the number at the start of the work name, and returns it as
    // subid with workid empty; so sh0010 is found under subjob 0. A work query compares the name
    // exactly, case included.
    struct Case {
        const char* name;
        int which;  // 0 whole job, 1 subjob, 2 work item
        int subid;
        std::string work;
        std::vector<std::string> expected;
    } cases[] = {
        {"every line",
         0,
         -1,
         "",
         {"12345/-1/100//submitted (ann)", "12345/2/101//started (host a)", "12345/-1/102/2/frame two",
          "12345/-1/103/sh0010/comment\twith\ttabs", "12345/-1/104/SH0010/upper case",
          "12345/0/105//first instance\r", "12345/-1/106/sh0010x/longer name", "0/0/107//", "0/-1/0//",
          "999/-1/108//unknown kind", "12345/2/109//leading digits",
          "12345/-1/110//text (a line feed in a text", "0/-1/0//"}},
        {"subjob 2 with its work lines",
         1,
         2,
         "",
         {"12345/2/101//started (host a)", "12345/2/102//frame two", "12345/2/109//leading digits"}},
        {"subjob 0 takes work names without digits",
         1,
         0,
         "",
         {"12345/0/103//comment\twith\ttabs", "12345/0/104//upper case", "12345/0/105//first instance\r",
          "12345/0/106//longer name", "0/0/107//"}},
        {"no such subjob", 1, 9, "", {}},
        {"exact work name", 2, -1, "sh0010", {"12345/-1/103/sh0010/comment\twith\ttabs"}},
        {"work lines only", 2, -1, "2", {"12345/-1/102/2/frame two"}},
        {"no such work", 2, -1, "sh001", {}},
    };
    for (const Case& c : cases) {
        // A fresh list per case is needed, since queries append.
        VxHistoryList list;
        if (c.which == 0)
            VxHistory::query(root, 12345, list);
        else if (c.which == 1)
            VxHistory::query(root, 12345, c.subid, list);
        else
            VxHistory::query(root, 12345, vx(c.work), list);
        EXPECT_EQ(rows(list), c.expected) << c.name;
        // The same text from memory gives the same entries.
        EXPECT_EQ(readText(kFile, c.which, c.subid, c.work), c.expected) << c.name;
    }
}

TEST(VxHistoryTest, QueriesAppendToTheList) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // 999 and 1000 fall in different thousands directories, job/0 and job/1000. The empty file,
    // the missing file and the missing root below add nothing and leave the earlier entries alone.
    writeJobHistory(dir, 999, "[t]\t1\tjob\t999\t-1\tfirst\n");
    writeJobHistory(dir, 1000, "[t]\t2\tsubjob\t1000\t3\tsecond\n");
    writeJobHistory(dir, 1001, "");
    const VxString root = vx(dir.path());
    VxHistoryList list;
    VxHistory::query(root, 999, list);
    VxHistory::query(root, 1000, 3, list);
    VxHistory::query(root, 1001, list);  // empty file
    VxHistory::query(root, 1002, list);  // missing file
    VxHistory::query(vx(dir / "elsewhere"), 999, list);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"999/-1/1//first", "1000/3/2//second"}));
}

TEST(VxHistoryTest, LinesAcrossReadsComeWhole) {
    // Lines longer than one read, and a last line without its line feed.
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string big(200000, 'x');
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += "[t]\t" + std::to_string(i) + "\tsubjob\t4\t" + std::to_string(i) + "\t" + big + "\n";
    text += "[t]\t9\tjob\t4\t-1\tlast";
    writeJobHistory(dir, 4, text);
    VxHistoryList list;
    VxHistory::query(vx(dir.path()), 4, list);
    ASSERT_EQ(list.length(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.get(i)->subid(), i);
        // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters.
        EXPECT_TRUE(str(list.get(i)->comment()) == big) << i;
    }
    EXPECT_EQ(row(*list.get(3)), "4/-1/9//last");
}

TEST(VxHistoryTest, OnlyRegularFilesAreRead) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    writeJobHistory(dir, 1, "[t]\t1\tjob\t1\t-1\tplain\n");
    // The empty files for jobs 2 to 4 are written to create their directories; they are then
    // unlinked and replaced by a FIFO, a symbolic link and a directory of the same name.
    writeJobHistory(dir, 2, "");
    writeJobHistory(dir, 3, "");
    writeJobHistory(dir, 4, "");
    const std::string target = dir.write("target", "[t]\t1\tjob\t1\t-1\tsecret\n");
    ASSERT_EQ(::unlink((dir / "job/0/2/2.hst").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "job/0/2/2.hst").c_str(), 0666), 0);  // would block a plain open
    ASSERT_EQ(::unlink((dir / "job/0/3/3.hst").c_str()), 0);
    // The target holds a well-formed line, so following the link would show up as an extra entry.
    ASSERT_EQ(::symlink(target.c_str(), (dir / "job/0/3/3.hst").c_str()), 0);
    ASSERT_EQ(::unlink((dir / "job/0/4/4.hst").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "job/0/4/4.hst").c_str(), 0777), 0);
    VxHistoryList list;
    // Job 1 comes last to show that skipping the others does not stop a later query.
    for (int job : {2, 3, 4, 1})
        VxHistory::query(vx(dir.path()), job, list);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"1/-1/1//plain"}));
}

TEST(VxHistoryTest, HostNamesStayInsideTheHostTree) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // A host's file is host/name/name.hst. With .. as the name that path is host/../...hst, which
    // is ...hst in the root; with . it is host/..hst; with a/b it is host/a/b/a/b.hst. Those files
    // hold this readable line, so a name that got through would add an entry.
    const std::string line = "[t]\t5\tjob\t1\t-1\tx\n";
    ::mkdir((dir / "host").c_str(), 0777);
    ::mkdir((dir / "host/render1").c_str(), 0777);
    dir.write("host/render1/render1.hst", "[t]\t5\tsubjob\t8\t1\tran here\n");
    // Files where the refused names would lead.
    dir.write("...hst", line);                // ".."
    dir.write("host/..hst", line);            // "."
    ::mkdir((dir / "host/a").c_str(), 0777);  // "a/b"
    ::mkdir((dir / "host/a/b").c_str(), 0777);
    ::mkdir((dir / "host/a/b/a").c_str(), 0777);
    dir.write("host/a/b/a/b.hst", line);
    const VxString root = vx(dir.path());
    // The last name is nine bytes with a zero after render1. Cut at the zero it would name the
    // existing host, so it has to be refused at its full length.
    const std::string refused[] = {"", ".", "..", "a/b", std::string("render1\0x", 9)};
    VxHistoryList list;
    for (const std::string& host : refused) {
        VxHistory::queryHost(root, vx(host), list);
        EXPECT_EQ(list.length(), 0) << host;
    }
    VxHistory::queryHost(root, "render1", list);
    VxHistory::queryHost(root, "render2", list);
    EXPECT_EQ(rows(list), (std::vector<std::string>{"8/1/5//ran here"}));
}

TEST(VxHistoryTest, RecordForms) {
    VxHistory h;
    EXPECT_EQ(row(h), "-1/-1/0//");
    EXPECT_EQ(h.jobid(12), 12);
    EXPECT_EQ(h.subid(3), 3);
    h.stamp(VxTime(77));
    h.comment("done (ok)");
    h.workid("sh0010");
    // The stamp, field 4, is written before the comment, field 3, as a nested record holding its
    // seconds.
    EXPECT_EQ(packedBytes(h), RecordBytes()
                                  .integer(1, 12)
                                  .integer(2, 3)
                                  .nested(4, 33, RecordBytes().integer(1, 77))
                                  .text(3, "done (ok)")
                                  .text(5, "sh0010")
                                  .packed());
    EXPECT_EQ(xmlElementNames(h),
              (std::vector<std::string>{"job_id", "sub_id", "stamp", "comment", "work_id"}));

    VxHistory copied(h);
    VxHistory assigned;
    assigned = h;
    EXPECT_EQ(row(copied), "12/3/77/sh0010/done (ok)");
    EXPECT_EQ(row(assigned), row(copied));

    VxHistoryList list;
    list.pushOwned(new VxHistory(h));
    // A default entry checks that the -1 ids and empty texts survive both forms.
    list.pushOwned(new VxHistory());
    for (bool xml : {false, true}) {
        VxHistoryList back;
        ASSERT_EQ(readBack(list, back, xml), 0);
        EXPECT_EQ(rows(back), rows(list)) << xml;
    }
    EXPECT_EQ(h.type(), 34);
    EXPECT_EQ(str(h.typeXML()), "history");
    EXPECT_EQ(list.type(), 35);
    EXPECT_EQ(str(list.typeXML()), "history_list");
}

}  // namespace
