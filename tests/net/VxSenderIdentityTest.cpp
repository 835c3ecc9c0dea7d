#include "net/VxSenderIdentity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "net/VxClient.h"
#include "net/VxMacLookup.h"
#include "net/VxSenderIdentityTesting.h"
#include "tests/support/RecordBytes.h"

namespace {

// A clock the test moves and lookups that count their calls and answer as told.
struct Fake {
    static inline long long nowMs = 1000;
    static inline int logins = 0, macs = 0;
    static inline std::string name = "render", mac = "02:00:00:00:00:01";
    static inline int loginError = 0;

    static long long clock() { return nowMs; }
    static int login(uid_t, VxString& out) {
        ++logins;
        out = VxString(name.c_str());
        return name.empty() ? loginError : 0;
    }
    static VxMacAddress address() {
        ++macs;
        return VxMacAddress(VxString(mac.c_str()));
    }
};

struct SenderIdentityTest : ::testing::Test {
    SenderIdentityTest() {
        Fake::nowMs = 1000;
        Fake::logins = Fake::macs = 0;
        Fake::name = "render";
        Fake::mac = "02:00:00:00:00:01";
        Fake::loginError = 0;
        VxSenderIdentitySeams seams;
        seams.clockMs = Fake::clock;
        seams.login = Fake::login;
        seams.mac = Fake::address;
        _vx_identity_seams(seams);
    }
    ~SenderIdentityTest() override { _vx_identity_seams(VxSenderIdentitySeams()); }
};

// Each step moves the clock, sets what the lookups answer, asks for both values and
// states how many lookups have been made so far and what came back.
TEST_F(SenderIdentityTest, LookedUpOnceKeptAMinuteAndNeverKeptWhenFailed) {
    struct Step {
        const char* what;
        long long advanceMs;
        const char* name;  // what the password database answers
        const char* mac;   // what the interfaces answer
        int logins, macs;  // lookups made so far
        const char* gotName;
        const char* gotMac;
    } steps[] = {
        {"first use looks up", 0, "render", "02:00:00:00:00:01", 1, 1, "render", "02:00:00:00:00:01"},
        {"kept", 10, "other", "02:00:00:00:00:02", 1, 1, "render", "02:00:00:00:00:01"},
        {"kept just short of a minute", 59989, "other", "02:00:00:00:00:02", 1, 1, "render",
         "02:00:00:00:00:01"},
        {"a minute old: looked up again", 1, "other", "02:00:00:00:00:02", 2, 2, "other",
         "02:00:00:00:00:02"},
        {"kept again", 5, "render", "02:00:00:00:00:01", 2, 2, "other", "02:00:00:00:00:02"},
        {"clock went back: looked up again", -20000, "render", "02:00:00:00:00:01", 3, 3, "render",
         "02:00:00:00:00:01"},
        {"fresh lookups that fail", 60000, "", "", 4, 4, "", "00:00:00:00:00:00"},
        {"a failure is not kept", 1, "", "", 5, 5, "", "00:00:00:00:00:00"},
        {"recovered at the next call", 1, "render", "02:00:00:00:00:01", 6, 6, "render", "02:00:00:00:00:01"},
        {"and kept", 1, "", "", 6, 6, "render", "02:00:00:00:00:01"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Fake::nowMs += s.advanceMs;
        Fake::name = s.name;
        Fake::mac = s.mac;
        int error = -1;
        EXPECT_EQ(str(VxSenderIdentity::user(error)), s.gotName);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(str(VxSenderIdentity::macaddress().value()), s.gotMac);
        EXPECT_EQ(Fake::logins, s.logins);
        EXPECT_EQ(Fake::macs, s.macs);
    }
}

// A failed name lookup reports its error number, which the client turns into its log line.
TEST_F(SenderIdentityTest, FailedLookupReportsItsError) {
    Fake::name = "";
    Fake::loginError = 5;
    int error = 0;
    EXPECT_EQ(str(VxSenderIdentity::user(error)), "");
    EXPECT_EQ(error, 5);
    EXPECT_EQ(str(VxClient::currentuser()), "");
}

// Without the seams the kept values are the system's own.
TEST(SenderIdentity, KeptValuesAreTheSystems) {
    _vx_identity_forget();
    int error = -1;
    const std::string first = str(VxSenderIdentity::user(error));
    EXPECT_EQ(str(VxSenderIdentity::user(error)), first);
    EXPECT_EQ(str(VxClient::currentuser()), first);
    EXPECT_EQ(str(VxSenderIdentity::macaddress().value()), str(VxMacLookup::primarymacaddress().value()));
    EXPECT_EQ(str(VxClient::currentmacaddress().value()), str(VxMacLookup::primarymacaddress().value()));
}

}  // namespace
