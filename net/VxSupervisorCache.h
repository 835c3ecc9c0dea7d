#ifndef VX_NET_VXSUPERVISORCACHE_H
#define VX_NET_VXSUPERVISORCACHE_H

#include "core/VxString.h"

// The address of the supervisor that last answered a discovery broadcast, kept in a small
// file per user so that later clients of the same user reach it without broadcasting. It
// holds while the file is newer than the client configuration file and at most MaxAge
// seconds old by the corrected clock.
//
// File: the directory of the client's defaults (entry 32, "/tmp"), "/supervisor_", the
// user's login name, ".tmp"; content the dotted IPv4 address, no line end. The name is
// predictable and the directory shared, and the address decides where every request goes,
// passwords included: the file is believed only when it is a regular file of the real
// user or of root, reached without following a link, and its text is an address (see
// VxUserFile); anything else reads as missing.
class VxSupervisorCache {
public:
    // Oldest cache still used, in seconds.
    static constexpr int MaxAge = 599;

    explicit VxSupervisorCache(const VxString& user);

    const VxString& path() const { return _path; }
    // The cached address, or empty when the file is missing, untrustworthy, stale or holds
    // no address.
    VxString read() const;
    // Replaces the file by one holding address; a failure is ignored.
    void write(const VxString& address) const;

    // What read() makes of what it found: the file's first bytes, its modification time,
    // the configuration file's (0 when it has none) and the corrected clock, all in Unix
    // seconds. The text when it is an address and the file is fresh, else empty.
    static VxString judge(const VxString& bytes, long long modified, long long configModified, long long now);

private:
    VxString _path;
};

#endif
