#include "core/VxWholeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "core/VxFile.h"
#include "core/VxKeyedHash.h"

namespace {

// Times the file at the name may change under a write (another writer replacing it)
// before the write gives up.
constexpr int kRounds = 32;
// Names tried for the new file: another file holds one only by chance or by a guess.
constexpr int kNameTries = 8;

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return _fd; }
    bool open() const { return _fd >= 0; }
    void reset(int fd) {
        close();
        _fd = fd;
    }
    int release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }
    // False when the close reports an error (a delayed write that failed).
    bool close() {
        if (_fd < 0) return true;
        const bool ok = ::close(_fd) == 0;
        _fd = -1;
        return ok;
    }

private:
    int _fd;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The directory part of path (up to and including its last "/", or "." when it has none)
// and its last component; false when that names no file of a directory ("", ".", "..").
bool split(const VxString& path, VxString& directory, VxString& name) {
    int slash = path.length() - 1;
    while (slash >= 0 && path.get(slash) != '/')
        --slash;
    name = VxString(path.value() + slash + 1, path.length() - slash - 1);
    directory = slash >= 0 ? VxString(path.value(), slash + 1) : VxString(".");
    return name.length() > 0 && name != VxString(".") && name != VxString("..");
}

// A directory opened only to name files in it: no right to list it is needed.
int openDirectory(const VxString& directory) {
    return ::open(directory.value(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// True when name in dir is the very file st describes, not a link to it.
bool names(int dir, const VxString& name, const struct stat& st) {
    struct stat here;
    return ::fstatat(dir, name.value(), &here, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(here, st);
}

// ".vx", the process id and 16 hex digits of a key no one outside the process can work
// out, then ".tmp": names differ between processes (a forked child's among them) and
// between the calls of one.
VxString freshName() {
    uint64_t key = 0;
    if (::getrandom(&key, sizeof key, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof key))
        key = VxKeyedHash::freshKey().k0;
    char name[64];
    snprintf(name, sizeof name, ".vx%x-%016llx.tmp", static_cast<unsigned>(::getpid()),
             static_cast<unsigned long long>(key));
    return VxString(name);
}

// How far one round of a write got.
enum class Step {
    Named,    // the file has a name that can be replaced
    Written,  // the bytes are in place
    Failed,   // they cannot be put there
    Changed,  // the name changed under the write: another round looks again
    InPlace,  // the file is written through what the kernel opened
};

// The new file, written whole and flushed, in the directory it is renamed in; removed
// unless it was renamed. Kept across rounds while the directory stays the same.
class Temporary {
public:
    ~Temporary() { discard(); }

    // Makes the new file in dir (taken over) with the bytes, unless it is there already
    // from an earlier round in the same directory, made for a new name where forNew asks.
    bool ready(Descriptor& dir, bool forNew, const char* p, long long n) {
        struct stat st;
        if (::fstat(dir.get(), &st) != 0) return false;
        if (_file.open() && sameFile(st, _dirStat) && (_forNew || !forNew)) return true;
        discard();
        _dir.reset(dir.release());
        _dirStat = st;
        _forNew = forNew;
        // A replacement is private until it has the old file's bits.
        const mode_t mode = forNew ? 0666 : 0600;
        for (int tries = 0; !_file.open() && tries < kNameTries; ++tries) {
            _name = freshName();
            _file.reset(::openat(_dir.get(), _name.value(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
            if (!_file.open() && errno != EEXIST) return false;
        }
        if (!_file.open()) return false;
        if (VxFile::writeAll(_file.get(), p, n) && ::fsync(_file.get()) == 0) return true;
        discard();
        return false;
    }

    // Gives the new file the owner, group and permission bits of the one it replaces (st),
    // less the set-id and sticky bits. Where the group cannot be kept, the group's bits
    // are the others': those the old file gave its group go to no other group.
    bool take(const struct stat& st) {
        struct stat mine;
        if (::fstat(_file.get(), &mine) != 0) return false;
        bool group = mine.st_gid == st.st_gid;
        if (mine.st_uid != st.st_uid || !group) {
            group = ::fchown(_file.get(), st.st_uid, st.st_gid) == 0 ||
                    ::fchown(_file.get(), static_cast<uid_t>(-1), st.st_gid) == 0;
        }
        mode_t mode = st.st_mode & 0777;
        if (!group) mode = (mode & ~static_cast<mode_t>(070)) | ((mode & 07) << 3);
        return ::fchmod(_file.get(), mode) == 0;
    }

    // Renames the new file over name while name still names the file st describes.
    Step replace(const VxString& name, const struct stat& st) {
        if (!names(_dir.get(), name, st)) return Step::Changed;
        if (::renameat(_dir.get(), _name.value(), _dir.get(), name.value()) != 0)
            return errno == EBUSY ? Step::InPlace : Step::Failed;  // a mount point stays
        return settled();
    }

    // Gives the new file name where nothing has it yet.
    Step place(const VxString& name) {
        if (::renameat2(_dir.get(), _name.value(), _dir.get(), name.value(), RENAME_NOREPLACE) == 0)
            return settled();
        if (errno == EEXIST) return Step::Changed;
        if (errno != EINVAL && errno != ENOSYS) return Step::Failed;
        // A file system that cannot rename without replacing: a second link, then the
        // temporary name goes.
        if (::linkat(_dir.get(), _name.value(), _dir.get(), name.value(), 0) == 0) {
            ::unlinkat(_dir.get(), _name.value(), 0);
            return settled();
        }
        if (errno == EEXIST) return Step::Changed;
        if (::renameat(_dir.get(), _name.value(), _dir.get(), name.value()) != 0) return Step::Failed;
        return settled();
    }

private:
    Step settled() {
        _name = VxString();
        return _file.close() ? Step::Written : Step::Failed;
    }

    void discard() {
        if (_file.open() || _name.length() > 0) {
            _file.close();
            if (_name.length() > 0) ::unlinkat(_dir.get(), _name.value(), 0);
            _name = VxString();
        }
    }

    Descriptor _dir;
    struct stat _dirStat {};
    Descriptor _file;
    VxString _name;  // while the new file is there under it
    bool _forNew = false;
};

// The path opened only to look at it, as long as no open-file link (/proc/self/fd/N and
// the like, whose file the kernel hands over rather than names) lies on the way; -1 with
// errno, ELOOP for such a link and ENOSYS where the kernel cannot tell.
int openWithoutHandOvers(const VxString& path) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.value(), &how, sizeof how));
}

// The name of the regular file the kernel opened for path (st): the path's own last
// component, or past symbolic links the name the kernel gives the file; either checked to
// name that very file. InPlace where the file was handed over or its name cannot be had.
Step locate(const VxString& path, const struct stat& st, Descriptor& dir, VxString& name) {
    const Descriptor plain(openWithoutHandOvers(path));
    if (!plain.open()) return errno == ENOENT || errno == ENOTDIR ? Step::Changed : Step::InPlace;
    struct stat found;
    if (::fstat(plain.get(), &found) != 0 || !sameFile(found, st)) return Step::Changed;
    VxString directory;
    if (split(path, directory, name)) {
        dir.reset(openDirectory(directory));
        if (dir.open() && names(dir.get(), name, st)) return Step::Named;
    }
    char link[32];
    snprintf(link, sizeof link, "/proc/self/fd/%d", plain.get());
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || target[0] != '/') return Step::InPlace;
    if (!split(VxString(target, static_cast<int>(n)), directory, name)) return Step::InPlace;
    dir.reset(openDirectory(directory));
    return dir.open() && names(dir.get(), name, st) ? Step::Named : Step::Changed;
}

// Writes the bytes through what the kernel opened, a file truncated first.
bool writeInPlace(Descriptor& file, const struct stat& st, const char* p, long long n) {
    bool ok = (!S_ISREG(st.st_mode) || ::ftruncate(file.get(), 0) == 0) && VxFile::writeAll(file.get(), p, n);
    return file.close() && ok;
}

// A path that names nothing: a new file where the name is still free, or a dangling
// link's target made by the kernel (where it follows the link) for the next round.
Step create(const VxString& path, const char* p, long long n, Temporary& temporary) {
    VxString directory, name;
    if (!split(path, directory, name)) return Step::Failed;
    Descriptor dir(openDirectory(directory));
    if (!dir.open()) return Step::Failed;
    struct stat st;
    if (::fstatat(dir.get(), name.value(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(st.st_mode)) return Step::Changed;
        const Descriptor made(::open(path.value(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
        return made.open() ? Step::Changed : Step::Failed;
    }
    if (errno != ENOENT) return Step::Failed;
    if (!temporary.ready(dir, true, p, n)) return Step::Failed;
    return temporary.place(name);
}

}  // namespace

bool VxWholeFile::write(const VxString& path, const char* p, long long n) {
    if (p == nullptr && n > 0) return false;
    Temporary temporary;
    for (int round = 0; round < kRounds; ++round) {
        // The kernel decides whether the caller may write what the path names.
        Descriptor file(::open(path.value(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        Step step;
        struct stat st {};
        if (!file.open()) {
            if (errno != ENOENT) return false;
            step = create(path, p, n, temporary);
        } else if (::fstat(file.get(), &st) != 0) {
            return false;
        } else if (!S_ISREG(st.st_mode)) {
            step = Step::InPlace;
        } else {
            Descriptor dir;
            VxString name;
            step = locate(path, st, dir, name);
            if (step == Step::Named) {
                step = temporary.ready(dir, false, p, n) && temporary.take(st) ? temporary.replace(name, st)
                                                                               : Step::Failed;
            }
        }
        if (step == Step::InPlace) return writeInPlace(file, st, p, n);
        if (step != Step::Changed) return step == Step::Written;
    }
    return false;
}
