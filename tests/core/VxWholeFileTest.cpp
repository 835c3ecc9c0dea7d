#include "core/VxWholeFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

// What a write on a full disk did, as the exit status of the child that ran it: 77 when
// no file system of its own can be made here, 76 when the child could not be readied for
// the write, else a bit for each fault.
constexpr const char* kFullDiskFaults = "1: reported success, 2: old file changed, 4: a file left behind";

// Runs in a child with a small file system of its own at dir/disk (a mount namespace):
// write puts kOld at disk/archive, a filler leaves less room than kNew needs, so that a
// write of it fails part way, and attempt writes kNew to disk/archive in its own way
// (1 when the write reported success, 0 when it failed, 76 when it could not be tried).
int onAFullDisk(const TempDir& dir, const std::function<bool(const std::string&, const std::string&)>& write,
                const std::function<int(const std::string& path)>& attempt) {
    const std::string disk = dir / "disk";
    if (mkdir(disk.c_str(), 0700) != 0) return 75;
    return inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=128k") != 0)
            return 77;
        const std::string path = disk + "/archive";
        if (!write(path, kOld)) return 64;
        const std::string old = TempDir::read(path);
        const std::string filler = disk + "/filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || !VxFile::writeAll(fd, std::string(64 * 1024, 'f').data(), 64 * 1024)) return 32;
        close(fd);
        const int wrote = attempt(path);
        if (wrote != 0 && wrote != 1) return wrote;
        int faults = wrote;
        if (TempDir::read(path) != old) faults |= 2;
        if (names(disk) != std::set<std::string>{"archive", "filler"}) faults |= 4;
        return faults;
    });
}

bool writeOf(const std::string& path, const std::string& bytes) {
    return VxWholeFile::write(vx(path), bytes.data(), (long long)bytes.size());
}

// The same on a disk that fills up.
TEST(VxWholeFileTest, AWriteToAFullDiskKeepsTheOldFile) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const int status =
            onAFullDisk(dir, w.write, [&](const std::string& path) { return w.write(path, kNew); });
        if (status == 77) GTEST_SKIP() << "no file system of its own can be made here";
        EXPECT_EQ(status, 0) << kFullDiskFaults;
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

// The status of the file path names, all zero when there is none.
struct stat statOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) st = {};
    return st;
}

// The bytes an open file holds, read from its start.
std::string held(int fd) {
    std::string out;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) return out;
        out.append(buffer, size_t(n));
        at += n;
    }
}

// Everything a descriptor gives until its end.
std::string drain(int fd) {
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    return out;
}

// Whether the file at path holds exactly bytes; else how much it holds and where it differs.
testing::AssertionResult holds(const std::string& path, const std::string& bytes) {
    const std::string now = TempDir::read(path);
    if (now == bytes) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < now.size() && at < bytes.size() && now[at] == bytes[at])
        ++at;
    return testing::AssertionFailure() << path << " holds " << now.size() << " bytes, not " << bytes.size()
                                       << ", differing from byte " << at;
}

// What a path reached through an open-file link (the process's own descriptors, as
// /dev/stdout is) names is the file the descriptor has open, whatever the link's text
// reads: the bytes go there, and nothing is made beside it.
TEST(VxWholeFileTest, OpenFileLinksAreWrittenThroughTheFileTheyReach) {
    // stdout a pipe (tool | reader): the bytes come out of the pipe. The link's text
    // ("pipe:[N]") names no file anywhere.
    for (const char* path : {"/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(path);
        if (modeOf(path) == 0) continue;  // no /dev/stdout in this container
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const int status = inChild([&] {
            if (dup2(ends[1], 1) != 1) return 2;
            close(ends[0]);
            close(ends[1]);
            return writeOf(path, "through the pipe\n") ? 0 : 1;  // fits the pipe: no reader needed yet
        });
        close(ends[1]);
        EXPECT_EQ(status, 0) << "1: the write failed";
        EXPECT_EQ(drain(ends[0]), "through the pipe\n");
        close(ends[0]);
    }
    {
        // An open file whose name was removed: the link reads "NAME (deleted)", a name
        // that must not be made; the open file itself takes the bytes.
        SCOPED_TRACE("an open file with no name left");
        TempDir dir;
        const std::string path = dir.write("gone", "old contents");
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(unlink(path.c_str()), 0);
        EXPECT_TRUE(writeOf("/proc/self/fd/" + std::to_string(fd), "kept open"));
        EXPECT_EQ(held(fd), "kept open");
        EXPECT_EQ(names(dir.path()), std::set<std::string>{});
        close(fd);
    }
    {
        // stdout appending to a log (tool >> run.log): the log is written where it is,
        // truncated as any write of a whole file is, and stays the file the process's
        // stdout has open, so what the process prints next lands in it too.
        SCOPED_TRACE("stdout appending to a log");
        TempDir dir;
        const std::string log = dir.write("run.log", "earlier output\n");
        const ino_t inode = statOf(log).st_ino;
        const int status = inChild([&] {
            const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || dup2(fd, 1) != 1) return 2;
            close(fd);
            if (!writeOf("/dev/stdout", "the whole log\n")) return 1;
            return write(1, "printed next\n", 13) == 13 ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << "1: the write failed";
        EXPECT_EQ(statOf(log).st_ino, inode) << "the log was replaced";
        EXPECT_EQ(TempDir::read(log), "the whole log\nprinted next\n");
        EXPECT_EQ(names(dir.path()), std::set<std::string>{"run.log"});
    }
}

constexpr uid_t kNobody = 65534;

// Exit status of body run in a child as a user with no privileges: nobody where the test
// runs as root (a member of groups too), else the test's own user. 77 when the child
// cannot become nobody, 78 when reach is out of the user's reach.
int asUnprivileged(const std::string& reach, const std::function<int()>& body,
                   const std::vector<gid_t>& groups = {}) {
    return inChild([&] {
        if (geteuid() == 0 && (setgroups(groups.size(), groups.data()) != 0 || setgid(kNobody) != 0 ||
                               setuid(kNobody) != 0 || geteuid() != kNobody))
            return 77;
        if (access(reach.c_str(), X_OK) != 0) return 78;
        return body();
    });
}

// A user may write only what the kernel lets the user open for writing, and what it
// may open is written even where the user cannot list the folder.
TEST(VxWholeFileTest, AnUnprivilegedUserWritesWhatTheKernelLetsItOpen) {
    const bool root = geteuid() == 0;
    const uid_t user = root ? kNobody : geteuid();
    const gid_t group = root ? kNobody : getegid();
    struct Row {
        const char* label;
        bool usersFolder;  // else the test's own, without the owner's read right
        mode_t folderMode;
        bool fileIsUsers;  // when the file exists (fileMode not 0); else the test's own
        mode_t fileMode;
        int written;  // what the write reports, 1 or 0
    } rows[] = {
        // Write-protected: the owner may lift the protection but has not; the folder
        // lets a new file be renamed over it.
        {"its own write-protected file", true, 0755, true, 0444, 0},
        // Root's private file in the user's folder: the user may remove it, not write it.
        {"root's private file in the user's own folder", true, 0755, false, 0600, 0},
        // A drop folder (write and search, no read) takes new files.
        {"a new file in a drop folder", false, 0733, false, 0, 1},
    };
    TempDir top;
    ASSERT_EQ(chmod(top.path().c_str(), 0711), 0);  // the user passes through, lists nothing
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        if (!root && r.fileMode != 0 && !r.fileIsUsers) continue;  // no other user's file can be made
        const std::string folder = top / ("row" + std::to_string(++n));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        if (r.usersFolder) {
            ASSERT_EQ(chown(folder.c_str(), user, group), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), r.usersFolder || root ? r.folderMode : r.folderMode & ~S_IRUSR), 0);
        const std::string path = folder + "/archive";
        struct stat before {};
        if (r.fileMode != 0) {
            top.write("row" + std::to_string(n) + "/archive", kOld);
            if (r.fileIsUsers) {
                ASSERT_EQ(chown(path.c_str(), user, group), 0);
            }
            ASSERT_EQ(chmod(path.c_str(), r.fileMode), 0);
            before = statOf(path);
        }
        const int status = asUnprivileged(folder, [&] { return writeOf(path, kNew) ? 1 : 0; });
        if (status == 77) GTEST_SKIP() << "the test cannot become an unprivileged user here";
        if (status == 78) GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
        EXPECT_EQ(status, r.written);
        const struct stat after = statOf(path);
        if (r.fileMode != 0) {
            EXPECT_TRUE(holds(path, kOld));
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
        } else {
            EXPECT_TRUE(holds(path, kNew));
            EXPECT_EQ(after.st_uid, user);
        }
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);  // listable by the test, which may not be root
        EXPECT_EQ(names(folder), std::set<std::string>{"archive"});
    }
}

// A program running from a file: the kernel refuses to open it for writing, and the
// file stays as it was, by its name and through /proc/PID/exe alike. So for root too.
TEST(VxWholeFileTest, ARunningProgramIsLeftAsItWas) {
    std::string program;
    for (const char* p : {"/bin/sleep", "/usr/bin/sleep"})
        if (program.empty() && access(p, X_OK) == 0) program = p;
    if (program.empty()) GTEST_SKIP() << "no sleep program here";
    TempDir dir;
    const std::string copy = dir.write("runner", TempDir::read(program));
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    const std::string original = TempDir::read(copy);
    const ino_t inode = statOf(copy).st_ino;
    // The pipe closes when the program starts; an exec that fails sends its errno.
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);  // survives the exec: the watchdog of the running program
        execl(copy.c_str(), "runner", "30", static_cast<char*>(nullptr));
        const int error = errno;
        (void)!write(started[1], &error, sizeof error);
        _exit(127);
    }
    struct Ender {
        pid_t pid;
        ~Ender() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } ender{pid};
    close(started[1]);
    int error = 0;
    const ssize_t got = read(started[0], &error, sizeof error);
    close(started[0]);
    ASSERT_EQ(got, 0) << "the program did not start: " << strerror(error);
    const int probe = open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        GTEST_SKIP() << "this kernel lets a running program's file be opened for writing";
    }
    for (const std::string& path : {copy, "/proc/" + std::to_string(pid) + "/exe"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(writeOf(path, kNew));
        EXPECT_EQ(statOf(copy).st_ino, inode) << "the program's file was replaced";
        EXPECT_TRUE(holds(copy, original));
        EXPECT_EQ(names(dir.path()), std::set<std::string>{"runner"});
    }
}

// A replaced file keeps its owner and group, and its permission bits without the
// set-user-id, set-group-id and sticky bits: the bits granted the old contents are not
// handed to the new, nor the writer's ownership to another user's file.
TEST(VxWholeFileTest, AReplacedFileKeepsItsOwnerAndDropsSetIdBits) {
    if (geteuid() != 0) GTEST_SKIP() << "only root gives files to other users";
    struct Row {
        const char* label;
        mode_t folderMode;
        uid_t uid;
        gid_t gid;
        mode_t before, after;
    } rows[] = {
        // Planted by another user in a sticky world-writable folder, set-id, for root to
        // write: the result must not be a set-id program of another user's making.
        {"another user's set-id file in a sticky world-writable folder", 01777, kNobody, kNobody, 06777,
         0777},
        {"another user's file", 0755, kNobody, kNobody, 0640, 0640},
        {"a set-user-id program", 0755, 0, 0, 04755, 0755},
        {"set-group-id and sticky", 0755, 0, kNobody, 03775, 0775},
    };
    TempDir top;
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string folder = top / ("row" + std::to_string(++n));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), r.folderMode), 0);
        const std::string path = top.write("row" + std::to_string(n) + "/archive", kOld);
        ASSERT_EQ(chown(path.c_str(), r.uid, r.gid), 0);
        ASSERT_EQ(chmod(path.c_str(), r.before), 0);  // after the chown, which clears set-id bits
        ASSERT_EQ(statOf(path).st_mode & 07777, r.before);
        EXPECT_TRUE(writeOf(path, kNew));
        const struct stat after = statOf(path);
        EXPECT_TRUE(holds(path, kNew));
        EXPECT_EQ(after.st_uid, r.uid);
        EXPECT_EQ(after.st_gid, r.gid);
        EXPECT_EQ(after.st_mode & 07777, r.after);
        EXPECT_EQ(names(folder), std::set<std::string>{"archive"});
    }
}

// Every process draws its own temporary names, a child forked after its parent wrote
// too: children that repeat the parent's names would meet on them.
// Each case first writes in this process, so that it has drawn names.
TEST(VxWholeFileTest, ForkedChildrenDrawTheirOwnTemporaryNames) {
    {
        // Writers killed part way (a file size limit, its signal at the default action)
        // leave their hidden temporary files; each drew fresh names, so however many
        // were left, a later child's write goes through.
        SCOPED_TRACE("after killed writers");
        TempDir dir;
        const std::string path = dir / "archive";
        ASSERT_TRUE(writeOf(path, kOld));
        constexpr int kKilled = 8;
        for (int i = 0; i < kKilled; ++i) {
            const int status = inChild([&] {
                prctl(PR_SET_DUMPABLE, 0);  // the signal ends the child without a core dump
                const rlimit none{0, 0};
                setrlimit(RLIMIT_CORE, &none);
                signal(SIGXFSZ, SIG_DFL);
                const rlimit small{4096, 4096};
                if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
                return writeOf(path, kNew) ? 1 : 0;
            });
            ASSERT_EQ(status, -1) << "writer " << i << " was not killed";
        }
        EXPECT_TRUE(holds(path, kOld));
        EXPECT_EQ(inChild([&] { return writeOf(path, kNew) ? 0 : 1; }), 0);
        EXPECT_TRUE(holds(path, kNew));
    }
    {
        // Children writing at once, each its own version: all go through, one stays.
        SCOPED_TRACE("children writing at once");
        TempDir dir;
        const std::string path = dir / "archive";
        ASSERT_TRUE(writeOf(path, kOld));
        constexpr int kChildren = 24;
        constexpr size_t kSize = 200000;
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kChildren; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                alarm(60);
                close(gate[1]);
                char c;
                (void)!read(gate[0], &c, 1);  // until the parent opens the gate
                _exit(writeOf(path, letters(kSize, char('A' + i))) ? 0 : 1);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);  // all start writing
        int failed = 0;
        for (const pid_t child : children) {
            int status = 0;
            if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failed;
        }
        EXPECT_EQ(failed, 0) << "of " << kChildren;
        const std::string last = TempDir::read(path);
        EXPECT_TRUE(last.size() == kSize && last == letters(kSize, last[0]));
    }
}

// How the kernel can refuse openat2: a kernel older than the call (before 5.6) answers
// ENOSYS, a system call filter (a container's) EPERM.
struct Refusal {
    int error;
    const char* label;
};
const Refusal kRefusals[] = {
    {ENOSYS, "openat2 answers ENOSYS, as on a kernel without it"},
    {EPERM, "openat2 answers EPERM, as under a filter that forbids it"},
};

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;  // no filter is set on other processors
#endif

// Makes the system call number call fail with error in this process from now on, every
// other system call going through; false when no such filter can be set here.
bool without(long call, int error) {
    if (kAuditArch == 0) return false;
    sock_filter code[] = {
        // A call of another architecture's numbering goes through untouched.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool withoutOpenat2(int error) { return without(SYS_openat2, error); }

// The filter the rows below run under: openat2 itself fails with the error it was given,
// and the calls around it still work, so a row that passes under it passes without openat2.
TEST(VxWholeFileTest, TheFilterTakesOpenat2Away) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.label);
        const int status = inChild([&] {
            if (!withoutOpenat2(r.error)) return 77;
            open_how how{};
            how.flags = O_PATH | O_CLOEXEC;
            errno = 0;
            const long fd = syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
            if (fd >= 0) return 1;
            if (errno != r.error) return 2;
            const int other = open(".", O_PATH | O_CLOEXEC);
            if (other < 0) return 3;
            close(other);
            return 0;
        });
        if (status == 77) GTEST_SKIP() << "no system call filter can be set here";
        EXPECT_EQ(status, 0)
            << "1: openat2 went through, 2: it failed with another error, 3: open failed too";
    }
}

// Without openat2, a file named by its own name is still replaced whole: a write that
// fails part way (a full disk, a file size limit) keeps the old file byte for byte.
TEST(VxWholeFileTest, WithoutOpenat2AWriteThatFailsKeepsTheOldFile) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.label);
        {
            SCOPED_TRACE("a full disk");
            TempDir dir;
            const int status = onAFullDisk(dir, writeOf, [&](const std::string& path) {
                return withoutOpenat2(r.error) ? int(writeOf(path, kNew)) : 76;
            });
            if (status == 77) GTEST_SKIP() << "no file system of its own can be made here";
            if (status == 76) GTEST_SKIP() << "no system call filter can be set here";
            EXPECT_EQ(status, 0) << kFullDiskFaults;
        }
        for (const rlim_t limit : {rlim_t(1000), rlim_t(4096)}) {
            SCOPED_TRACE("file size limit " + std::to_string(limit));
            TempDir dir;
            const std::string path = dir / "archive";
            ASSERT_TRUE(writeOf(path, kOld));
            const int status = inChild([&] {
                if (!withoutOpenat2(r.error)) return 76;
                signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
                const rlimit small{limit, limit};
                if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
                return writeOf(path, kNew) ? 1 : 0;
            });
            if (status == 76) GTEST_SKIP() << "no system call filter can be set here";
            EXPECT_EQ(status, 0) << "1: reported success";
            EXPECT_TRUE(holds(path, kOld));
            EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
        }
    }
}

// Without openat2, a reader beside a writer that alternates two versions finds one of
// them, whole, on every read: never a cut or an empty file.
TEST(VxWholeFileTest, WithoutOpenat2AReaderFindsOneWholeVersion) {
    const std::string small = letters(1000, 'a');
    const std::string big = letters(300000, 'A');
    constexpr int kWrites = 200;
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.label);
        TempDir dir;
        const std::string path = dir / "archive";
        ASSERT_TRUE(writeOf(path, small));
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            alarm(60);
            if (!withoutOpenat2(r.error)) _exit(77);
            int failed = 0;
            for (int i = 0; i < kWrites; ++i)
                if (!writeOf(path, i % 2 == 0 ? big : small)) ++failed;
            _exit(failed == 0 ? 0 : 1);
        }
        int reads = 0, torn = 0, status = 0;
        for (pid_t done = 0; done == 0;) {
            const std::string now = text(VxFile::load(vx(path)));
            ++reads;
            if (now != small && now != big) ++torn;
            done = waitpid(writer, &status, WNOHANG);
        }
        ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed or hung";
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no system call filter can be set here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a write failed";
        EXPECT_EQ(torn, 0) << "of " << reads << " reads";
        EXPECT_TRUE(holds(path, small));
        EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
    }
}

// Without openat2 a plain name needs no help to be known for the file's own: it is
// replaced (a new inode with the old one's bits), and a file reached through a symbolic
// link is still written, the link left as it was.
TEST(VxWholeFileTest, WithoutOpenat2NamesAndLinksAreStillWritten) {
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.label);
        TempDir dir;
        const std::string plain = dir.write("archive", kOld);
        ASSERT_EQ(chmod(plain.c_str(), 0640), 0);
        const std::string target = dir.write("target", kOld);
        ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
        const ino_t inode = statOf(plain).st_ino;
        const int status = inChild([&] {
            if (!withoutOpenat2(r.error)) return 76;
            return (writeOf(plain, kNew) ? 0 : 1) | (writeOf(dir / "link", kNew) ? 0 : 2);
        });
        if (status == 76) GTEST_SKIP() << "no system call filter can be set here";
        EXPECT_EQ(status, 0) << "1: the plain name was not written, 2: the link was not";
        EXPECT_TRUE(holds(plain, kNew));
        EXPECT_NE(statOf(plain).st_ino, inode) << "written in place, not replaced";
        EXPECT_EQ(modeOf(plain) & 07777, mode_t(0640));
        EXPECT_TRUE(holds(target, kNew));
        EXPECT_EQ(linkOf(dir / "link"), "target");
        EXPECT_EQ(names(dir.path()), (std::set<std::string>{"archive", "target", "link"}));
    }
}

// A write that runs out of descriptors after the file is open (one left free: the file
// takes it) fails and keeps the old file, on a full disk too.
TEST(VxWholeFileTest, AWriteWithOneDescriptorLeftKeepsTheOldFile) {
    TempDir dir;
    const int status = onAFullDisk(dir, writeOf, [&](const std::string& path) {
        rlimit before{};
        if (getrlimit(RLIMIT_NOFILE, &before) != 0) return 76;
        // Every descriptor below the lowest free one is in use: one more is all there is.
        const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowest < 0) return 76;
        close(lowest);
        const rlimit one{rlim_t(lowest) + 1, before.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &one) != 0) return 76;
        const int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int second = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const bool oneFree = first >= 0 && second < 0 && errno == EMFILE;
        if (first >= 0) close(first);
        if (second >= 0) close(second);
        const bool wrote = oneFree && writeOf(path, kNew);
        setrlimit(RLIMIT_NOFILE, &before);
        return oneFree ? int(wrote) : 76;
    });
    if (status == 77) GTEST_SKIP() << "no file system of its own can be made here";
    ASSERT_NE(status, 76) << "no limit leaving one descriptor free could be set";
    EXPECT_EQ(status, 0) << kFullDiskFaults;
}

// /proc/self/cwd leads to the working directory: a name there is the file's own, so the
// file is replaced whole, and a write that fails on a full disk keeps the old one.
TEST(VxWholeFileTest, APathThroughTheWorkingDirectoryLinkIsReplacedWhole) {
    if (modeOf("/proc/self/cwd") == 0) GTEST_SKIP() << "no /proc here";
    {
        SCOPED_TRACE("room for the new version");
        TempDir dir;
        const std::string path = dir.write("archive", kOld);
        const ino_t inode = statOf(path).st_ino;
        const int status = inChild([&] {
            if (chdir(dir.path().c_str()) != 0) return 2;
            return writeOf("/proc/self/cwd/archive", kNew) ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "1: the write failed";
        EXPECT_TRUE(holds(path, kNew));
        EXPECT_NE(statOf(path).st_ino, inode) << "written in place, not replaced";
        EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
    }
    {
        SCOPED_TRACE("a full disk");
        TempDir dir;
        const int status = onAFullDisk(dir, writeOf, [&](const std::string&) {
            if (chdir((dir / "disk").c_str()) != 0) return 76;
            return int(writeOf("/proc/self/cwd/archive", kNew));
        });
        if (status == 77) GTEST_SKIP() << "no file system of its own can be made here";
        EXPECT_EQ(status, 0) << kFullDiskFaults;
    }
}

constexpr uid_t kAlice = 65533;   // another user, owner of files and folders not the writer's
constexpr gid_t kShared = 65533;  // a group the writer is a member of, besides its own

// A user who may write a file but cannot replace it writes it in place, through what the
// kernel opened: where the folder takes no new file of the user's, or where it does but
// the user cannot give the new file the old one's owner. The file stays the same file,
// with its owner, group and permission bits, and holds the new bytes.
TEST(VxWholeFileTest, AFileTheUserMayWriteButNotReplaceIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes other users' files and becomes an unprivileged user";
    struct Row {
        const char* label;
        uid_t folderOwner;
        mode_t folderMode;
        uid_t uid;
        gid_t gid;
        mode_t mode;
    } rows[] = {
        {"root's 0666 file in root's folder", 0, 0755, 0, 0, 0666},
        {"the user's own file in root's folder", 0, 0755, kNobody, kNobody, 0644},
        {"a file of the user's group in another user's folder", kAlice, 0755, kAlice, kNobody, 0664},
        // The folder takes a new file from anyone, but only alice can make it hers: a
        // replacement would leave her a file she can neither read nor write.
        {"alice's file of a group the user is in, in a shared folder", 0, 0777, kAlice, kShared, 0620},
    };
    TempDir top;
    ASSERT_EQ(chmod(top.path().c_str(), 0711), 0);
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string folder = top / ("row" + std::to_string(++n));
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chown(folder.c_str(), r.folderOwner, r.folderOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), r.folderMode), 0);
        const std::string path = top.write("row" + std::to_string(n) + "/archive", kOld);
        ASSERT_EQ(chown(path.c_str(), r.uid, r.gid), 0);
        ASSERT_EQ(chmod(path.c_str(), r.mode), 0);
        const struct stat before = statOf(path);
        const int status = asUnprivileged(folder, [&] { return writeOf(path, kNew) ? 1 : 0; }, {kShared});
        if (status == 77) GTEST_SKIP() << "the test cannot become an unprivileged user here";
        if (status == 78) GTEST_SKIP() << "the temporary folder is out of an unprivileged user's reach";
        EXPECT_EQ(status, 1) << "the write failed";
        const struct stat after = statOf(path);
        EXPECT_TRUE(holds(path, kNew));
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_uid, r.uid);
        EXPECT_EQ(after.st_gid, r.gid);
        EXPECT_EQ(after.st_mode & 07777, r.mode);
        EXPECT_EQ(names(folder), std::set<std::string>{"archive"});
    }
}

// A new file's name is claimed without replacing what may have taken it meanwhile
// (renameat2's RENAME_NOREPLACE, kernel 3.15). Where the kernel lacks that call or a
// filter refuses it, the file is still made, by a second link that fails where the name
// is taken.
TEST(VxWholeFileTest, WithoutRenameat2ANewFileIsStillMade) {
    const Refusal refusals[] = {
        {ENOSYS, "renameat2 answers ENOSYS, as on a kernel without it"},
        {EPERM, "renameat2 answers EPERM, as under a filter that forbids it"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.label);
        TempDir dir;
        const std::string path = dir / "archive";
        const int status = inChild([&] {
            if (!without(SYS_renameat2, r.error)) return 76;
            return writeOf(path, kNew) ? 0 : 1;
        });
        if (status == 76) GTEST_SKIP() << "no system call filter can be set here";
        EXPECT_EQ(status, 0) << "1: the write failed";
        EXPECT_TRUE(holds(path, kNew));
        EXPECT_EQ(names(dir.path()), std::set<std::string>{"archive"});
    }
}

}  // namespace
