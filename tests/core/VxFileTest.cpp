/*
 * Runs VxFile against real files in temporary directories and checks the outcome with plain system
 * calls or TempDir::read, so the class is not its own only witness. Saving, loading, appending and
 * positioned reads come first, then path helpers, the packed and XML forms of a file record, and
 * opens confined below a root directory. Many cases are rows run in a loop, with SCOPED_TRACE
 * naming the row that failed. Contents often include NUL and 0xff bytes, because lengths and not
 * terminators must decide where data ends.
 */
#include "core/VxFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <functional>
#include <string>

#include "tests/support/FieldRows.h"
#include "tests/support/TempDir.h"

namespace {

// Both conversions pass an explicit length, so embedded NULs survive. Going through a C string
// would cut the text at the first one and hide a loss.
std::string text(const VxString& s) { return std::string(s.value(), size_t(s.length())); }
VxString vx(const std::string& s) { return VxString(s.data(), int(s.size())); }

// Every byte value, then enough more to pass several read chunks.
std::string awkwardBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i)
        b.push_back(char(i));
    // 7 and 256 share no factor, so the steps run through all 256 values before repeating. The
    // whole string is 256 + 70000 + 2 = 70258 bytes and ends in NUL and 0xff, the values that
    // terminator or end-of-file mix-ups would lose.
    for (int i = 0; i < 70000; ++i)
        b.push_back(char((i * 7) % 256));
    b.push_back('\0');
    b.push_back('\xff');
    return b;
}

class VxFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a directory
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    TempDir dir;
};

TEST(VxFileRecordTest, FieldTable) {
    VxFile f;
    // Entry order differs from id order: source has id 2 but stands before data with id 1. The
    // bytes expected in BinaryAndXmlForms follow this order.
    const std::vector<FieldRow> format = {
        {0, "name", VxPack::FieldString, 0},
        {2, "source", VxPack::FieldString, 0},
        {1, "data", VxPack::FieldString, 0},
    };
    EXPECT_EQ(fieldRows(f), format);
    EXPECT_EQ(fieldTableFaults(f), "");
}

TEST_F(VxFileTest, SaveLoadAppendKeepEveryByte) {
    struct Row {
        const char* label;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"nul and 0xff", std::string("a\0b\xff", 4)},
        {"just over a kilobyte", std::string(1025, 'x')},
        {"many chunks, every value", awkwardBytes()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string p = dir / "f";
        EXPECT_EQ(VxFile::save(vx(p), vx(r.bytes)), 1);
        EXPECT_EQ(TempDir::read(p), r.bytes);
        EXPECT_EQ(text(VxFile::load(vx(p))), r.bytes);
        EXPECT_EQ(VxFile::size(vx(p)), (long long)r.bytes.size());
        // Appending the same bytes again must leave the file at twice its length, which shows that
        // the first copy was kept.
        EXPECT_EQ(VxFile::append(vx(p), vx(r.bytes)), 1);
        EXPECT_EQ(text(VxFile::load(vx(p))), r.bytes + r.bytes);
        VxFile f{vx(p)};
        EXPECT_EQ(text(f.data()), r.bytes + r.bytes);
        EXPECT_EQ(text(f.name()), "f");
        EXPECT_EQ(text(f.source()), p);
    }
}

TEST_F(VxFileTest, SaveTruncatesInPlace) {
    // The old text is longer than the new one, so leftover bytes would show if save did not
    // truncate.
    std::string p = dir.write("target", "a long old text");
    std::string link = dir / "link";
    ASSERT_EQ(symlink(p.c_str(), link.c_str()), 0);
    // The mode is set by hand so that its survival shows the existing file was rewritten, not
    // replaced by a newly created one.
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    EXPECT_EQ(VxFile::save(vx(link), "new"), 1);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // written through the link, not replaced
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(TempDir::read(p), "new");
}

TEST_F(VxFileTest, FailedWritesAreReported) {
    // /dev/full can be opened for writing but fails writes with a disk-full error. With buffered
    // output, a text of four bytes would meet that error only at the flush or close, so success
    // must not be reported before then.
    ASSERT_EQ(access("/dev/full", W_OK), 0) << "needs /dev/full";
    EXPECT_EQ(VxFile::save("/dev/full", "-120"), 0);
    EXPECT_EQ(VxFile::append("/dev/full", "-120"), 0);
    EXPECT_EQ(VxFile::save("/dev/full", ""), 1);  // nothing to write, nothing lost

    std::string missing = dir / "no/such/dir/f";
    EXPECT_EQ(VxFile::save(vx(missing), "x"), 0);
    EXPECT_EQ(VxFile::append(vx(missing), "x"), 0);
    EXPECT_EQ(VxFile::touch(vx(missing)), 0);
    EXPECT_EQ(VxFile::writable(vx(missing)), 0);
    EXPECT_EQ(VxFile::save(vx(dir.path()), "x"), 0);  // a directory
    EXPECT_EQ(VxFile::touch(vx(dir.path())), 0);
}

TEST_F(VxFileTest, MissingAndUnreadablePaths) {
    struct Row {
        const char* label;
        std::string path;
    } rows[] = {
        {"missing", dir / "none"},
        {"directory", dir.path()},
        {"device", "/dev/null"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        VxString out("keep");
        // To exists(), the directory and /dev/null count as absent although both are there.
        EXPECT_FALSE(VxFile::exists(vx(r.path)));
        EXPECT_EQ(text(VxFile::load(vx(r.path))), "");
        // -1 is also the result of a read that reached the end, so the result alone does not tell
        // a missing file from a finished one.
        EXPECT_EQ(VxFile::loadpos(vx(r.path), 0, out), -1);
        EXPECT_EQ(text(out), "keep");
        VxFile f;
        f.read(vx(r.path));
        EXPECT_EQ(text(f.name()), "");
        EXPECT_EQ(text(f.source()), "");
    }
    // Zero is also the size of an empty file, so callers who must know the difference need
    // exists().
    EXPECT_EQ(VxFile::size(vx(dir / "none")), 0);
    EXPECT_EQ(VxFile::modified(vx(dir / "none")), 0);
    EXPECT_FALSE(VxFile::remove(vx(dir / "none")));

    // A failed read leaves an object that already holds a file as it was.
    std::string p = dir.write("held", "contents");
    VxFile f{vx(p)};
    f.read(vx(dir / "none"));
    EXPECT_EQ(text(f.data()), "contents");
    EXPECT_EQ(text(f.source()), p);
}

TEST_F(VxFileTest, LoadposPositions) {
    // Each byte equals its position, which makes a wrong offset visible. Position 50 holds 0xff
    // instead, since that byte in a signed char equals -1 and could be taken for end of file.
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes.push_back(char(i == 50 ? 0xff : i));
    std::string p = dir.write("hundred", bytes);
    // A negative pos counts back from the end and a count of -1 reads to the end. The result is
    // the position after the last byte taken, or -1 once the end is met: from 90, a count of 10
    // gives 100 but 11 gives -1. A count of 0 just resolves the position, so -3 gives 97.
    struct Row {
        long long pos;
        long long count;
        long long result;
        std::string appended;
    } rows[] = {
        {0, 10, 10, bytes.substr(0, 10)},
        {90, -1, -1, bytes.substr(90)},
        {-5, -1, -1, bytes.substr(95)},
        {-100, -1, -1, bytes},
        {-101, -1, -1, ""},  // before the start: nothing
        {-101, 5, -1, ""},
        {45, 10, 55, bytes.substr(45, 10)},  // 0xff comes through
        {90, 10, 100, bytes.substr(90)},     // the count ends the read before the end is seen
        {90, 11, -1, bytes.substr(90)},
        {100, -1, -1, ""},
        {500, 3, -1, ""},
        {0, 0, 0, ""},
        {-3, 0, 97, ""},
        {0, 1000, -1, bytes},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.pos) + " count " + std::to_string(r.count));
        // The prefix shows that loadpos appends to the string and does not replace it.
        VxString out("pre:");
        EXPECT_EQ(VxFile::loadpos(vx(p), r.pos, r.count, out), r.result);
        EXPECT_EQ(text(out), "pre:" + r.appended);
    }
    VxString out;
    EXPECT_EQ(VxFile::loadpos(vx(p), 90, out), -1);
    EXPECT_EQ(text(out), bytes.substr(90));
}

TEST_F(VxFileTest, LoadposFollowsAGrowingFile) {
    std::string p = dir.write("log", "");
    VxString seen;
    long long at = 0;
    std::string expected;
    for (int round = 0; round < 4; ++round) {
        // The lengths 1500 to 1503 are no multiples of 1000, so each round ends in a short read.
        std::string piece(1500 + round, char('a' + round));
        ASSERT_EQ(VxFile::append(vx(p), vx(piece)), 1);
        expected += piece;
        // A follower takes 1000 bytes at a time; -1 says it is at the end for now.
        while ((at = VxFile::loadpos(vx(p), at, 1000, seen)) >= 0) {}
        // The closing -1 has overwritten the position, so it is recovered from the bytes gathered.
        // In the first round 1000 bytes arrive, then 500 more together with -1, and the next read
        // starts at 1500.
        at = seen.length();
    }
    EXPECT_EQ(text(seen), expected);
}

TEST_F(VxFileTest, SizesAndPositionsPastFourGiB) {
    // The size is 2^32 + 100, so an offset cut to 32 bits would turn into 100 and fail the checks
    // below.
    const long long big = (4LL << 30) + 100;
    std::string p = dir / "sparse";
    int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Only the last four bytes are written. The rest is a hole, which takes almost no space where
    // sparse files are supported.
    bool sparse = ftruncate(fd, big - 4) == 0 && pwrite(fd, "tail", 4, big - 4) == 4;
    close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(VxFile::size(vx(p)), big);
    VxString out;
    EXPECT_EQ(VxFile::loadpos(vx(p), big - 4, 2, out), big - 2);
    EXPECT_EQ(text(out), "ta");
    // -2 starts two bytes before the end, so "il" joins the "ta" already in out.
    EXPECT_EQ(VxFile::loadpos(vx(p), -2, out), -1);
    EXPECT_EQ(text(out), "tail");
}

TEST_F(VxFileTest, ContentsTooLongForAStringAreRefused) {
    // The longest string holds INT_MAX - 1 bytes (its size counts the closing NUL), so
    // a file of INT_MAX bytes is already one byte too long.
    for (long long size : {2LL << 30, (2LL << 30) - 1}) {
        // The first size is 2147483648, which no longer fits an int. The second is 2147483647,
        // which fits but leaves no room for the closing NUL.
        SCOPED_TRACE(size);
        std::string p = dir / "huge";
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        bool sparse = ftruncate(fd, size) == 0;
        close(fd);
        if (!sparse) GTEST_SKIP() << "no sparse files here";
        EXPECT_EQ(VxFile::load(vx(p)).length(), 0);
        std::string held = dir.write("held", "held");
        VxFile f{vx(held)};
        f.read(vx(p));
        EXPECT_EQ(text(f.data()), "held");
        EXPECT_EQ(text(f.source()), held);
        // The recover calls return a positive number on success, so 0 is their refusal.
        EXPECT_EQ(f.recover(vx(p)), 0);
        EXPECT_EQ(f.recoverXML(vx(p)), 0);
        VxString tail;
        EXPECT_EQ(VxFile::loadpos(vx(p), -3, tail), -1);  // positioned reads still work
        EXPECT_EQ(tail.length(), 3);
    }
}

TEST_F(VxFileTest, TouchWritableModifiedRemove) {
    std::string p = dir.write("t", "keep me");
    // A time far in the past lets touch show a change at once, without a wait for the clock to
    // pass a whole second.
    struct utimbuf old = {1000000000, 1000000000};
    ASSERT_EQ(utime(p.c_str(), &old), 0);
    EXPECT_EQ(VxFile::modified(vx(p)), 1000000000);
    EXPECT_EQ(VxFile::touch(vx(p)), 1);
    EXPECT_GT(VxFile::modified(vx(p)), 1000000000);
    EXPECT_EQ(TempDir::read(p), "keep me");

    std::string fresh = dir / "fresh";
    EXPECT_EQ(VxFile::touch(vx(fresh)), 1);
    EXPECT_TRUE(VxFile::exists(vx(fresh)));
    EXPECT_EQ(VxFile::size(vx(fresh)), 0);

    std::string w = dir / "w";
    // Asking has a side effect: writable() creates the file when there was none, as the next check
    // shows.
    EXPECT_EQ(VxFile::writable(vx(w)), 1);
    EXPECT_TRUE(VxFile::exists(vx(w)));
    EXPECT_TRUE(VxFile::remove(vx(w)));
    EXPECT_FALSE(VxFile::exists(vx(w)));
    EXPECT_FALSE(VxFile::remove(vx(dir.path())));  // never a directory

    EXPECT_TRUE(VxFile::chmod(vx(p), 0600));
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file already has this process's ids, so the change should need no special privilege.
    EXPECT_TRUE(VxFile::chown(vx(p), getuid(), getgid()));
    EXPECT_FALSE(VxFile::chmod(vx(dir / "none"), 0600));
    EXPECT_FALSE(VxFile::chown(vx(dir / "none"), getuid(), getgid()));
}

TEST_F(VxFileTest, ExistsFollowsLinks) {
    std::string p = dir.write("real", "x");
    std::string link = dir / "link";
    ASSERT_EQ(symlink(p.c_str(), link.c_str()), 0);
    EXPECT_TRUE(VxFile::exists(vx(link)));
    std::string dangling = dir / "dangling";
    ASSERT_EQ(symlink((dir / "gone").c_str(), dangling.c_str()), 0);
    // The link itself is present; false comes from judging its target.
    EXPECT_FALSE(VxFile::exists(vx(dangling)));
}

TEST(VxFileNames, FilenameAndDirbase) {
    // The split is at the last slash, and just that slash is dropped, so "//x" leaves "/". Both
    // "/c" and "c" give an empty directory part, so the result does not tell the root from the
    // current directory.
    struct Row {
        const char* path;
        const char* filename;
        const char* dirbase;
    } rows[] = {
        {"a/b/c.txt", "c.txt", "a/b"},
        {"c.txt", "c.txt", ""},
        {"a/", "", "a"},
        {"/c", "c", ""},
        {"c", "c", ""},
        {"", "", ""},
        {"/", "", ""},
        {"//x", "x", "/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(text(VxFile::filename(r.path)), r.filename);
        EXPECT_EQ(text(VxFile::dirbase(r.path)), r.dirbase);
    }
}

TEST(VxFileNames, UniquefileCounts) {
    // The counter is static and may have moved already, so the test starts from its current value.
    // The process id in the name keeps two processes with equal counters apart.
    int start = VxFile::_file_unique;
    std::string prefix = "vexo" + std::to_string(getpid()) + "u";
    EXPECT_EQ(text(VxFile::uniquefile()), prefix + std::to_string(start) + ".tmp");
    EXPECT_EQ(text(VxFile::uniquefile()), prefix + std::to_string(start + 1) + ".tmp");
    EXPECT_EQ(VxFile::hidden("x"), 0);
    EXPECT_EQ(VxFile::clearhidden("x"), 0);
}

}  // namespace

namespace {

// A file record as it travels: name, source and data under their fixed field numbers.
TEST(VxFileRecord, BinaryAndXmlForms) {
    VxFile f;
    {
        // The directory object is gone before pack() runs, so the record has to be packed from
        // what read() already loaded.
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        f.read(vx(dir.write("n.txt", std::string("a\0\xff", 3))));
    }
    EXPECT_EQ(f.type(), 105);
    EXPECT_EQ(text(f.typeXML()), "file");
    f.pack();
    std::string source = text(f.source());
    // A field is a two-byte id, a two-byte value type (3 for a string), a four-byte length and the
    // bytes, high byte first. The source length is written as three zero bytes and one char, so
    // the expectation holds for paths shorter than 256 bytes.
    std::string expected = std::string("\0\0\0\1", 4)                      // format word
                           + std::string("\0\0\0\3\0\0\0\5", 8) + "n.txt"  // name, field 0
                           + std::string("\0\2\0\3\0\0\0", 7) + char(source.size()) + source +
                           std::string(
                               "\0\1\0\3\0\0\0\3"
                               "a\0\xff",
                               11);  // data, field 1
    EXPECT_EQ(std::string(f.packContents(), size_t(f.packSize())), expected);

    VxFile back;
    ASSERT_EQ(back.unpack(f.packContents(), f.packSize()), 0);
    EXPECT_EQ(text(back.name()), "n.txt");
    EXPECT_EQ(text(back.source()), source);
    EXPECT_EQ(text(back.data()), std::string("a\0\xff", 3));

    VxFile copy;
    copy.copy(back);
    EXPECT_EQ(text(copy.data()), std::string("a\0\xff", 3));
    EXPECT_EQ(text(copy.source()), source);
}

}  // namespace

namespace {

TEST(VxFileRecord, XmlForm) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string p = dir.write("x.txt", "1 < 2 & 3");
    VxFile f{vx(p)};
    // After packXML, packContents and packSize give the XML text, where after pack they give the
    // binary form.
    f.packXML();
    EXPECT_EQ(std::string(f.packContents(), size_t(f.packSize())),
              "<version>1</version>\n<object type = 'file'>\n\t<name>x.txt</name>\n\t<source>" + p +
                  "</source>\n\t<data>1 &lt; 2 &amp; 3</data>\n</object>");
    // Read back through an archive file, which supplies the enclosing element.
    std::string a = dir / "x.xml";
    ASSERT_GT(f.archiveXML(vx(a)), 0);
    VxFile back;
    ASSERT_GT(back.recoverXML(vx(a)), 0);
    EXPECT_EQ(text(back.name()), "x.txt");
    EXPECT_EQ(text(back.source()), p);
    EXPECT_EQ(text(back.data()), "1 < 2 & 3");
}

TEST(VxFileRecord, ListCarriesFiles) {
    VxFileList list;
    EXPECT_EQ(list.type(), 119);
    EXPECT_EQ(text(list.typeXML()), "file_list");
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Nothing in the test deletes these objects; pushOwned hands them to the list.
    list.pushOwned(new VxFile(vx(dir.write("one", "1"))));
    list.pushOwned(new VxFile(vx(dir.write("two", std::string("2\0", 2)))));
    list.pack();
    VxFileList back;
    ASSERT_EQ(back.unpack(list.packContents(), list.packSize()), 0);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(text(back.get(0)->name()), "one");
    EXPECT_EQ(text(back.get(1)->data()), std::string("2\0", 2));
}

// Files of a tree everyone may write to: neither a level nor the file is taken through
// a link, and only a regular file is read or appended to.
TEST_F(VxFileTest, FilesBelowARootAreRegularAndNeverLinks) {
    ASSERT_EQ(::mkdir((dir / "root").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((dir / "root/d").c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((dir / "away").c_str(), 0777), 0);
    const std::string victim = dir.write("away/victim", "keep");
    dir.write("root/d/plain", "abc");
    // The entries each tempt a plain open: to_victim reaches a real file outside the root,
    // dangling a name that an append would create there, device an endless source, and ln a whole
    // directory level. The fifo would block an ordinary open until the other end was opened.
    ASSERT_EQ(::symlink(victim.c_str(), (dir / "root/d/to_victim").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "away/new").c_str(), (dir / "root/d/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "root/d/device").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "away").c_str(), (dir / "root/ln").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "root/d/fifo").c_str(), 0666), 0);
    const VxString root = vx(dir / "root");
    // "d/../d/plain" names the same file as "d/plain" and is still refused, so a path with ".." is
    // not accepted even when it ends inside the root.
    struct Row {
        const char* name;
        bool regular;
    } rows[] = {
        {"d/plain", true}, {"d/to_victim", false}, {"d/dangling", false}, {"d/device", false},
        {"d/fifo", false}, {"d", false},           {"ln/victim", false},  {"d/../d/plain", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const VxString path = vx(dir / ("root/" + std::string(r.name)));
        VxString got;
        // The read has to come before the append: afterwards plain holds "abc+" and the byte count
        // would be 4 instead of 3. For refused names nothing may reach the callback.
        EXPECT_EQ(VxFile::streamBelow(root, path,
                                      [&got](const char* p, size_t n) {
                                          got.append(p, int(n));
                                          return true;
                                      }),
                  r.regular ? 3 : -1);
        EXPECT_EQ(text(got), r.regular ? "abc" : "");
        // A pipe is neither waited on nor written; a link is never written through.
        EXPECT_EQ(VxFile::appendBelow(root, path, vx("+")), r.regular ? 1 : 0);
    }
    EXPECT_EQ(TempDir::read(dir / "root/d/plain"), "abc+");
    EXPECT_EQ(TempDir::read(victim), "keep");
    // This is the dangling link's target. Its absence shows that the append did not create a file
    // through the link.
    EXPECT_EQ(TempDir::read(dir / "away/new"), "<missing>");
    // A missing file in a real directory reads as nothing and is created by an append,
    // as append() does.
    EXPECT_EQ(VxFile::streamBelow(root, vx(dir / "root/d/fresh"), [](const char*, size_t) { return true; }),
              -1);
    EXPECT_EQ(VxFile::appendBelow(root, vx(dir / "root/d/fresh"), vx("new")), 1);
    EXPECT_EQ(TempDir::read(dir / "root/d/fresh"), "new");
    EXPECT_EQ(VxFile::appendBelow(root, vx(dir / "root/d/"), vx("x")), 0);   // no file name
    // "rootfile" begins with the same characters as the root's own path, so a bare prefix
    // comparison would let it through.
    EXPECT_EQ(VxFile::appendBelow(root, vx(dir / "rootfile"), vx("x")), 0);  // not below root
    EXPECT_EQ(TempDir::read(dir / "rootfile"), "<missing>");
}

// A terminal where a file should be is opened before it can be judged; it must not become
// the controlling terminal of a process that has none (a daemon leading its own session),
// which would then get the terminal's signals.
TEST_F(VxFileTest, ATerminalOpenedToBeJudgedIsNeverTaken) {
    const struct {
        const char* opener;
        // The openBelow rows use the terminal's own directory as the root, such as /dev/pts for
        // /dev/pts/3. A refusal then comes from the file being a terminal and not from where it
        // lies.
        std::function<int(const std::string& terminal)> open;
    } rows[] = {
        {"openForReading", [](const std::string& t) { return VxFile::openForReading(vx(t)); }},
        {"openBelow to read",
         [](const std::string& t) { return VxFile::openBelow(vx(t.substr(0, t.rfind('/'))), vx(t), false); }},
        // Current kernels give no terminal to an open for writing only; older ones did.
        {"openBelow to append",
         [](const std::string& t) { return VxFile::openBelow(vx(t.substr(0, t.rfind('/'))), vx(t), true); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.opener);
        // A terminal no session has had yet.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The other end cannot be opened until grantpt and unlockpt have succeeded, and a refusal
        // before that would prove nothing.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            GTEST_SKIP() << "no terminals here";
        const std::string terminal = ::ptsname(master);
        // The check needs a child: setsid fails in a process group leader, which a fresh child is
        // not, and the test process keeps its own session and terminal.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it does not run destructors or exit handlers copied
        // from the test process, such as those of the fixture's directory.
        if (child == 0) {
            // A session of its own, without a terminal. Exit status: 1 when the opener
            // refused the terminal, 2 more when the process took it over.
            if (::setsid() < 0) ::_exit(255);
            const int fd = r.open(terminal);
            int result = fd < 0 ? 1 : 0;
            if (fd >= 0) ::close(fd);
            // Opening /dev/tty succeeds only in a process that has a controlling terminal, which
            // makes it the probe for whether the opener acquired one.
            const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY);
            if (tty >= 0) result |= 2;
            ::_exit(result);
        }
        int status = 0;
        // The master stays open until the child is done, because closing it earlier would hang up
        // the terminal under test.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(status));
        // Exactly 1 means refused and not taken. 0 would be a terminal accepted, 2 one accepted
        // and taken over, and 3 one taken over despite the refusal.
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

}  // namespace
