#include "core/VxWholeFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "core/VxFile.h"
#include "core/VxKeyedHash.h"

namespace {

// Links followed in a row before the write gives up, as many as the kernel follows.
constexpr int kMostLinks = 40;
// Names tried for the new file: another file holds one only by chance or by a guess.
constexpr int kNameTries = 8;

// The path up to and including its last "/", or "" when it has none.
VxString directoryPart(const VxString& path) {
    int slash = path.length() - 1;
    while (slash >= 0 && path.get(slash) != '/')
        --slash;
    return VxString(path.value(), slash + 1);
}

// The name of the file path stands for: each symbolic link its last component names
// replaced by what the link holds (a relative one read from the link's directory), so
// that the file a link points to is replaced and the link stays. False when a link
// cannot be read or the chain is longer than the kernel would follow.
bool finalName(const VxString& path, VxString& name) {
    name = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(name.value(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (links == kMostLinks) return false;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.value(), target, sizeof target);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
        VxString next = target[0] == '/' ? VxString() : directoryPart(name);
        next.append(target, static_cast<int>(n));
        name = next;
    }
}

// ".vx" and 16 hex digits of a key no earlier call drew and no one outside the process
// can work out, then ".tmp".
VxString freshName() {
    const uint64_t key = VxKeyedHash::freshKey().k0;
    char name[] = ".vx0123456789abcdef.tmp";
    for (int i = 0; i < 16; ++i)
        name[3 + i] = "0123456789abcdef"[(key >> (4 * i)) & 15];
    return VxString(name);
}

// A device or a FIFO keeps its place: its contents are written to it.
bool writeInPlace(const VxString& path, const char* p, long long n) {
    const int fd = ::open(path.value(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = VxFile::writeAll(fd, p, n);
    if (::close(fd) != 0) ok = false;
    return ok;
}

// Writes the bytes to a fresh file of the directory and renames it to name. old is the
// file being replaced, or null: a fresh file is private until it has old's bits.
bool replaceIn(int dir, const VxString& name, const char* p, long long n, const struct stat* old) {
    VxString temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        temporary = freshName();
        fd = ::openat(dir, temporary.value(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      old != nullptr ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = VxFile::writeAll(fd, p, n) && (old == nullptr || ::fchmod(fd, old->st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    ok = ok && ::renameat(dir, temporary.value(), dir, name.value()) == 0;
    if (!ok) ::unlinkat(dir, temporary.value(), 0);
    return ok;
}

}  // namespace

bool VxWholeFile::write(const VxString& path, const char* p, long long n) {
    if (p == nullptr && n > 0) return false;
    VxString target;
    if (!finalName(path, target)) return false;
    struct stat old;
    const bool existed = ::stat(target.value(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode)) return writeInPlace(target, p, n);
    const VxString name = VxFile::filename(target);
    if (name.length() == 0) return false;
    VxString directory = directoryPart(target);
    if (directory.length() == 0) directory = ".";
    const int dir = ::open(directory.value(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool ok = replaceIn(dir, name, p, n, existed ? &old : nullptr);
    ::close(dir);
    return ok;
}
