// Archive files read back: the input is written to a file in a private temporary
// directory and read with recover() or recoverXML() into one of the concrete records.
// The result must be what decoding the same bytes in memory gives (a file that ends
// inside a value or holds no record refused); the record archived again must recover to
// itself; and the file readers must hand back the file's bytes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/VxFile.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzRecords.h"
#include "tests/support/VxPackTestPeer.h"

using fuzzcheck::check;

namespace {

std::string directory;

std::string pathOf(const char* name) { return directory + "/" + name; }

void removeDirectory() {
    ::unlink(pathOf("input").c_str());
    ::unlink(pathOf("again").c_str());
    ::rmdir(directory.c_str());
}

// A new file each time: a file truncated and written again is flushed to disk on close
// by some file systems, which would slow every run down to the disk's pace.
void writeFile(const std::string& path, const char* p, size_t n) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(fd >= 0);
    while (n > 0) {
        ssize_t put = ::write(fd, p, n);
        check(put > 0);
        p += put;
        n -= static_cast<size_t>(put);
    }
    check(::close(fd) == 0);
}

// A tail of the file through loadpos(): from pos (from the end when negative), count
// bytes or up to the end when count is negative.
void checkLoadpos(const VxString& path, const std::string& bytes, long long pos, long long count) {
    const long long size = static_cast<long long>(bytes.size());
    VxString out("x");
    const long long next = VxFile::loadpos(path, pos, count, out);
    const long long from = pos < 0 ? size + pos : pos;
    if (from < 0) {  // before the start: nothing read
        check(next == -1 && out.length() == 1);
        return;
    }
    const long long available = from < size ? size - from : 0;
    const long long taken = count >= 0 && count < available ? count : available;
    check(fuzzcheck::sameBytes(
        out,
        ("x" + bytes.substr(static_cast<size_t>(from < size ? from : size), static_cast<size_t>(taken)))
            .c_str(),
        static_cast<int>(taken + 1)));
    check(next == (count >= 0 && count <= available ? from + count : -1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vxfuzz.XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        perror("mkdtemp");
        std::abort();
    }
    directory = pattern;
    atexit(removeDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzzrecords;
    if (size < 3 || size > (1u << 20)) return 0;
    const Kind kind = kindOf(data[0]);
    const bool xml = xmlOf(data[0]);
    const long long pos = static_cast<signed char>(data[1]);
    const long long count = static_cast<long long>(data[2]) - 8;
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    const VxString path(pathOf("input").c_str());
    writeFile(pathOf("input"), bytes.data(), bytes.size());

    const VxFile file(path);
    check(fuzzcheck::sameBytes(file.name(), "input", 5) && fuzzcheck::sameBytes(file.source(), path));
    check(fuzzcheck::sameBytes(file.data(), bytes.data(), static_cast<int>(bytes.size())));
    check(fuzzcheck::sameBytes(VxFile::load(path), bytes.data(), static_cast<int>(bytes.size())));
    checkLoadpos(path, bytes, pos, count);

    std::unique_ptr<VxPack> recovered = make(kind);
    const int got = xml ? recovered->recoverXML(path) : recovered->recover(path);
    std::string memory = xml ? document(bytes.data(), static_cast<int>(bytes.size())) : bytes;
    std::unique_ptr<VxPack> decoded = make(kind);
    const int code = read(*decoded, memory, xml);
    // A file is refused where the memory decode ended inside a value or found no record.
    check(got == (code == 0 && !VxPackTestPeer::partial(*decoded) ? static_cast<int>(memory.size()) : 0));
    if (got == 0) return 0;
    const std::string written = fuzzrecords::written(*recovered, xml);
    checkSame(kind, written, fuzzrecords::written(*decoded, xml));

    // Archived again and recovered: the same record.
    const VxString again(pathOf("again").c_str());
    ::unlink(again.value());
    const int stored = xml ? recovered->archiveXML(again) : recovered->archive(again);
    check(stored > 0);
    std::unique_ptr<VxPack> reread = make(kind);
    check((xml ? reread->recoverXML(again) : reread->recover(again)) == stored + (xml ? 15 : 0));
    checkSame(kind, written, fuzzrecords::written(*reread, xml));
    return 0;
}
