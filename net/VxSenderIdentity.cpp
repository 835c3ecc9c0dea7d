/*
 * Keeps one login name and one MAC address for the process, each with the time it was looked up. A
 * call takes the lock, returns the kept value while it is fresh, and otherwise looks it up and
 * stores it before unlocking. The test seams replace the clock and the lookups under that same
 * lock.
 */
#include "net/VxSenderIdentity.h"

#include <unistd.h>

#include <chrono>
#include <mutex>

#include "core/VxLogin.h"
#include "net/VxMacLookup.h"
#include "net/VxSenderIdentityTesting.h"

namespace {

long long steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

VxMacAddress systemMac() { return VxMacLookup::primarymacaddress(); }

struct Kept {
    std::mutex lock;
    VxSenderIdentitySeams seams;
    bool haveUser = false;
    uid_t uid = 0;
    VxString user;
    long long userAt = 0;
    bool haveMac = false;
    VxMacAddress mac;
    long long macAt = 0;

    long long now() const { return seams.clockMs != nullptr ? seams.clockMs() : steadyMs(); }
    void forget() {
        haveUser = false;
        haveMac = false;
    }
};

// Made on first use and never destroyed: a thread still sending while the process exits
// finds it whole.
Kept& kept() {
    static Kept* const k = new Kept();
    return *k;
}

// A value kept at 1000 is fresh at 60999 (age 59999) and stale at 61000. A negative age, possible
// when a replaced clock starts lower, also counts as stale.
bool fresh(long long at, long long now) { return now - at >= 0 && now - at < VxSenderIdentity::KeepMs; }

}  // namespace

VxString VxSenderIdentity::user(int& error) {
    error = 0;
    const uid_t uid = getuid();
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    const long long now = k.now();
    if (k.haveUser && k.uid == uid && fresh(k.userAt, now)) return k.user;
    VxString name;
    error = k.seams.login != nullptr ? k.seams.login(uid, name) : vx_login_name(uid, name);
    k.haveUser = name.length() > 0;
    if (!k.haveUser) return name;
    // A name that was found outweighs any error number the lookup returned with it.
    error = 0;
    k.uid = uid;
    k.user = name;
    k.userAt = now;
    return name;
}

VxMacAddress VxSenderIdentity::macaddress() {
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    const long long now = k.now();
    if (k.haveMac && fresh(k.macAt, now)) return k.mac;
    const VxMacAddress mac = k.seams.mac != nullptr ? k.seams.mac() : systemMac();
    // A blank address is stored but not marked as kept, so the next call looks again.
    k.haveMac = !mac.blank();
    k.mac = mac;
    k.macAt = now;
    return mac;
}

std::mutex& VxSenderIdentity::lock() { return kept().lock; }

void _vx_identity_seams(const VxSenderIdentitySeams& seams) {
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    k.seams = seams;
    k.forget();
}

void _vx_identity_forget() {
    Kept& k = kept();
    std::lock_guard<std::mutex> hold(k.lock);
    k.forget();
}
