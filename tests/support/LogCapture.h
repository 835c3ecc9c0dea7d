/*
 * Redirects logging to a temporary file that a test reads back through text(). The target is set
 * for the whole process, so guards must not overlap.
 */
#ifndef VX_TESTS_SUPPORT_LOGCAPTURE_H
#define VX_TESTS_SUPPORT_LOGCAPTURE_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/VxDebug.h"
#include "core/VxString.h"

// Sends the process log to a private file for the life of the guard.
class LogCapture {
public:
    LogCapture() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/vxlog.XXXXXX";
        // mkstemp fills in the X's in place, so pattern then holds the real name; only that name
        // is needed, not the descriptor.
        int fd = mkstemp(&pattern[0]);
        if (fd >= 0) close(fd);
        path_ = pattern;
        vx_debug_filename(VxString(path_.c_str()), 0);
    }
    ~LogCapture() {
        vx_debug_filename(VxString(), 0);
        std::remove(path_.c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Reopens the file on each call.
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};

#endif
