#ifndef VX_NET_VXSENDERIDENTITY_H
#define VX_NET_VXSENDERIDENTITY_H

#include <mutex>

#include "core/VxMacAddress.h"
#include "core/VxString.h"

// The sender's identity stamped on every outgoing message, looked up once and kept by the
// process: the login name of the real user id and the primary MAC address. Asking the
// password database and enumerating the interfaces cost more than the rest of a short
// exchange, and neither changes often. A kept value is looked up again once it is a
// minute old (an interface or the password entry may have changed), the name at once
// when the process's real user id changed, and either at once when its last lookup
// failed (an empty name, a blank address), so a failure is never kept. Safe to call
// from several threads.
class VxSenderIdentity {
public:
    // How long a looked-up value is kept, milliseconds.
    static constexpr long long KeepMs = 60000;

    // The login name; empty when the lookup failed, error then being the lookup's error
    // number (0 when the database has no entry for the id).
    static VxString user(int& error);
    // The primary interface's address; blank when there is none.
    static VxMacAddress macaddress();

    // Held while a kept value is read or looked up again. The library's fork handlers take
    // it and make it anew in the child.
    static std::mutex& lock();
};

#endif
