// Archive files of every record: one record per file, in the binary or the XML format.
// Kept apart from the record codec because it is the only part of the record base that
// touches the file system.

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>

#include "core/VxFile.h"
#include "core/VxPack.h"

namespace {

// Writes n bytes to a new or truncated file; true when the open, every write and the
// close succeeded.
bool writeArchive(const VxString& path, const char* p, int n) {
    int fd = ::open(path.value(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && n > 0) {
        ssize_t put = ::write(fd, p, static_cast<size_t>(n));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        p += put;
        n -= static_cast<int>(put);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

// "<pack>" LF before the file's text, LF "</pack>" after it: the XML form of an archive
// has two top-level elements, and the reader wants one.
constexpr char kWrapOpen[] = "<pack>\n";
constexpr char kWrapClose[] = "\n</pack>";
constexpr int kWrapLength = sizeof kWrapOpen - 1 + sizeof kWrapClose - 1;

}  // namespace

// A record that could not be wholly packed is not written: the file would hold a record
// missing fields, and reading it back would report success.
int VxPack::archive(const VxString& path) {
    pack();
    int size = packSize();
    bool ok = !packIncomplete() && writeArchive(path, packContents(), size);
    _clear();
    return ok ? size : 0;
}

int VxPack::archiveXML(const VxString& path) {
    packXML();
    int size = packSize();
    bool ok = !packIncomplete() && writeArchive(path, packContents(), size);
    _clear();
    return ok ? size : 0;
}

// Reading never keeps the bytes of the record's last pack, whatever the file holds.
int VxPack::recover(const VxString& path) {
    _clear();
    if (!VxFile::exists(path)) return 0;
    VxString bytes = VxFile::load(path);
    int size = bytes.length();
    // unpack() only reads the bytes it is given.
    if (unpack(const_cast<char*>(bytes.value()), size) != 0) return 0;
    return size;
}

int VxPack::recoverXML(const VxString& path) {
    _clear();
    if (!VxFile::exists(path)) return 0;
    VxString text = VxFile::load(path);
    if (text.length() > INT_MAX - kWrapLength) return 0;
    VxString wrapped(kWrapOpen);
    wrapped += text;
    wrapped += kWrapClose;
    int size = wrapped.length();
    if (unpackXML(const_cast<char*>(wrapped.value()), size) != 0) return 0;
    return size;
}
