#include "core/VxFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <climits>
#include <vector>

#include "core/VxDir.h"
#include "core/VxFieldTable.h"
#include "core/VxPath.h"
#include "core/VxTypeCodes.h"

std::atomic<int> VxFile::_file_unique{0};

namespace {

// Bytes asked of the kernel per read.
constexpr int kChunk = 64 * 1024;

// The most bytes a string holds: its int32 size also counts the closing NUL.
constexpr long long kLongestString = INT_MAX - 1;

ssize_t readSome(int fd, char* buffer, size_t n) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, n);
        if (got >= 0 || errno != EINTR) return got;
    }
}

}  // namespace

bool VxFile::writeAll(int fd, const char* p, long long n) {
    while (n > 0) {
        ssize_t put = ::write(fd, p, static_cast<size_t>(n));
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        p += put;
        n -= put;
    }
    return true;
}

namespace {

// Writes text to the open descriptor and closes it; 1 only when both succeeded.
int writeAndClose(int fd, const VxString& text) {
    bool ok = VxFile::writeAll(fd, text.value(), text.length());
    if (::close(fd) != 0) ok = false;
    return ok ? 1 : 0;
}

// Opens with the flags, writes text and closes; 1 only when every step succeeded.
int writeFile(const VxString& path, int flags, const VxString& text) {
    int fd = ::open(path.value(), flags | O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    return writeAndClose(fd, text);
}

// The descriptor when fstat says it is a regular file, else -1 with it closed. Judged on
// the open descriptor, so a path swapped for a pipe or a device after an earlier test is
// not read. With single, a file that has further names (a hard link, which anyone may
// make to another user's file where the kernel does not forbid it) is refused as well.
int regularOrClosed(int fd, bool single = false) {
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (single && st.st_nlink > 1)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The size fstat reports for the descriptor, 0 when it cannot.
long long sizeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Hands the descriptor's bytes from its position to feed piece by piece, no further than
// size bytes, until feed returns false. size.
long long feedUpTo(int fd, long long size, const std::function<bool(const char*, size_t)>& feed) {
    std::vector<char> buffer(kChunk);
    for (long long left = size; left > 0;) {
        size_t want = left < kChunk ? static_cast<size_t>(left) : static_cast<size_t>(kChunk);
        ssize_t got = readSome(fd, buffer.data(), want);
        if (got <= 0) break;
        left -= got;
        if (!feed(buffer.data(), static_cast<size_t>(got))) break;
    }
    return size;
}

// Appends the whole contents of the descriptor to out; false, with out in an unspecified
// state, when a read fails or the contents do not fit a string. Refused up front when
// already too long; a file that grows while it is read is caught by the check on every
// chunk.
bool readWholeFrom(int fd, VxString& out) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size > kLongestString) return false;
    char buffer[kChunk];
    for (;;) {
        ssize_t got = readSome(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0 || static_cast<long long>(out.length()) + got > kLongestString) return false;
        out.append(buffer, static_cast<int>(got));
    }
}

}  // namespace

int VxFile::openForReading(const VxString& path, bool follow) {
    return regularOrClosed(
        ::open(path.value(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW)));
}

int VxFile::openBelow(const VxString& root, const VxString& path, bool append) {
    int slash = path.length() - 1;
    while (slash >= 0 && path.get(slash) != '/')
        --slash;
    if (slash < root.length()) return -1;  // the file itself lies below root
    const VxString name(path.value() + slash + 1, path.length() - slash - 1);
    if (!VxPath::component(name)) return -1;
    const int dir = VxDir::openBelow(root, VxString(path.value(), slash), false);
    if (dir < 0) return -1;
    // O_NONBLOCK: opening a pipe for writing would otherwise wait for a reader. O_NOCTTY:
    // a terminal put in place of a file is opened before it can be judged, and must not
    // become the process's controlling terminal meanwhile.
    const int how = append ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
    const int fd = ::openat(dir, name.value(), how | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    ::close(dir);
    // A file written to has one name only: one created just now, or one that was there
    // already. A second name means it may be another user's file linked into the tree.
    return regularOrClosed(fd, append);
}

int VxFile::appendBelow(const VxString& root, const VxString& path, const VxString& text) {
    const int fd = openBelow(root, path, true);
    return fd < 0 ? 0 : writeAndClose(fd, text);
}

long long VxFile::streamBelow(const VxString& root, const VxString& path,
                              const std::function<bool(const char*, size_t)>& feed, long long most) {
    const int fd = openBelow(root, path, false);
    if (fd < 0) return -1;
    const long long size = sizeOf(fd);
    const long long result = most >= 0 && size > most ? -1 : feedUpTo(fd, size, feed);
    ::close(fd);
    return result;
}

long long VxFile::streamFrom(int fd, const std::function<bool(const char*, size_t)>& feed) {
    return feedUpTo(fd, sizeOf(fd), feed);
}

int VxFile::type() { return vxtype::VxFile; }

VxString VxFile::typeXML() { return VxString(vxxml::VxFile); }

const VxFieldTable& VxFile::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxFile::_name>(0, "name"),
        vxfield<&VxFile::_source>(2, "source"),
        vxfield<&VxFile::_data>(1, "data"),
    };
    return table;
}

void VxFile::copy(const VxFile& other) {
    _name = other._name;
    _source = other._source;
    _data = other._data;
}

bool VxFile::readWhole(const VxString& path, VxString& out) {
    if (!exists(path)) return false;
    int fd = openForReading(path);
    if (fd < 0) return false;
    const bool ok = readWholeFrom(fd, out);
    ::close(fd);
    return ok;
}

void VxFile::read(const VxString& path) {
    VxString contents;
    if (!readWhole(path, contents)) return;
    _data = static_cast<VxString&&>(contents);
    _name = filename(path);
    _source = path;
}

int VxFile::write(const VxString& path) { return save(path, _data); }

bool VxFile::exists(const VxString& path) {
    struct stat st;
    return ::stat(path.value(), &st) == 0 && S_ISREG(st.st_mode);
}

long long VxFile::size(const VxString& path) {
    struct stat st;
    if (::stat(path.value(), &st) != 0) return 0;
    return static_cast<long long>(st.st_size);
}

long long VxFile::modified(const VxString& path) {
    struct stat st;
    if (::stat(path.value(), &st) != 0) return 0;
    return static_cast<long long>(st.st_mtime);
}

bool VxFile::remove(const VxString& path) { return ::unlink(path.value()) == 0; }

int VxFile::touch(const VxString& path) {
    if (!exists(path)) {
        int fd = ::open(path.value(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) return 0;
        if (::close(fd) != 0) return 0;
    }
    return ::utime(path.value(), nullptr) == 0 ? 1 : 0;
}

int VxFile::writable(const VxString& path) {
    int fd = ::open(path.value(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    ::close(fd);
    return 1;
}

int VxFile::append(const VxString& path, const VxString& text) { return writeFile(path, O_APPEND, text); }

int VxFile::save(const VxString& path, const VxString& text) { return writeFile(path, O_TRUNC, text); }

VxString VxFile::load(const VxString& path) {
    VxString contents;
    if (!readWhole(path, contents)) return VxString();
    return contents;
}

long long VxFile::loadpos(const VxString& path, long long pos, long long count, VxString& out) {
    if (!exists(path)) return -1;
    int fd = openForReading(path);
    if (fd < 0) return -1;
    const long long result = loadposFrom(fd, pos, count, out);
    ::close(fd);
    return result;
}

long long VxFile::loadposFrom(int fd, long long pos, long long count, VxString& out) {
    // A position before the start of the file fails here and reads nothing.
    off_t at = ::lseek(fd, static_cast<off_t>(pos), pos < 0 ? SEEK_END : SEEK_SET);
    if (at < 0) return -1;
    long long position = at;
    long long left = count;  // negative: up to the end
    char buffer[kChunk];
    for (;;) {
        long long want = sizeof buffer;
        if (left >= 0 && left < want) want = left;
        long long room = kLongestString - static_cast<long long>(out.length());
        if (room < want) want = room;
        if (want == 0) return position;  // count reached, or out is full
        ssize_t got = readSome(fd, buffer, static_cast<size_t>(want));
        if (got <= 0) return -1;  // end of file or a failed read
        out.append(buffer, static_cast<int>(got));
        position += got;
        if (left >= 0) left -= got;
    }
}

VxString VxFile::filename(const VxString& path) {
    const char* p = path.value();
    for (int i = path.length() - 1; i >= 0; --i)
        if (p[i] == '/') return VxString(p + i + 1, path.length() - i - 1);
    return path;
}

VxString VxFile::dirbase(const VxString& path) {
    const char* p = path.value();
    for (int i = path.length() - 1; i >= 0; --i)
        if (p[i] == '/') return VxString(p, i);
    return VxString();
}

VxString VxFile::uniquefile() {
    VxString name("vexo");
    name += static_cast<int>(::getpid());
    name += "u";
    int n = _file_unique.load();
    while (!_file_unique.compare_exchange_weak(n, n == INT_MAX ? 0 : n + 1)) {}
    name += n;
    name += ".tmp";
    return name;
}

bool VxFile::chown(const VxString& path, unsigned int uid, unsigned int gid) {
    return ::chown(path.value(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0;
}

bool VxFile::chmod(const VxString& path, unsigned short mode) {
    return ::chmod(path.value(), static_cast<mode_t>(mode)) == 0;
}
