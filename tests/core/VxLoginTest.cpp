#include "core/VxLogin.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

// The real user's entry gives its name; a uid without an entry gives the empty name and
// result 0, so callers tell "no such user" (warn) from a failed lookup (an error number).
TEST(VxLoginTest, NameOrEmptyWithTheLookupsResult) {
    passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    VxString name("stale");
    EXPECT_EQ(vx_login_name(getuid(), name), 0);
    EXPECT_EQ(std::string(name.value()), pw->pw_name);

    uid_t unused = 3999999999u;
    while (getpwuid(unused) != nullptr)
        --unused;
    EXPECT_EQ(vx_login_name(unused, name), 0);
    EXPECT_EQ(name.length(), 0);
}
