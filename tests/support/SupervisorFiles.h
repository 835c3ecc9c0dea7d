#ifndef VX_TESTS_SUPPORT_SUPERVISORFILES_H
#define VX_TESTS_SUPPORT_SUPERVISORFILES_H

#include <sys/time.h>

#include <cstdint>
#include <string>

#include "core/VxString.h"
#include "core/VxTimeTesting.h"
#include "net/VxSupervisorCacheTesting.h"
#include "tests/support/TempDir.h"

// The files a client keeps between runs, the supervisor cache and the clock offset, in a
// fresh private directory, and the clock fixed at now (Unix seconds), while the guard
// lives.
class SupervisorFiles {
public:
    explicit SupervisorFiles(int64_t now) {
        VxString d(dir.path().c_str());
        _vx_supervisor_cache_dir(&d);
        _vx_time_offset_dir(&d);
        _vx_time_fix_now(&now);
    }
    ~SupervisorFiles() {
        _vx_supervisor_cache_dir(nullptr);
        _vx_time_offset_dir(nullptr);
        _vx_time_fix_now(nullptr);
    }
    SupervisorFiles(const SupervisorFiles&) = delete;
    SupervisorFiles& operator=(const SupervisorFiles&) = delete;

    // The path of user's cache file.
    std::string cachePath(const std::string& user) const { return dir / ("supervisor_" + user + ".tmp"); }
    // User's cache file holding text, last modified at when.
    void writeCache(const std::string& user, const std::string& text, int64_t when) const {
        dir.write("supervisor_" + user + ".tmp", text);
        setTime(cachePath(user), when);
    }
    // Sets the access and modification times of path itself (a link is not followed).
    static bool setTime(const std::string& path, int64_t unixseconds) {
        struct timeval times[2] = {{static_cast<time_t>(unixseconds), 0},
                                   {static_cast<time_t>(unixseconds), 0}};
        return lutimes(path.c_str(), times) == 0;
    }

    TempDir dir;
};

#endif
