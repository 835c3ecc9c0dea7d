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

// A folder that takes no new file, or no replacement of this one (no write or search
// right, an immutable folder, a sticky folder's other user's file, a read-only mount
// beside a file mounted on its own), or a new file that cannot be given the old one's
// owner or group: the file can only be written where it is, as any writer with the right
// to open it would. Every other failure (no room, no descriptor, no memory) fails the
// write and leaves the old file as it was.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

Step refusedOr(int error, Step otherwise) { return refused(error) ? Step::InPlace : otherwise; }

// A name or folder that went away meanwhile: another round looks again.
bool gone(int error) { return error == ENOENT || error == ENOTDIR; }

// What name in dir is, itself and not what a link there leads to (here): Named, or
// Changed where the name has gone.
Step lookUp(int dir, const VxString& name, struct stat& here) {
    if (::fstatat(dir, name.value(), &here, AT_SYMLINK_NOFOLLOW) == 0) return Step::Named;
    return gone(errno) ? Step::Changed : Step::Failed;
}

// Named when name in dir is the very file st describes, not a link to it; Changed when it
// names another file or none.
Step names(int dir, const VxString& name, const struct stat& st) {
    struct stat here;
    const Step step = lookUp(dir, name, here);
    return step != Step::Named || sameFile(here, st) ? step : Step::Changed;
}

// The new file, written whole and flushed, in the directory it is renamed in; removed
// unless it was renamed. Kept across rounds while the directory stays the same.
class Temporary {
public:
    ~Temporary() { discard(); }

    // Makes the new file in dir (taken over) with the bytes, unless it is there already
    // from an earlier round in the same directory, made for a new name where forNew asks.
    // A replacement of the file old describes is given its owner and group before the
    // bytes go in, and its permission bits after. Named when it is ready; InPlace where
    // the folder or the owner refuses a replacement.
    Step ready(Descriptor& dir, const struct stat* old, const char* p, long long n) {
        const bool forNew = old == nullptr;
        struct stat st;
        if (::fstat(dir.get(), &st) != 0) return Step::Failed;
        if (_file.open() && sameFile(st, _dirStat) && (_forNew || !forNew))
            return forNew ? Step::Named : take(*old);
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
            if (!_file.open() && errno != EEXIST) {
                _name = VxString();
                return refusedOr(errno, Step::Failed);
            }
        }
        if (!_file.open()) {
            _name = VxString();
            return Step::Failed;
        }
        const Step owned = forNew ? Step::Named : own(*old);
        if (owned == Step::Named && VxFile::writeAll(_file.get(), p, n) && ::fsync(_file.get()) == 0)
            return forNew ? Step::Named : take(*old);
        discard();
        return owned == Step::Named ? Step::Failed : owned;
    }

    // Renames the new file over name while name still names the file st describes.
    Step replace(const VxString& name, const struct stat& st) {
        const Step named = names(_dir.get(), name, st);
        if (named != Step::Named) return named;
        if (::renameat(_dir.get(), _name.value(), _dir.get(), name.value()) != 0)
            return errno == EBUSY ? Step::InPlace : refusedOr(errno, Step::Failed);  // a mount point stays
        return settled();
    }

    // Gives the new file name where nothing has it yet.
    Step place(const VxString& name) {
        if (::renameat2(_dir.get(), _name.value(), _dir.get(), name.value(), RENAME_NOREPLACE) == 0)
            return settled();
        if (errno == EEXIST) return Step::Changed;
        if (errno != EINVAL && errno != ENOSYS && errno != EPERM) return Step::Failed;
        // A file system that cannot rename without replacing, a kernel without renameat2
        // or a filter that refuses it (the new file is the process's own in a directory
        // that took it, so the kernel has no other reason to refuse): a second link, then
        // the temporary name goes.
        if (::linkat(_dir.get(), _name.value(), _dir.get(), name.value(), 0) == 0) {
            ::unlinkat(_dir.get(), _name.value(), 0);
            return settled();
        }
        if (errno == EEXIST) return Step::Changed;
        if (::renameat(_dir.get(), _name.value(), _dir.get(), name.value()) != 0) return Step::Failed;
        return settled();
    }

private:
    // Gives the new file the owner and group of the one it replaces (old); InPlace where
    // the process may not, as a user who may write another's file but not take it over.
    Step own(const struct stat& old) {
        struct stat mine;
        if (::fstat(_file.get(), &mine) != 0) return Step::Failed;
        if (mine.st_uid == old.st_uid && mine.st_gid == old.st_gid) return Step::Named;
        const uid_t uid = mine.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid;
        if (::fchown(_file.get(), uid, old.st_gid) == 0) return Step::Named;
        // EINVAL: an owner this user namespace cannot name.
        return errno == EINVAL ? Step::InPlace : refusedOr(errno, Step::Failed);
    }

    // The old file's owner and group, and its permission bits less the set-id and sticky
    // bits: the new file is the old one in all but its bytes.
    Step take(const struct stat& old) {
        const Step owned = own(old);
        if (owned != Step::Named) return owned;
        return ::fchmod(_file.get(), old.st_mode & 0777) == 0 ? Step::Named : Step::Failed;
    }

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
// errno, ELOOP for such a link.
int openWithoutHandOvers(const VxString& path) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.value(), &how, sizeof how));
}

// Whether the kernel cannot tell if an open-file link lies on a path: a kernel without
// openat2 (before 5.6), a filter that refuses it, or one that knows no such resolution.
bool cannotTell(int error) { return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG; }

// The name of the regular file (st) the kernel opened for a path whose last component is
// a symbolic link: the name the kernel gives the file, checked to name that very file.
// InPlace where the file was handed over through an open-file link, or where the kernel
// cannot say whether it was or what the file's name is.
Step locateThroughLinks(const VxString& path, const struct stat& st, Descriptor& dir, VxString& name) {
    const Descriptor plain(openWithoutHandOvers(path));
    if (!plain.open()) {
        if (errno == ELOOP || cannotTell(errno)) return Step::InPlace;
        return gone(errno) ? Step::Changed : Step::Failed;
    }
    struct stat found;
    if (::fstat(plain.get(), &found) != 0) return Step::Failed;
    if (!sameFile(found, st)) return Step::Changed;
    char link[32];
    snprintf(link, sizeof link, "/proc/self/fd/%d", plain.get());
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link, target, sizeof target);
    // No /proc, or a name longer than the kernel gives: it has no name to offer.
    if (n < 0) return errno == ENOENT || errno == ENAMETOOLONG ? Step::InPlace : Step::Failed;
    if (n == 0 || n == static_cast<ssize_t>(sizeof target) || target[0] != '/') return Step::InPlace;
    VxString directory;
    if (!split(VxString(target, static_cast<int>(n)), directory, name)) return Step::InPlace;
    dir.reset(openDirectory(directory));
    if (!dir.open()) return gone(errno) ? Step::Changed : Step::Failed;
    return names(dir.get(), name, st);
}

// The name of the regular file the kernel opened for path (st): the path's own last
// component, looked up in its folder without following it, where it is that very file;
// past a symbolic link, locateThroughLinks().
Step locate(const VxString& path, const struct stat& st, Descriptor& dir, VxString& name) {
    VxString directory;
    if (!split(path, directory, name)) return Step::Failed;
    dir.reset(openDirectory(directory));
    if (!dir.open()) return gone(errno) ? Step::Changed : Step::Failed;
    struct stat here;
    const Step found = lookUp(dir.get(), name, here);
    if (found != Step::Named || sameFile(here, st)) return found;
    if (!S_ISLNK(here.st_mode)) return Step::Changed;
    return locateThroughLinks(path, st, dir, name);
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
    // Nothing to write in place: a folder that refuses the new file fails the write.
    if (temporary.ready(dir, nullptr, p, n) != Step::Named) return Step::Failed;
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
            if (step == Step::Named) step = temporary.ready(dir, &st, p, n);
            if (step == Step::Named) step = temporary.replace(name, st);
        }
        if (step == Step::InPlace) return writeInPlace(file, st, p, n);
        if (step != Step::Changed) return step == Step::Written;
    }
    return false;
}
