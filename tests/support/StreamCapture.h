#ifndef VX_TESTS_SUPPORT_STREAMCAPTURE_H
#define VX_TESTS_SUPPORT_STREAMCAPTURE_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Sends one of the process's standard streams (stderr by default) to a private file for
// the life of the guard, so a test reads exactly the bytes the library wrote there.
// Guards may nest; each puts back what it found.
class StreamCapture {
public:
    explicit StreamCapture(FILE* stream = stderr) : _stream(stream), _fd(fileno(stream)) {
        const char* base = getenv("TMPDIR");
        _path = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vxstream.XXXXXX";
        const int fd = mkstemp(&_path[0]);
        fflush(_stream);
        _saved = dup(_fd);
        if (fd >= 0) {
            dup2(fd, _fd);
            close(fd);
        }
    }
    ~StreamCapture() {
        restore();
        std::remove(_path.c_str());
    }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    // What was written so far.
    std::string text() const {
        fflush(_stream);
        std::ifstream in(_path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Puts the stream back early; text() still reads what was captured.
    void restore() {
        if (_saved < 0) return;
        fflush(_stream);
        dup2(_saved, _fd);
        close(_saved);
        _saved = -1;
    }

private:
    FILE* _stream;
    int _fd;
    int _saved = -1;
    std::string _path;
};

#endif
