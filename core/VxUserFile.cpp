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
    std::vector<char> name(pattern.value(), pattern.value() + pattern.length() + 1);
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = true;
    // A set-user-id program writes the file for the user who ran it.
    if (geteuid() != getuid() && fchown(fd, getuid(), getgid()) != 0) ok = false;
    const char* p = text.value();
    size_t left = static_cast<size_t>(text.length());
    while (ok && left > 0) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        p += put;
        left -= static_cast<size_t>(put);
    }
    if (close(fd) != 0) ok = false;
    if (ok && rename(name.data(), path.value()) == 0) return true;
    unlink(name.data());
    return false;
}
