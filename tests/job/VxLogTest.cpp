/*
 * Checks the log tree of jobs, process groups, hosts and users under temporary roots: how paths
 * are formed, who may write where, and what a reader gets back. The usual order in a test is the
 * one a job follows: build the directory, write the map or a log into it, then read by sub id or
 * by work name, where a name goes through the map to a sub id and from there to the sections of
 * that log. The map needs its directory first, as writing it creates none. Settings of the whole
 * process, such as the umask, the time zone and the fixed clock, are reset by the test that
 * changes them, and the file counter is changed in a child process.
 */
#include "job/VxLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/VxFile.h"
#include "core/VxTimeTesting.h"
#include "job/VxCommand.h"
#include "job/VxLogList.h"
#include "job/VxLogMapReader.h"
#include "job/VxLogScan.h"
#include "job/VxLogSections.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/TempDir.h"

namespace {

// The length is passed along, so a name with a NUL inside arrives whole: the three bytes n, NUL, x
// would otherwise end after n and turn a bad name into a usable one.
VxString vs(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

TEST(VxLogTest, DefaultsAndRecordForms) {
    VxLog log;
    EXPECT_EQ(log.jobid(), -1);
    EXPECT_EQ(log.subid(), -1);
    EXPECT_EQ(log.workid(), -1);
    EXPECT_EQ(log.id(), 0);
    EXPECT_EQ(log.logtype(), 0);
    EXPECT_EQ(log.pos(), 0);
    EXPECT_EQ(log.cls(), 0);
    EXPECT_EQ(log.fullsize(), 0);

    // Each field gets a value of its own, so that two setters or two record fields exchanged by
    // mistake cannot cancel out in the checks below.
    log.jobid(12);
    log.subid(3);
    log.data(VxString("text"));
    log.host(VxString("node"));
    log.cls(1);
    log.workid(9);
    log.workname(VxString("f1"));
    log.pos(-5);
    log.id(77);
    log.logtype(88);
    // The record follows the order in which the fields are written, not their numbers: 5 (host)
    // comes before 4 (cls). fullsize was never set and is still written, as a 64-bit zero, while
    // the 77 and 88 given to id and logtype do not appear.
    EXPECT_EQ(packedBytes(log), RecordBytes()
                                    .integer(1, 12)
                                    .integer(2, 3)
                                    .text(3, "text")
                                    .text(5, "node")
                                    .integer(4, 1)
                                    .integer(6, 9)
                                    .text(7, "f1")
                                    .integer(8, -5)
                                    .tag(9, 7)
                                    .i64(0)
                                    .packed());
    EXPECT_EQ(xmlElementNames(log), (std::vector<std::string>{"job_id", "sub_id", "data", "host", "cls",
                                                              "work_id", "work_name", "pos", "fullsize"}));

    // id and logtype are the holder's own: never copied.
    VxLog target;
    // 1 and 2 differ both from the source's 77 and 88 and from the default 0, so an assignment
    // that copied these fields and one that reset them would both be noticed.
    target.id(1);
    target.logtype(2);
    target = log;
    EXPECT_EQ(target.id(), 1);
    EXPECT_EQ(target.logtype(), 2);
    EXPECT_EQ(packedBytes(target), packedBytes(log));
    EXPECT_EQ(VxLog(log).id(), 0);
    // The order is work id, job id, sub id, work name: 9, 12, 3 and f1 joined by colons.
    EXPECT_EQ(str(log.uniquename()), "9:12:3:f1");
}

TEST(VxLogTest, PathBuilders) {
    const VxString root("/var/spool/vexo");
    struct Row {
        int id;
        int sub;
        int cls;
        const char* file;
    };
    // The directory under job is the id cut to whole thousands towards zero: 12345 gives 12000,
    // 999 gives 0 and -1500 gives -1000, not -2000. Bit 3 of the class (value 8) decides the file
    // name: when set, the file belongs to the whole job and the sub id is left out. So 208 = 128 +
    // 64 + 16 keeps _2, and 108 = 64 + 32 + 8 + 4 drops it. The extension is chosen apart from
    // that, and a class without one leaves a bare dot.
    const Row rows[] = {
        {999, 0, 1, "/var/spool/vexo/job/0/999/999_0.out"},
        {1000, 1, 2, "/var/spool/vexo/job/1000/1000/1000_1.err"},
        {12345, 2, 1, "/var/spool/vexo/job/12000/12345/12345_2.out"},
        {12345, 2, 3, "/var/spool/vexo/job/12000/12345/12345_2.sts"},
        {-1500, 0, 1, "/var/spool/vexo/job/-1000/-1500/-1500_0.out"},
        {12345, 2, 8, "/var/spool/vexo/job/12000/12345/12345.hst"},
        {12345, 2, 15, "/var/spool/vexo/job/12000/12345/12345.map"},
        {12345, 0, 9, "/var/spool/vexo/job/12000/12345/12345.vja"},
        {12345, 0, 10, "/var/spool/vexo/job/12000/12345/12345.acc"},
        {12345, 0, 11, "/var/spool/vexo/job/12000/12345/12345.cb"},
        {12345, 0, 13, "/var/spool/vexo/job/12000/12345/12345.xja"},
        {12345, 0, 14, "/var/spool/vexo/job/12000/12345/12345.mail"},
        {12345, 2, 5, "/var/spool/vexo/job/12000/12345/12345_2."},  // no extension
        {12345, 2, 12, "/var/spool/vexo/job/12000/12345/12345."},   // bit 3, no extension
        {12345, 2, 24, "/var/spool/vexo/job/12000/12345/12345."},   // bit 3 alone decides
        {12345, 2, 0, "/var/spool/vexo/job/12000/12345/12345_2."},
        {12345, 2, -1, "/var/spool/vexo/job/12000/12345/12345."},     // -1 has bit 3 set
        {12345, 2, 208, "/var/spool/vexo/job/12000/12345/12345_2."},  // the host tree's class, bit 3 clear
        {12345, 2, 108, "/var/spool/vexo/job/12000/12345/12345."},    // the user tree's class, bit 3 set
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(str(VxLog::joblogfile(root, r.id, r.sub, r.cls)), r.file);
    }
    // With three arguments the last one is the class and the sub id is 0, which shows only where
    // the class keeps a sub id in the name: 1 gives 12345_0.out, 8 gives 12345.hst.
    EXPECT_EQ(str(VxLog::joblogfile(root, 12345, 1)), "/var/spool/vexo/job/12000/12345/12345_0.out");
    EXPECT_EQ(str(VxLog::joblogfile(root, 12345, 8)), "/var/spool/vexo/job/12000/12345/12345.hst");
    // With a string after it, the same third integer is the sub id instead, and the string is the
    // extension without its dot.
    EXPECT_EQ(str(VxLog::joblogfile(root, 12345, 4, VxString("txt"))),
              "/var/spool/vexo/job/12000/12345/12345_4.txt");

    struct Text {
        VxString got;
        const char* want;
    };
    // In the host and user trees the name is both the directory and the stem of the file. Each
    // tree gives hst for its own class alone: 208 under host and 108 under user; with the two
    // exchanged the extension is empty.
    const Text texts[] = {
        {VxLog::joblogdir(root), "/var/spool/vexo/job"},
        {VxLog::joblogbasedir(root, 12345), "/var/spool/vexo/job/12000"},
        {VxLog::joblogdir(root, 999), "/var/spool/vexo/job/0/999"},
        {VxLog::pgrplogdir(root), "/var/spool/vexo/pgrp"},
        {VxLog::pgrplogbasedir(root, -1500), "/var/spool/vexo/pgrp/-1000"},
        {VxLog::pgrplogdir(root, 1000), "/var/spool/vexo/pgrp/1000/1000"},
        {VxLog::hostlogdir(root), "/var/spool/vexo/host"},
        {VxLog::hostlogdir(root, VxString("n1")), "/var/spool/vexo/host/n1"},
        {VxLog::userlogdir(root), "/var/spool/vexo/user"},
        {VxLog::userlogdir(root, VxString("ann")), "/var/spool/vexo/user/ann"},
        {VxLog::hostlogfile(root, VxString("n1"), 208), "/var/spool/vexo/host/n1/n1.hst"},
        {VxLog::hostlogfile(root, VxString("n1"), 108), "/var/spool/vexo/host/n1/n1."},
        {VxLog::userlogfile(root, VxString("ann"), 108), "/var/spool/vexo/user/ann/ann.hst"},
        {VxLog::userlogfile(root, VxString("ann"), 208), "/var/spool/vexo/user/ann/ann."},
        {VxLog::joblogdir(VxString("/r/")), "/r//job"},  // the root is used as given
    };
    for (const Text& t : texts)
        EXPECT_EQ(str(t.got), t.want);
}

TEST(VxLogTest, BuildersMakeEveryLevelOpenToAll) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    ASSERT_EQ(::mkdir((dir / "job").c_str(), 0700), 0);  // an existing level is opened up too
    VxLog::jobbuilddir(root, 12345);
    VxLog::pgrpbuilddir(root, 7);
    VxLog::hostbuilddir(root, VxString("node1"));
    VxLog::userbuilddir(root, VxString("ann"));
    for (const char* level : {"job", "job/12000", "job/12000/12345", "pgrp", "pgrp/0", "pgrp/0/7", "host",
                              "host/node1", "user", "user/ann"}) {
        SCOPED_TRACE(level);
        struct stat st;
        ASSERT_EQ(::stat((dir / level).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask 07777 takes in the set-id and sticky bits as well, so equality with 0777 also
        // says that none of those is set. The job level was made with 0700 above and has to come
        // out the same as the new ones.
        EXPECT_EQ(st.st_mode & 07777, 0777u);
    }
    // Job 12346 shares the directory 12000 with job 12345, so finding that level is not enough:
    // the job's own directory has to exist.
    EXPECT_TRUE(VxLog::islocal(root, 12345));
    EXPECT_FALSE(VxLog::islocal(root, 12346));
}

TEST(VxLogTest, UnsafeHostAndUserNamesCreateNothing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(::mkdir((dir / "root").c_str(), 0700), 0);
    const VxString root((dir / "root").c_str());
    // An empty name or a single dot would lead to the host or user directory itself, and two dots
    // to the root. That is why the modes of the root and of the directory around it are checked
    // below, besides what was created. The last name needs its explicit length to keep the NUL.
    const std::string names[] = {"", ".", "..", "../escape", "a/b", "/abs", std::string("n\0x", 3)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        VxLog::hostbuilddir(root, vs(name));
        VxLog::userbuilddir(root, vs(name));
    }
    // Nothing was made in the root or beside it, and the root's mode is untouched.
    for (const char* made : {"root/host", "root/user", "escape", "root/a", "abs"}) {
        struct stat st;
        // lstat also finds a dangling link, which stat would report as absent.
        EXPECT_NE(::lstat((dir / made).c_str(), &st), 0) << made;
    }
    struct stat st;
    ASSERT_EQ(::stat((dir / "root").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST(VxLogTest, IsLocalForACommand) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 42);
    VxCommand c;
    EXPECT_FALSE(VxLog::islocal(root, c));
    c.workids().push(new VxWorkId(42, VxString("f1")));
    EXPECT_FALSE(VxLog::islocal(root, c));  // work ids are not consulted
    // The null entry has to be stepped over, and job 41 has no directory, so the answer stays
    // false. One later job with a directory is enough to turn it, and sub id 3 does not stand in
    // the way although that instance has no log.
    c.jobids().push(nullptr);
    c.jobids().push(new VxJobId(41));
    EXPECT_FALSE(VxLog::islocal(root, c));
    c.jobids().push(new VxJobId(42, 3));
    EXPECT_TRUE(VxLog::islocal(root, c));
}

TEST(VxLogTest, WorkMapReading) {
    struct Row {
        const char* name;
        std::string map;
        const char* work;
        int sub;
    };
    // The name asked for is compared with the fourth field and the second field is the answer, so
    // a line with fewer than four fields cannot match. Carriage returns vanish wherever they
    // stand: 1, CR, 2 reads as 12. The number is read as far as it goes: blanks and a sign may
    // lead, -4x2 gives -4, no digits give 0, and values beyond the range of int stop at its ends.
    // An empty fourth field counts only when a tab follows it.
    const Row rows[] = {
        {"plain", "5\t2\t0\tf1\n5\t3\t0\tf2\n", "f2", 3},
        {"first line wins", "5\t2\t0\tf1\n5\t7\t0\tf1\n", "f1", 2},
        {"crlf", "5\t2\t0\tf1\r\n5\t4\t0\tf2\r\n", "f2", 4},
        {"cr anywhere", "5\t1\r2\t0\tf\r1\n", "f1", 12},
        {"no final line feed", "5\t6\t0\tf1", "f1", 6},
        {"short lines skipped", "f1\n5\tf1\n5\t1\tf1\n5\t8\t0\tf1\n", "f1", 8},
        {"empty last field is no field", "5\t1\t0\t\n", "", -1},
        {"empty fourth field before a fifth", "5\t1\t0\t\tx\n", "", 1},
        {"more fields", "5\t9\t0\tf1\textra\n", "f1", 9},
        {"case matters", "5\t1\t0\tF1\n", "f1", -1},
        {"missing", "5\t1\t0\tf1\n", "f3", -1},
        {"empty map", "", "f1", -1},
        {"second field not a number", "5\tx\t0\tf1\n", "f1", 0},
        {"huge second field clamps", "5\t99999999999\t0\tf1\n", "f1", 2147483647},
        {"and clamps below", "5\t-99999999999\t0\tf1\n", "f1", -2147483647 - 1},
        {"blanks and a sign before the digits", "5\t \v\f-4x2\t0\tf1\n", "f1", -4},
        {"a sign alone", "5\t+\t0\tf1\n", "f1", 0},
        {"a name that only starts as asked", "5\t1\t0\tf12\n5\t2\t0\tf1\n", "f1", 2},
        {"blank lines", "\n\n5\t3\t0\tf1\n", "f1", 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(_vx_log_readmap(r.map.data(), r.map.size(), VxString(r.work)), r.sub);
        VxLogMapIndex index;
        // Making the entry is the request: the reader fills the names that are already in the
        // index. The second name is there to show that asking for more does not change the answer
        // to the first.
        index[r.work];
        index["other"];
        _vx_log_mapindex(r.map.data(), r.map.size(), index);
        EXPECT_EQ(index[r.work].subid, r.sub);
        // No row's map gives -1 as the number of the name asked for, so in this table -1 can stand
        // for not found.
        EXPECT_EQ(index[r.work].found, r.sub != -1);
        // Files come in pieces: a line, a field or a number cut anywhere reads the same.
        for (size_t cut = 0; cut <= r.map.size(); ++cut) {
            // A fresh index for every cut, as an entry filled by the previous round would hide a
            // miss in this one. The cuts at 0 and at the full size also feed an empty piece, which
            // must change nothing.
            VxLogMapIndex pieces;
            pieces[r.work];
            VxLogMapReader reader(pieces);
            reader.feed(r.map.data(), cut);
            reader.feed(r.map.data() + cut, r.map.size() - cut);
            // Until this call a last line without a line feed is still open: after "5, 6, 0, f1"
            // more bytes could make the name f12. Only the end of input settles it, so results are
            // read after finish.
            reader.finish();
            EXPECT_EQ(pieces[r.work].subid, r.sub) << "cut at " << cut;
        }
        VxLogMapIndex bytes;
        bytes[r.work];
        VxLogMapReader reader(bytes);
        for (char c : r.map)
            reader.feed(&c, 1);
        reader.finish();
        EXPECT_EQ(bytes[r.work].subid, r.sub) << "byte by byte";
    }

    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    EXPECT_EQ(VxLog::readmap(root, 77, VxString("f1")), -1);  // no map file
    VxLog::writemap(root, 77, 1, 5, VxString("f1"));          // no directory: nothing written
    VxLog::jobbuilddir(root, 77);
    VxLog::writemap(root, 77, 1, 5, VxString("f1"));
    VxLog::writemap(root, 77, 2, 6, VxString("f2"));
    VxLog::writemap(root, 77, 3, 7, VxString("f1"));
    // Writing appends one line for each call and replaces nothing, so f1 stands here twice, with 1
    // and with 3. The lookup below gives 1, the first run.
    EXPECT_EQ(TempDir::read(dir / "job/0/77/77.map"), "77\t1\t5\tf1\n77\t2\t6\tf2\n77\t3\t7\tf1\n");
    EXPECT_EQ(VxLog::readmap(root, 77, VxString("f1")), 1);
    EXPECT_EQ(VxLog::readmap(root, 77, VxString("f2")), 2);
    EXPECT_EQ(VxLog::readmap(root, 77, VxString("f9")), -1);
}

// Every entry below dir, in name order: its path, kind, permission bits and, for a file,
// its bytes. Links are listed as links, never followed.
std::vector<std::string> layout(const std::string& dir, const std::string& below = "") {
    std::vector<std::string> out;
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list rather than a failure, so a caller
    // comparing two layouts has to know by other means that the directory exists.
    if (DIR* d = ::opendir((dir + below).c_str())) {
        while (struct dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, and without sorting the comparisons of whole layouts would depend
    // on the file system.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string rel = below + "/" + name;
        // lstat keeps a link to a directory out of the directory branch below, so the recursion
        // cannot leave the tree or run in a circle.
        struct stat st;
        if (::lstat((dir + rel).c_str(), &st) != 0) continue;
        char mode[8];
        // The masked mode is at most 7777 in octal, four digits, so with the closing NUL it fits
        // the eight bytes.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        if (S_ISDIR(st.st_mode)) {
            out.push_back(rel + " dir " + mode);
            for (const std::string& inner : layout(dir, rel))
                out.push_back(inner);
        } else if (S_ISLNK(st.st_mode)) {
            out.push_back(rel + " link");
        } else {
            out.push_back(rel + " file " + mode + " " + TempDir::read(dir + rel));
        }
    }
    return out;
}

// Sets the file-creation mask for one test and puts the old one back.
class Umask {
public:
    // umask returns the mask it replaces, and that is how the old one is learned. The mask belongs
    // to the whole process, so an object of this class has to live no longer than the test that
    // needs it.
    explicit Umask(mode_t mask) : _old(::umask(mask)) {}
    ~Umask() { ::umask(_old); }

private:
    mode_t _old;
};

TEST(VxLogTest, OrdinaryTreeIsLaidOutAsBefore) {
    // With this mask a file created as 0666 ends up as 0644, the mode expected of the maps.
    // Directories made with 0777 would end up as 0755, so the 0777 expected of them needs their
    // mode to be set after creation.
    Umask mask(022);
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 1001);
    VxLog::jobbuilddir(root, 1001);  // again: nothing changes
    VxLog::jobbuilddir(root, 2500);
    VxLog::pgrpbuilddir(root, 7);
    VxLog::hostbuilddir(root, VxString("node1"));
    VxLog::userbuilddir(root, VxString("ann"));
    VxLog::writemap(root, 1001, 0, 5, VxString("f1"));
    VxLog::writemap(root, 1001, 3, 6, VxString("f 2"));
    VxLog::writemap(root, 2500, 1, 0, VxString("x"));
    EXPECT_EQ(layout(dir.path()), (std::vector<std::string>{
                                      "/host dir 0777",
                                      "/host/node1 dir 0777",
                                      "/job dir 0777",
                                      "/job/1000 dir 0777",
                                      "/job/1000/1001 dir 0777",
                                      "/job/1000/1001/1001.map file 0644 1001\t0\t5\tf1\n1001\t3\t6\tf 2\n",
                                      "/job/2000 dir 0777",
                                      "/job/2000/2500 dir 0777",
                                      "/job/2000/2500/2500.map file 0644 2500\t1\t0\tx\n",
                                      "/pgrp dir 0777",
                                      "/pgrp/0 dir 0777",
                                      "/pgrp/0/7 dir 0777",
                                      "/user dir 0777",
                                      "/user/ann dir 0777",
                                  }));
    // The root may itself be a link, made by whoever set the tree up.
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir.path() + ".alias").c_str()), 0);
    // The link stands beside the temporary directory and not in it, so it is removed by hand
    // below. A link is accepted for the root alone; those below it are refused, as the next test
    // shows.
    const VxString alias((dir.path() + ".alias").c_str());
    VxLog::jobbuilddir(alias, 3000);
    VxLog::writemap(alias, 3000, 0, 0, VxString("y"));
    ::unlink((dir.path() + ".alias").c_str());
    EXPECT_EQ(TempDir::read(dir / "job/3000/3000/3000.map"), "3000\t0\t0\ty\n");
}

// Anyone may write to the tree, so anyone may put a link where a level or a file of it
// should be. Building a job's directory and writing its map must then fail, writing
// nothing where the link points.
TEST(VxLogTest, PlantedLinksLeadWritersNowhere) {
    struct Row {
        const char* what;
        const char* at;      // the name replaced by a link, below the root
        const char* target;  // what it points to (relative to the link's directory)
    };
    // The number of steps up depends on where the link stands. job/1000 is a name in root/job, so
    // two steps lead out of root to its neighbour outside; the map is a name in root/job/1000/1001
    // and needs four. The last target does not exist, so a writer that created files through the
    // link would leave a new one there.
    const Row rows[] = {
        {"a base directory", "job/1000", "../../outside"},
        {"the job directory", "job/1000/1001", "../../../outside"},
        {"the job tree", "job", "../outside"},
        {"the map itself", "job/1000/1001/1001.map", "../../../../outside/victim"},
        {"the map, dangling", "job/1000/1001/1001.map", "../../../../outside/new"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ASSERT_EQ(::mkdir((dir / "root").c_str(), 0777), 0);
        ASSERT_EQ(::mkdir((dir / "outside").c_str(), 0700), 0);
        dir.write("outside/victim", "keep me");
        const VxString root((dir / "root").c_str());
        const std::string link = dir / ("root/" + std::string(r.at));
        const std::string parent = link.substr(0, link.rfind('/'));
        // The levels above the link have to be there for symlink to work, while the link's own
        // name must still be free. The builder called later then meets the link at exactly the
        // level under test.
        ASSERT_EQ(::system(("mkdir -p '" + parent + "'").c_str()), 0);
        ASSERT_EQ(::symlink(r.target, link.c_str()), 0);
        // This holds the names, modes and bytes below outside, but not the mode of outside itself,
        // which is why that one is checked separately.
        const std::vector<std::string> before = layout(dir / "outside");

        VxLog::jobbuilddir(root, 1001);
        VxLog::writemap(root, 1001, 0, 0, VxString("f1"));

        EXPECT_EQ(layout(dir / "outside"), before);
        struct stat st;
        ASSERT_EQ(::stat((dir / "outside").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);  // not opened up either
        EXPECT_EQ(VxLog::readmap(root, 1001, VxString("f1")), -1);
    }

    // A pipe in place of the map is no file to write: the writer does not wait for a
    // reader that never comes.
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 5);
    ASSERT_EQ(::mkfifo((dir / "job/0/5/5.map").c_str(), 0666), 0);
    VxLog::writemap(root, 5, 0, 0, VxString("f1"));
    VxLog::hostbuilddir(root, VxString("node1"));
    ASSERT_EQ(::rename((dir / "host/node1").c_str(), (dir / "elsewhere").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere", (dir / "host/node1").c_str()), 0);
    // The builder had left this directory at 0777, and a second opening through the link would
    // change nothing that could be seen. At 0700 it would show.
    ASSERT_EQ(::chmod((dir / "elsewhere").c_str(), 0700), 0);
    VxLog::hostbuilddir(root, VxString("node1"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "elsewhere").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// A job of many work items, each run more than once, as writers leave its map: the map is
// read in pieces, and lines cut between two of them read as whole ones.
TEST(VxLogTest, ALargeRealMapReadsAsBefore) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 4321);
    // The padding in the names runs from 0 to 36 letters, so the lines differ in length and the
    // ends of the read chunks fall at different places in them.
    const int items = 20000;
    std::vector<std::string> names;
    std::string map;
    for (int i = 0; i < items; ++i)
        names.push_back("shot_" + std::string(static_cast<size_t>(i % 37), 'x') + "_frame_" +
                        std::to_string(i));
    for (int run = 0; run < 2; ++run)
        for (int i = 0; i < items; ++i) {
            // The first run numbers the items 0 to 19999 and the second 20000 to 39999. An item i
            // therefore has to give i, and a reader that kept the last match would give 20000 + i.
            const int sub = run * items + i;
            VxLog::writemap(root, 4321, sub, i, vs(names[static_cast<size_t>(i)]));
            map += "4321\t" + std::to_string(sub) + "\t" + std::to_string(i) + "\t" +
                   names[static_cast<size_t>(i)] + "\n";
        }
    ASSERT_EQ(TempDir::read(dir / "job/4000/4321/4321.map"), map);
    ASSERT_GT(map.size(), 20u * 65536u);  // many read chunks

    // Every name at once, as the log list asks: each finds its first run.
    VxLogMapIndex all;
    for (const std::string& name : names)
        all[name];
    all["absent"];
    VxLogMapReader::read(root, vs(dir / "job/4000/4321/4321.map"), all);
    for (int i = 0; i < items; ++i)
        ASSERT_EQ(all[names[static_cast<size_t>(i)]].subid, i) << names[static_cast<size_t>(i)];
    EXPECT_FALSE(all["absent"].found);

    // One name at a time, for the names whose line a read chunk ends in, and the ends.
    std::vector<size_t> picked = {0, static_cast<size_t>(items - 1)};
    // at is the offset of a line's first byte and end the one after its line feed. A line is cut
    // when the two ends lie in different blocks of 65536: one that starts at 65500 with its line
    // feed at 65550 has the quotients 0 and 1 and is picked. Only the first run is walked, as its
    // lines are the ones the lookup answers from.
    size_t at = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t end = map.find('\n', at) + 1;
        if (at / 65536 != (end - 1) / 65536) picked.push_back(i);
        at = end;
    }
    // The two ends alone would make 2, so this proves that cut lines were really found. The use of
    // picked[2] below, the first such name, also rests on it.
    ASSERT_GT(picked.size(), 10u);
    for (size_t i : picked)
        EXPECT_EQ(VxLog::readmap(root, 4321, vs(names[i])), static_cast<int>(i)) << names[i];
    EXPECT_EQ(VxLog::readmap(root, 4321, VxString("absent")), -1);

    // Through the log list, the road of a command's work ids.
    VxCommand c;
    c.workids().push(new VxWorkId(4321, vs(names[picked[2]])));
    c.workids().push(new VxWorkId(4321, VxString("absent")));
    VxLogList logs;
    logs.load(root, c, 1);
    ASSERT_EQ(logs.length(), 2);
    // The list keeps the order of the work ids, and a name the map lacks still takes its place,
    // with sub id -1, so positions match those of the command.
    EXPECT_EQ(logs.get(0)->subid(), static_cast<int>(picked[2]));
    EXPECT_EQ(logs.get(1)->subid(), -1);
}

// A hard link is a second name of one file: anyone may give another user's file a name in
// the tree (where the kernel does not forbid it), and a writer that accepted it would
// write to that file. Each writer into the tree refuses a file with more than one name,
// whether the name in the tree or the other one came first.
TEST(VxLogTest, HardLinksInTheTreeAreNeverWrittenThrough) {
    struct Writer {
        const char* what;
        const char* file;  // below the root
        bool reports;      // whether the writer says it failed
        std::function<bool(const VxString& root, const VxString& path)> write;
    };
    // The map writer gives no result, so its function returns true whatever happened. reports is
    // false for it, and the refusal is then judged by the bytes of the file alone; the other two
    // must also say that they failed.
    const Writer writers[] = {
        {"the work map", "job/0/5/5.map", false,
         [](const VxString& root, const VxString&) {
             VxLog::writemap(root, 5, 0, 0, VxString("f1"));
             return true;
         }},
        {"an instance log appended to", "job/0/5/5_0.out", true,
         [](const VxString& root, const VxString& path) {
             return VxFile::appendBelow(root, path, VxString("+")) == 1;
         }},
        {"any file of the tree opened to append", "job/0/5/5.hst", true,
         [](const VxString& root, const VxString& path) {
             const int fd = VxFile::openBelow(root, path, true);
             if (fd < 0) return false;
             const bool ok = ::write(fd, "+", 1) == 1;
             ::close(fd);
             return ok;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const VxString root((dir / "root").c_str());
        ASSERT_EQ(::mkdir((dir / "root").c_str(), 0777), 0);
        VxLog::jobbuilddir(root, 5);
        const std::string inTree = dir / ("root/" + std::string(w.file));
        const VxString path = vs(inTree);

        // A file of the tree with one name is written, also when it is created now.
        EXPECT_TRUE(w.write(root, path));
        const std::string written = TempDir::read(inTree);
        EXPECT_NE(written, "<missing>");
        EXPECT_TRUE(w.write(root, path));
        // The second write has to make the file longer. Without this check a writer that refuses
        // everything would pass the hard link cases below.
        EXPECT_GT(TempDir::read(inTree).size(), written.size());

        // Another file linked in its place.
        ASSERT_EQ(::unlink(inTree.c_str()), 0);
        // The old name had to go first, as link does not replace an existing one. Afterwards
        // victim and the name in the tree are one file with a link count of 2.
        const std::string victim = dir.write("victim", "keep me");
        ASSERT_EQ(::link(victim.c_str(), inTree.c_str()), 0);
        const bool wrote = w.write(root, path);
        EXPECT_FALSE(w.reports && wrote);
        EXPECT_EQ(TempDir::read(victim), "keep me");

        // The tree's own file given a second name outside it.
        ASSERT_EQ(::unlink(victim.c_str()), 0);
        // Removing victim leaves the name in the tree as the only one, so the count is 1 and the
        // same file may be written again. The link made next raises it to 2 from the other side.
        EXPECT_TRUE(w.write(root, path));  // one name again
        const std::string before = TempDir::read(inTree);
        ASSERT_EQ(::link(inTree.c_str(), (dir / "kept").c_str()), 0);
        const bool wroteKept = w.write(root, path);
        EXPECT_FALSE(w.reports && wroteKept);
        EXPECT_EQ(TempDir::read(inTree), before);
    }
}

// A reader of the tree takes a link in place of a log, a map or a directory for no log
// at all: it would otherwise show the caller's own files (or a device) to whoever asked.
TEST(VxLogTest, LinksInTheTreeReadAsNoLog) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root((dir / "root").c_str());
    ASSERT_EQ(::mkdir((dir / "root").c_str(), 0777), 0);
    VxLog::jobbuilddir(root, 5);
    VxLog::jobbuilddir(root, 6);
    // The content opens with a proper marker for f1, so a reader that followed the link would
    // return text by bytes and by work name alike, and the empty results below cannot come from a
    // lack of matches.
    const std::string secret = dir.write("secret", "got work: 1:f1 - x\nprivate\n");
    dir.write("5.map", "5\t0\t0\tf1\n");
    ASSERT_EQ(::symlink(secret.c_str(), (dir / "root/job/0/5/5_0.out").c_str()), 0);
    // This device never reports an end, so a reader that followed the link with no limit on the
    // length would not come back.
    ASSERT_EQ(::symlink("/dev/zero", (dir / "root/job/0/5/5_1.out").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "5.map").c_str(), (dir / "root/job/0/5/5.map").c_str()), 0);
    // Job 6's directory is a link to one that holds a readable log.
    ASSERT_EQ(::mkdir((dir / "other").c_str(), 0777), 0);
    dir.write("other/6_0.out", "got work: 1:f1 - x\nprivate\n");
    // rmdir works because nothing has been written for job 6 yet. The link then stands in
    // root/job/0, from where three steps up lead to the directory that holds other.
    ASSERT_EQ(::rmdir((dir / "root/job/0/6").c_str()), 0);
    ASSERT_EQ(::symlink("../../../other", (dir / "root/job/0/6").c_str()), 0);

    for (int sub : {0, 1}) {
        const VxLog bytes(root, 5, sub, 1, 0, -1);
        EXPECT_EQ(str(bytes.data()), "") << sub;
        EXPECT_EQ(bytes.fullsize(), 0) << sub;
    }
    const VxLog moved(root, 6, 0, 1, 0, -1);
    EXPECT_EQ(str(moved.data()), "");
    EXPECT_EQ(VxLog::readmap(root, 5, VxString("f1")), -1);
    ASSERT_EQ(::unlink((dir / "root/job/0/5/5.map").c_str()), 0);
    dir.write("root/job/0/5/5.map", "5\t0\t0\tf1\n");
    ASSERT_EQ(VxLog::readmap(root, 5, VxString("f1")), 0);  // a real map is read
    const VxLog section(root, 5, VxString("f1"), 1, 0, -1);
    EXPECT_EQ(str(section.data()), "");  // its log is still a link
    EXPECT_EQ(section.fullsize(), 0);

    // A path read on its own: a link in its place reads as no log either.
    VxLog own;
    // The two loads tell of a missing log differently: by bytes the result is -1, by work name it
    // is 0, the same as for a log without a section of that name.
    EXPECT_EQ(own.loaddata(vs(dir / "root/job/0/5/5_0.out"), 0, -1), -1);
    EXPECT_EQ(own.loaddata(vs(dir / "root/job/0/5/5_0.out"), VxString("f1"), 0, -1), 0);
    // Read under its own path the file gives its full text, so the empty results above are due to
    // the links and not to the file.
    const VxLog real(vs(secret));
    EXPECT_EQ(str(real.data()), "got work: 1:f1 - x\nprivate\n");
}

// An instance log with sections of three work items.
const char kLog[] =
    "preamble\n"
    "got work: 7:frame_1 - started\n"
    "one a\n"
    "one b\n"
    "got work: 8:frame_2 - started\n"
    "two a\n"
    "got work:9:frame_1 - started again\n"
    "one c\n"
    "got work: 10:frame_1 - started - ok\n"
    "greedy\n"
    "got work:   11:frame_3 -x\n"
    "three a\r\n"
    "no marker: got work: x:frame_1 - y\n"
    "three b";

// Runs one extraction over a whole log. The scanner is given out before the bytes and fills it
// while they pass, so out has to live until finish. Its starting text shows that sections are
// appended and not assigned; callers that want the bare sections cut off those five bytes.
std::string sections(const std::string& log, const char* name, int count) {
    VxString out("kept:");
    VxLogSections s;
    s.want(VxString(name), count, out);
    s.feed(log.data(), log.size());
    s.finish();
    return str(out);
}

// count limits the lines taken, the marker lines included, over all sections of the name together;
// 0 and -1 both mean no limit.
struct SectionRow {
    const char* name;
    int count;
    const char* want;
};
// A name reaches to the last blank and dash of its line, so "10:frame_1 - started - ok" belongs to
// "frame_1 - started" and closes the section of frame_1. A marker needs digits before the name:
// the line with x in their place stays ordinary text of frame_3. With count 4, frame_1 gets marker
// 7, its two lines and marker 9, across the section of frame_2 in between. Text ahead of the first
// marker belongs to no name.
const SectionRow kSectionRows[] = {
    {"frame_1", -1,
     "kept:got work: 7:frame_1 - started\none a\none b\ngot work:9:frame_1 - started again\none c\n"},
    {"frame_1", 0,
     "kept:got work: 7:frame_1 - started\none a\none b\ngot work:9:frame_1 - started again\none c\n"},
    {"frame_1", 2, "kept:got work: 7:frame_1 - started\none a\n"},
    {"frame_1", 4, "kept:got work: 7:frame_1 - started\none a\none b\ngot work:9:frame_1 - started again\n"},
    {"frame_2", -1, "kept:got work: 8:frame_2 - started\ntwo a\n"},
    {"frame_1 - started", -1, "kept:got work: 10:frame_1 - started - ok\ngreedy\n"},
    {"frame_3", -1, "kept:got work:   11:frame_3 -x\nthree a\r\nno marker: got work: x:frame_1 - y\nthree b"},
    {"frame_4", -1, "kept:"},
    {"", -1, "kept:"},
    {"preamble", -1, "kept:"},
};

TEST(VxLogSectionsTest, Sections) {
    const std::string log(kLog);
    for (const SectionRow& r : kSectionRows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.count));
        EXPECT_EQ(sections(log, r.name, r.count), r.want);
        // Fed a byte at a time, the scan finds the same.
        VxString out("kept:");
        VxLogSections s;
        s.want(VxString(r.name), r.count, out);
        for (char c : log)
            s.feed(&c, 1);
        s.finish();
        EXPECT_EQ(str(out), r.want);
    }
}

TEST(VxLogSectionsTest, SeveralItemsInOnePass) {
    // Each request has its own target and its own count of lines: the one limited to 3 must stop
    // without ending the other two for the same name.
    VxString one, two, oneAgain, capped;
    VxLogSections s;
    s.want(VxString("frame_1"), -1, one);
    s.want(VxString("frame_2"), -1, two);
    s.want(VxString("frame_1"), -1, oneAgain);
    s.want(VxString("frame_1"), 3, capped);
    // The size of the array includes the closing NUL, which is no part of the log.
    s.feed(kLog, sizeof kLog - 1);
    s.finish();
    EXPECT_EQ(str(one), sections(kLog, "frame_1", -1).substr(5));
    EXPECT_EQ(str(two), sections(kLog, "frame_2", -1).substr(5));
    EXPECT_EQ(str(oneAgain), str(one));
    EXPECT_EQ(str(capped), sections(kLog, "frame_1", 3).substr(5));
}

TEST(VxLogSectionsTest, OverlongLinesStayInTheOpenSection) {
    // There is no line feed between the long run and the marker for b, so both form one line of
    // over three million bytes. That marker is not expected to open a section: the line stays with
    // a, whole, and b begins at marker 3. For the count it is one line, so 2 takes the first
    // marker and all of it.
    const std::string longLine(3 << 20, 'x');
    const std::string log = "got work: 1:a - s\n" + longLine + "got work: 2:b - s\n" + "\nafter\n" +
                            "got work: 3:b - s\n" + "tail";
    EXPECT_EQ(sections(log, "a", -1), "kept:got work: 1:a - s\n" + longLine + "got work: 2:b - s\n\nafter\n");
    EXPECT_EQ(sections(log, "b", -1), "kept:got work: 3:b - s\ntail");
    EXPECT_EQ(sections(log, "a", 2), "kept:got work: 1:a - s\n" + longLine + "got work: 2:b - s\n");
}

// The same extraction written with Python's re module in bytes mode, line by line over
// the file, as the reference.
TEST(VxLogSectionsTest, AgreesWithPythonRe) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string log(kLog);
    // kLog ends without a line feed, so this text starts with one. In the last marker the name
    // takes as much as it can: of the blank and the tab before the dash only the tab is left over,
    // the name is "frame_1" with a blank at its end, and the section opened by marker 14 closes
    // there. The NUL in the middle is why the length is given when appending.
    const char extra[] =
        "\ngot work: 12:\xff\xfe - bytes\nbin\0ary\ngot work: 13:tab\tname - s\nx\n"
        "got work: 14:frame_1 -\ngot work: 15:frame_1 \t-\nend\n";
    log.append(extra, sizeof extra - 1);
    const std::string path = dir.write("log.out", log);
    // Arguments: the log, then pairs of a hex-coded name and a count; writes ref<i>.txt.
    const std::string script =
        dir.write("ref.py",
                  "import re, sys\n"
                  "data = open(sys.argv[1], 'rb').read()\n"
                  "rx = re.compile(rb'got work:\\s*\\d+:(.+)\\s+-')\n"
                  "parts = data.split(b'\\n')\n"
                  "lines = [p + b'\\n' for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])\n"
                  "args = sys.argv[2:]\n"
                  "for i in range(0, len(args), 2):\n"
                  "    name, count = bytes.fromhex(args[i]), int(args[i + 1])\n"
                  "    out, inside, taken = b'', False, 0\n"
                  "    for line in lines:\n"
                  "        m = rx.search(line)\n"
                  "        if m: inside = m.group(1) == name\n"
                  "        if inside:\n"
                  "            out += line; taken += 1\n"
                  "            if count > 0 and taken >= count: break\n"
                  "    open('%s/ref%d.txt' % (sys.argv[1].rsplit('/', 1)[0], i // 2), 'wb').write(out)\n");
    struct Case {
        std::string name;
        int count;
    };
    std::vector<Case> cases;
    for (const char* name :
         {"frame_1", "frame_2", "frame_3", "frame_1 - started", "\xff\xfe", "tab\tname", "x"})
        for (int count : {-1, 1, 3})
            cases.push_back({name, count});
    std::string command = "python3 '" + script + "' '" + path + "'";
    for (const Case& c : cases) {
        command += " '";
        // Names go to the script in hex since some hold a tab or bytes above 127, which a shell
        // argument may not carry unchanged. The unsigned type matters: as a negative char, 0xff
        // would print as ffffffff instead of ff.
        for (unsigned char b : c.name) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02x", b);
            command += hex;
        }
        command += "' " + std::to_string(c.count);
    }
    if (std::system((command + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "python3 is not available";
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name + " " + std::to_string(cases[i].count));
        // The script numbers its files by argument pair, so number i belongs to cases[i] as long
        // as both follow the order of the command line.
        const std::string want = TempDir::read(dir / ("ref" + std::to_string(i) + ".txt"));
        VxLog got;
        // A load by work name returns the number of bytes it took. The position 5 is kept in the
        // object but does not shift the search, as the reference scans from the first byte;
        // fullsize is the size of the whole log, not of the sections.
        EXPECT_EQ(got.loaddata(vs(path), vs(cases[i].name), 5, cases[i].count),
                  static_cast<int>(want.size()));
        EXPECT_EQ(str(got.data()), want);
        EXPECT_EQ(got.pos(), 5);
        EXPECT_EQ(got.fullsize(), static_cast<long long>(log.size()));
    }
}

TEST(VxLogTest, ConstructorsReadTheTree) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const VxString root(dir.path().c_str());
    VxLog::jobbuilddir(root, 12345);
    dir.write("job/12000/12345/12345_0.out", "zero out");
    dir.write("job/12000/12345/12345_2.out", std::string(kLog));
    VxLog::writemap(root, 12345, 2, 0, VxString("frame_2"));

    // A sub id of -1 stands for the first instance: the object then holds 0 and reads 12345_0.out.
    const VxLog whole(root, 12345, -1, 1, 0, -1);
    EXPECT_EQ(whole.subid(), 0);
    EXPECT_EQ(whole.jobid(), 12345);
    EXPECT_EQ(whole.cls(), 1);
    EXPECT_EQ(str(whole.data()), "zero out");
    EXPECT_EQ(whole.fullsize(), 8);

    // A negative position counts from the end: of the eight bytes "zero out" the last three are
    // "out". The object keeps the -3 as given and not the offset 5 it leads to.
    const VxLog tail(root, 12345, 0, 1, -3, -1);
    EXPECT_EQ(str(tail.data()), "out");
    EXPECT_EQ(tail.pos(), -3);
    // The last argument is a number of bytes and not an end: from 1, three bytes give "ero", and
    // further down 0 and 4 give "zero". -1 reads to the end.
    const VxLog range(root, 12345, 0, 1, 1, 3);
    EXPECT_EQ(str(range.data()), "ero");

    const VxLog section(root, 12345, VxString("frame_2"), 1, 4, -1);
    EXPECT_EQ(section.subid(), 2);
    EXPECT_EQ(str(section.workname()), "frame_2");
    EXPECT_EQ(str(section.data()), "got work: 8:frame_2 - started\ntwo a\n");
    EXPECT_EQ(section.pos(), 4);
    EXPECT_EQ(section.fullsize(), static_cast<long long>(sizeof kLog - 1));

    // The log of instance 2 does hold sections of frame_1, but the map names only frame_2. Without
    // a line in the map there is no sub id, so no log is opened to search.
    const VxLog unmapped(root, 12345, VxString("frame_1"), 1, 0, -1);
    EXPECT_EQ(unmapped.subid(), -1);
    EXPECT_EQ(str(unmapped.data()), "");
    EXPECT_EQ(unmapped.fullsize(), 0);

    const VxLog missing(vs(dir / "nothing"));
    EXPECT_EQ(str(missing.data()), "");
    EXPECT_EQ(missing.fullsize(), 0);
    const VxLog file(vs(dir / "job/12000/12345/12345_0.out"));
    EXPECT_EQ(str(file.data()), "zero out");

    // Loads append to what data holds.
    VxLog appended;
    appended.data(VxString("head:"));
    appended.loaddata(vs(dir / "job/12000/12345/12345_0.out"), 0, 4);
    EXPECT_EQ(str(appended.data()), "head:zero");
}

TEST(VxLogTest, APipeInTheTreeReadsAsMissing) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir / "12_0.out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A reader that opened or waited on the pipe would hang here: no writer ever comes.
    VxLog bytes;
    EXPECT_EQ(bytes.loaddata(vs(fifo), 0, -1), -1);
    VxLog section;
    EXPECT_EQ(section.loaddata(vs(fifo), VxString("f1"), 0, -1), 0);
    EXPECT_EQ(str(section.data()), "");
}

TEST(VxLogTest, SeparateBannerUsesTheClock) {
    EnvGuard env;
    env.set("TZ", "UTC");
    tzset();
    const int64_t now = 1700000000;  // Nov 14, 2023 22:13:20 UTC
    // From here on the banner takes this time instead of the real one. The null pointer below
    // gives the clock back before the comparison, so that later tests do not run at a fixed time.
    _vx_time_fix_now(&now);
    const std::string banner = str(VxLog::separate(1, 2));
    _vx_time_fix_now(nullptr);
    EXPECT_EQ(banner,
              "\n=================  vexo! - retry/requeue on Nov 14, 2023 22:13:20  ===================\n\n");
    // tzset has to follow the change, as the C library keeps the zone it read last; otherwise
    // later tests would go on in UTC.
    env.unset("TZ");
    tzset();
}

TEST(VxLogTest, UniqueFileSharesTheFileCounter) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In a child, so the test process's own counter is left alone.
        close(fds[0]);
        VxFile::_file_unique = 0;
        std::string names = str(VxLog::uniquefile());
        names += " " + str(VxFile::uniquefile());
        names += " " + str(VxLog::uniquefile());
        ssize_t put = write(fds[1], names.data(), names.size());
        // _exit leaves out the exit handlers and the flushing of buffers copied from the parent,
        // which could print test output twice. The status tells the parent whether all names were
        // written.
        _exit(put == static_cast<ssize_t>(names.size()) ? 0 : 1);
    }
    // The parent's own copy of the write end has to be closed before reading: while it is open the
    // pipe has no end, and the loop below would wait forever after the child is gone.
    close(fds[1]);
    std::string got;
    char buffer[256];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string pid = std::to_string(child);
    // The names carry the child's process id, and the numbers 0, 1, 2 run on across the calls to
    // both classes, so a name from one cannot repeat a name from the other within a process.
    EXPECT_EQ(got, "vexo" + pid + "u0.tmp vexo" + pid + "u1.tmp vexo" + pid + "u2.tmp");
}

}  // namespace
