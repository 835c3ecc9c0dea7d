#ifndef VX_NET_VXSENDERIDENTITYTESTING_H
#define VX_NET_VXSENDERIDENTITYTESTING_H

#include <sys/types.h>

#include "core/VxMacAddress.h"
#include "core/VxString.h"

// For tests only: what the kept identity asks. clockMs is a monotonic clock in
// milliseconds, login and mac the two lookups; null restores each. Setting them, or
// calling _vx_identity_forget, drops what is kept.
struct VxSenderIdentitySeams {
    long long (*clockMs)() = nullptr;
    int (*login)(uid_t uid, VxString& name) = nullptr;
    VxMacAddress (*mac)() = nullptr;
};
void _vx_identity_seams(const VxSenderIdentitySeams& seams);
void _vx_identity_forget();

#endif
