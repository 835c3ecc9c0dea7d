/*
 * Looks a uid up with the reentrant getpwuid_r, retrying with a doubled buffer while the entry
 * does not fit.
 */
#include "core/VxLogin.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

int vx_login_name(uid_t uid, VxString& name) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; the loop then starts from 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    int rc;
    for (;;) {
        rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        // A long entry asks for a larger buffer; the growth stops at 1 MiB.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    name = found != nullptr && found->pw_name != nullptr ? VxString(found->pw_name) : VxString();
    return found != nullptr ? 0 : rc;
}
