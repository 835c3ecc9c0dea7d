/*
 * Reads a small file whole or swaps it for a new one. read() checks the owner on the open
 * descriptor, so the file judged is the file read. replace() renames as its last step, so an
 * earlier failure leaves the target untouched.
 */
#include "core/VxUserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/VxFile.h"

bool VxUserFile::read(const VxString& path, int most, VxString& text, long long* modified) {
    text.clear();
    int fd = VxFile::openForReading(path, false);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_uid != getuid() && st.st_uid != 0)) {
        close(fd);
        return false;
    }
    if (modified != nullptr) *modified = static_cast<long long>(st.st_mtime);
    // At least one byte, so data() is a real pointer even when most is zero or negative.
    std::vector<char> buffer(most > 0 ? static_cast<size_t>(most) : 1);
    size_t n = 0;
    while (most > 0 && n < static_cast<size_t>(most)) {
        ssize_t got = ::read(fd, buffer.data() + n, static_cast<size_t>(most) - n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        n += static_cast<size_t>(got);
    }
    close(fd);
    text = VxString(buffer.data(), static_cast<int>(n));
    return true;
}

bool VxUserFile::replace(const VxString& path, const VxString& text) {
    VxString pattern(path);
    pattern += ".XXXXXX";
    // mkstemp() writes the chosen name over the X's, so it needs a writable copy with the
    // terminating zero.
    std::vector<char> name(pattern.value(), pattern.value() + pattern.length() + 1);
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // A set-user-id program writes the file for the user who ran it.
    bool ok = geteuid() == getuid() || fchown(fd, getuid(), getgid()) == 0;
    ok = ok && VxFile::writeAll(fd, text.value(), text.length());
    // close() comes first in the test so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), path.value()) == 0) return true;
    unlink(name.data());
    return false;
}
