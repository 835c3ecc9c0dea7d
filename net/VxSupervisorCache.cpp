/*
 * Fixes the file path once, in the constructor; write() replaces the file there, while read()
 * gathers the file's bytes and time, the configuration file's time and the corrected clock and
 * leaves the verdict to judge(), which touches no file itself.
 */
#include "net/VxSupervisorCache.h"

#include <sys/stat.h>

#include "config/VxDefaults.h"
#include "core/VxAddress.h"
#include "core/VxLimits.h"
#include "core/VxNeverDestroyed.h"
#include "core/VxTime.h"
#include "core/VxUserFile.h"
#include "net/VxSupervisorCacheTesting.h"

namespace {

// Kept apart from the text, so that an override holding an empty text still counts as one.
bool cacheDirSet = false;
VxNeverDestroyed<VxString> cacheDir;

}  // namespace

void _vx_supervisor_cache_dir(const VxString* dir) {
    cacheDirSet = dir != nullptr;
    *cacheDir = dir ? *dir : VxString();
}

VxSupervisorCache::VxSupervisorCache(const VxString& user)
    : _path(cacheDirSet ? *cacheDir : vx_default_string(VX_DEFAULT_SUPERVISOR_CACHE_DIR)) {
    _path += "/supervisor_";
    _path += user;
    _path += ".tmp";
}

VxString VxSupervisorCache::judge(const VxString& bytes, long long modified, long long configModified,
                                  long long now) {
    // The age compares the corrected clock with the file's local time, so a clock behind
    // the supervisor's shortens it and one ahead lengthens it.
    if (modified <= configModified || now - modified > MaxAge) return VxString();
    // With the configuration saved at 1000 and the cache at 1500, a clock of 2099 gives an age of
    // 599 and gets this far; 2100 does not. A cache also saved at 1000 is refused.
    if (!VxAddress::isaddress(bytes)) return VxString();
    return bytes;
}

VxString VxSupervisorCache::read() const {
    VxString bytes;
    long long modified = 0;
    if (!VxUserFile::read(_path, vxlimit::SupervisorCacheBytes, bytes, &modified)) return VxString();
    struct stat config;
    // Stays 0 when stat() fails, so that without a configuration file the age alone decides.
    long long configModified = 0;
    if (stat(vx_client_config_path().value(), &config) == 0)
        configModified = static_cast<long long>(config.st_mtime);
    VxTime now;
    now.setToNow();
    return judge(bytes, modified, configModified, now.unixvalue());
}

void VxSupervisorCache::write(const VxString& address) const { VxUserFile::replace(_path, address); }
