#include "core/VxWholeFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "core/VxFile.h"
#include "core/VxPackageFunctions.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestRecord.h"

namespace {

VxString vx(const std::string& s) { return VxString(s.data(), int(s.size())); }
std::string text(const VxString& s) { return std::string(s.value(), size_t(s.length())); }

// The names in a directory, "." and ".." left out: a write leaves no file of its own.
std::set<std::string> names(const std::string& dir) {
    std::set<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return out;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") out.insert(name);
    }
    closedir(d);
    return out;
}

// Runs body in a child under a watchdog (SIGALRM after a minute ends it); its exit
// status, or -1 when a signal ended it.
int inChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(60);
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Text of n bytes that every archive form carries as it is.
std::string letters(size_t n, char first) {
    std::string s(n, first);
    for (size_t i = 0; i < n; ++i)
        s[i] = char(first + i % 7);
    return s;
}

// Every archive writer, each writing contents to path in its own form.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path, const std::string& contents)> write;
};

// A record holding contents.
TestLeaf recordOf(const std::string& contents) {
    TestLeaf record;
    record.label = vx(contents);
    return record;
}

const Writer kWriters[] = {
    {"VxWholeFile::write",
     [](const std::string& p, const std::string& c) {
         return VxWholeFile::write(vx(p), c.data(), (long long)c.size());
     }},
    {"archive", [](const std::string& p, const std::string& c) { return recordOf(c).archive(vx(p)) > 0; }},
    {"archiveXML",
     [](const std::string& p, const std::string& c) { return recordOf(c).archiveXML(vx(p)) > 0; }},
    {"vx_package_archive",
     [](const std::string& p, const std::string& c) {
         _vx_package_pack* node = vx_package_new();
         vx_package_set_value(node, c.c_str());
         const bool ok = vx_package_archive(node, p.c_str()) == 1;
         vx_package_destroy(node);
         return ok;
     }},
};

const std::string kOld = letters(1000, 'a');
const std::string kNew = letters(100000, 'n');

// A write that fails part way, at a file size limit, reports failure and leaves the old
// file byte for byte and no other file beside it.
TEST(VxWholeFileTest, AWriteStoppedByTheFileSizeLimitKeepsTheOldFile) {
    for (const Writer& w : kWriters) {
        for (const rlim_t limit : {rlim_t(100), rlim_t(4096), rlim_t(30000), rlim_t(65536)}) {
            SCOPED_TRACE(std::string(w.name) + ", limit " + std::to_string(limit));
            TempDir dir;
            const std::string path = dir / "archive";
            ASSERT_TRUE(w.write(path, kOld));
            const std::string old = TempDir::read(path);
            const int status = inChild([&] {
                signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
                const rlimit r{limit, limit};
                if (setrlimit(RLIMIT_FSIZE, &r) != 0) return 2;
                return w.write(path, kNew) ? 1 : 0;
            });
            EXPECT_EQ(status, 0) << "1: reported success";
            EXPECT_EQ(TempDir::read(path), old);
            EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
        }
    }
}

// The same on a disk that fills up: a small file system of its own, where the test may
// make one (a mount namespace).
TEST(VxWholeFileTest, AWriteToAFullDiskKeepsTheOldFile) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string disk = dir / "disk";
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        // Exit status: 77 when no file system can be made, else a bit for each fault.
        const int status = inChild([&] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k") != 0)
                return 77;
            const std::string path = disk + "/archive";
            if (!w.write(path, kOld)) return 64;
            const std::string old = TempDir::read(path);
            // Leaves less room than the new version needs, so it fails part way.
            const std::string filler = disk + "/filler";
            const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0 || !VxFile::writeAll(fd, std::string(64 * 1024, 'f').data(), 64 * 1024)) return 32;
            close(fd);
            int faults = 0;
            if (w.write(path, kNew)) faults |= 1;
            if (TempDir::read(path) != old) faults |= 2;
            if (names(disk) != std::set<std::string>{"archive", "filler"}) faults |= 4;
            return faults;
        });
        if (status == 77) GTEST_SKIP() << "no file system of its own can be made here";
        EXPECT_EQ(status, 0) << "1: reported success, 2: old file changed, 4: a file left behind";
    }
}

// Two processes writing different versions to one path, many times over, while this one
// reads it: every read finds one version, whole.
TEST(VxWholeFileTest, WritersAtTheSameTimeLeaveOneWholeVersion) {
    TempDir dir;
    const std::string path = dir / "archive";
    const std::string small = letters(1000, 'a');
    const std::string big = letters(300000, 'A');
    ASSERT_TRUE(VxWholeFile::write(vx(path), small.data(), (long long)small.size()));
    constexpr int kRounds = 200;
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& version = i == 0 ? small : big;
        writers[i] = fork();
        ASSERT_GE(writers[i], 0);
        if (writers[i] == 0) {
            alarm(60);
            int failed = 0;
            for (int round = 0; round < kRounds; ++round)
                if (!VxWholeFile::write(vx(path), version.data(), (long long)version.size())) ++failed;
            _exit(failed == 0 ? 0 : 1);
        }
    }
    int reads = 0, torn = 0, running = 2;
    while (running > 0) {
        const std::string now = text(VxFile::load(vx(path)));
        ++reads;
        if (now != small && now != big) ++torn;
        for (pid_t& w : writers) {
            int status = 0;
            if (w > 0 && waitpid(w, &status, WNOHANG) == w) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed or hung";
                w = 0;
                --running;
            }
        }
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = TempDir::read(path);
    EXPECT_TRUE(last == small || last == big);
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
}

std::string linkOf(const std::string& path) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return n < 0 ? "<no link>" : std::string(target, size_t(n));
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// A link the caller names stays, pointing where it did, and the file it points to is
// replaced; the new file takes the old one's permission bits.
TEST(VxWholeFileTest, LinksStayAndTheirTargetIsReplaced) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    const std::string target = dir.write("sub/target", "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    ASSERT_EQ(symlink("sub/target", (dir / "relative").c_str()), 0);
    ASSERT_EQ(symlink((dir / "relative").c_str(), (dir / "chain").c_str()), 0);
    ASSERT_EQ(symlink("sub/made", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop2", (dir / "loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (dir / "loop2").c_str()), 0);
    const mode_t mask = umask(0);
    umask(mask);

    struct Row {
        const char* label;
        std::string path;
        std::string replaced;  // the file that ends up holding the bytes
        mode_t mode;
    } rows[] = {
        {"the file itself", target, target, 0604},
        {"a relative link", dir / "relative", target, 0604},
        {"a chain of links, one absolute", dir / "chain", target, 0604},
        {"a dangling link: its target made", dir / "dangling", dir / "sub/made", 0666 & ~mask},
        {"a new file", dir / "fresh", dir / "fresh", 0666 & ~mask},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string bytes = "version " + std::to_string(++n);
        ASSERT_TRUE(VxWholeFile::write(vx(r.path), bytes.data(), (long long)bytes.size()));
        EXPECT_EQ(TempDir::read(r.replaced), bytes);
        EXPECT_TRUE(S_ISREG(modeOf(r.replaced)));
        EXPECT_EQ(modeOf(r.replaced) & 07777, r.mode);
    }
    EXPECT_EQ(linkOf(dir / "relative"), "sub/target");
    EXPECT_EQ(linkOf(dir / "chain"), dir / "relative");
    EXPECT_EQ(linkOf(dir / "dangling"), "sub/made");
    // A loop of links names no file: nothing is written.
    EXPECT_FALSE(VxWholeFile::write(vx(dir / "loop1"), "x", 1));
    EXPECT_EQ(names(dir.path()),
              (std::set<std::string>{"sub", "relative", "chain", "dangling", "loop1", "loop2", "fresh"}));
    EXPECT_EQ(names(dir / "sub"), (std::set<std::string>{"target", "made"}));
}

// What is no regular file cannot be replaced and is written in place, as it always was.
TEST(VxWholeFileTest, DevicesAndFifosAreWrittenInPlace) {
    TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader open first, so the writer's open does not wait; the bytes fit the pipe.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(VxWholeFile::write(vx(fifo), "through", 7));
    char got[16] = {0};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(reader);
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));

    EXPECT_TRUE(VxWholeFile::write("/dev/null", "gone", 4));
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
    EXPECT_FALSE(VxWholeFile::write("/dev/full", "full", 4));  // opened, but the write fails
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/full")));
    EXPECT_FALSE(VxWholeFile::write(vx(dir.path()), "dir", 3));  // a directory
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"fifo"});
}

}  // namespace
