#ifndef VX_TESTS_FARM_PYTHONRECORDBYTES_H
#define VX_TESTS_FARM_PYTHONRECORDBYTES_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// Binary record bytes written by a short Python program from a record's field table, so a
// fixture does not come from the encoder it checks. The expression is evaluated with
// these writers in scope (big-endian, as the record format is):
//   integer(id, v), char(id, c), text(id, s), flag(id, v), nested(id, code, body),
//   items(*bodies) (a list body: the count, then one field 10 per (code, body) pair),
//   packed(body) (the format word 1 in front).
// Returns the bytes, or "" when Python could not be run (the caller's comparison fails).
inline std::string pythonRecordBytes(const std::string& expression) {
    static const char prelude[] =
        "import struct, sys\n"
        "def tag(i, t): return struct.pack('>hh', i, t)\n"
        "def integer(i, v): return tag(i, 1) + struct.pack('>i', v)\n"
        "def char(i, c): return tag(i, 2) + bytes([c])\n"
        "def text(i, s):\n"
        "    b = s.encode()\n"
        "    return tag(i, 3) + struct.pack('>i', len(b)) + b\n"
        "def flag(i, v): return tag(i, 6) + bytes([v])\n"
        "def nested(i, code, body): return tag(i, 4) + struct.pack('>ii', code, len(body)) + body\n"
        "def items(*bodies): return integer(1, len(bodies)) + b''.join(nested(10, c, b) for c, b in bodies)\n"
        "def packed(body): return struct.pack('>i', 1) + body\n"
        "sys.stdout.write((";
    char path[] = "/tmp/vxrecordbytes.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const std::string program = prelude + expression + ").hex())\n";
    const bool written = write(fd, program.data(), program.size()) == static_cast<ssize_t>(program.size());
    close(fd);
    std::string hex;
    if (written) {
        FILE* out = popen(("python3 " + std::string(path)).c_str(), "r");
        if (out != nullptr) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, out)) > 0)
                hex.append(buffer, n);
            if (pclose(out) != 0) hex.clear();
        }
    }
    std::remove(path);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

#endif
