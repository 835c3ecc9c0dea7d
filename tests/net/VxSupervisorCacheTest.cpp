/*
 * Tests a per-user cache file that holds one supervisor address, using real files in a private
 * directory. The fixture fixes the clock, points the cache at that directory and supplies an older
 * configuration file; each test then puts something under the cache name and looks at what a read
 * returns or a write leaves. A refused or missing file reads as an empty string, so the tests
 * compare text and expect no error. File times are set explicitly because age against the clock
 * and the configuration decides the answer.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "net/VxSupervisorCache.h"
#include "net/VxSupervisorCacheTesting.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/SupervisorFiles.h"
#include "tests/support/TempDir.h"

namespace {

const int64_t kNow = 1700000000;

// A failed assertion here returns from this helper only; the caller runs on, with the test already
// marked as failed.
void setTime(const std::string& path, int64_t unixseconds) {
    ASSERT_TRUE(SupervisorFiles::setTime(path, unixseconds)) << path;
}

// The cache and the clock-offset file in a private directory, the clock fixed at kNow and
// a configuration file last changed an hour earlier.
class SupervisorCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        setTime(config_.path(), kNow - 3600);
    }

    std::string cachePath() const { return files_.cachePath("tester"); }
    // The cache file holding text, written at the given Unix time.
    void writeCache(const std::string& text, int64_t when) { files_.writeCache("tester", text, when); }
    // The std::string copies the text before the temporary cache object is destroyed at the end of
    // the statement.
    std::string read() const { return VxSupervisorCache(VxString("tester")).read().value(); }

    SupervisorFiles files_{kNow};
    // Refers into files_, which must therefore stay declared above it.
    const TempDir& dir_ = files_.dir;
    ClientConfigFile config_{""};
};

TEST_F(SupervisorCacheTest, PathIsTheDirectoryAndTheUsersName) {
    EXPECT_EQ(std::string(VxSupervisorCache(VxString("tester")).path().value()), cachePath());
    _vx_supervisor_cache_dir(nullptr);
    EXPECT_STREQ(VxSupervisorCache(VxString("ann")).path().value(), "/tmp/supervisor_ann.tmp");
}

// Only a fresh regular file of this user holding an address is believed; everything else
// reads as if there were no file.
TEST_F(SupervisorCacheTest, ReadBelievesOnlyAFreshPrivateAddress) {
    struct Row {
        const char* what;
        // Rows reach the fixture through this reference, which is why its members are public: the
        // class TEST_F derives could not use protected ones this way.
        std::function<void(SupervisorCacheTest&)> setup;
        const char* expected;
    };
    const Row rows[] = {
        {"fresh, a minute old", [](SupervisorCacheTest& t) { t.writeCache("10.1.2.3", kNow - 60); },
         "10.1.2.3"},
        {"599 s old", [](SupervisorCacheTest& t) { t.writeCache("10.1.2.3", kNow - 599); }, "10.1.2.3"},
        {"600 s old", [](SupervisorCacheTest& t) { t.writeCache("10.1.2.3", kNow - 600); }, ""},
        {"older than the configuration",
         [](SupervisorCacheTest& t) {
             t.writeCache("10.1.2.3", kNow - 60);
             setTime(t.config_.path(), kNow - 30);
         },
         ""},
        {"as old as the configuration",
         [](SupervisorCacheTest& t) {
             // Equal times count as stale, so the cache must be strictly newer than the
             // configuration.
             t.writeCache("10.1.2.3", kNow - 60);
             setTime(t.config_.path(), kNow - 60);
         },
         ""},
        {"no configuration file",
         [](SupervisorCacheTest& t) {
             t.writeCache("10.1.2.3", kNow - 60);
             unlink(t.config_.path().c_str());
         },
         "10.1.2.3"},
        {"missing", [](SupervisorCacheTest&) {}, ""},
        {"empty", [](SupervisorCacheTest& t) { t.writeCache("", kNow - 60); }, ""},
        {"with a line end", [](SupervisorCacheTest& t) { t.writeCache("10.1.2.3\n", kNow - 60); }, ""},
        {"a host name", [](SupervisorCacheTest& t) { t.writeCache("evil.example.com", kNow - 60); }, ""},
        {"an octet past 255", [](SupervisorCacheTest& t) { t.writeCache("10.1.2.256", kNow - 60); }, ""},
        {"an address, then more past the read limit",
         [](SupervisorCacheTest& t) { t.writeCache("10.1.2.3" + std::string(100, ' '), kNow - 60); }, ""},
        {"1 MB", [](SupervisorCacheTest& t) { t.writeCache(std::string(1 << 20, '1'), kNow - 60); }, ""},
        {"a symbolic link to a fresh address",
         [](SupervisorCacheTest& t) {
             // The target is fresh and holds a valid address, leaving the link itself as the
             // reason for refusal.
             std::string target = t.dir_.write("elsewhere", "10.1.2.3");
             setTime(target, kNow - 60);
             ASSERT_EQ(symlink(target.c_str(), t.cachePath().c_str()), 0);
             setTime(t.cachePath(), kNow - 60);
         },
         ""},
        {"a pipe", [](SupervisorCacheTest& t) { ASSERT_EQ(mkfifo(t.cachePath().c_str(), 0600), 0); }, ""},
        {"a directory", [](SupervisorCacheTest& t) { ASSERT_EQ(mkdir(t.cachePath().c_str(), 0700), 0); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            // Each row starts with a configuration file an hour old, older than every cache file
            // written above, even the one aged 600 seconds.
            ClientConfigFile fresh("");
            setTime(fresh.path(), kNow - 3600);
            row.setup(*this);
            EXPECT_EQ(read(), row.expected);
        }
        // unlink removes a file, link or pipe and rmdir the directory; the call that does not fit
        // fails, and its result is ignored.
        unlink(cachePath().c_str());
        rmdir(cachePath().c_str());
    }
}

TEST_F(SupervisorCacheTest, FileOfAnotherUserIsNotBelieved) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to give the file away";
    writeCache("10.1.2.3", kNow - 60);
    // Shows the file is accepted first, so the change of owner alone explains the empty result
    // below.
    EXPECT_EQ(read(), "10.1.2.3");
    ASSERT_EQ(chown(cachePath().c_str(), 4242, 4242), 0);
    EXPECT_EQ(read(), "");
}

// Writing replaces whatever lies under the name, a planted link included, without
// touching what the link points to.
TEST_F(SupervisorCacheTest, WriteReplacesTheFileWhole) {
    VxSupervisorCache cache(VxString("tester"));
    cache.write(VxString("192.168.100.200"));
    // The second address is shorter on purpose: written over the first without truncation it would
    // leave 10.0.0.1100.200.
    cache.write(VxString("10.0.0.1"));
    EXPECT_EQ(TempDir::read(cachePath()), "10.0.0.1");
    struct stat st;
    ASSERT_EQ(lstat(cachePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);

    unlink(cachePath().c_str());
    std::string victim = dir_.write("victim", "precious");
    ASSERT_EQ(symlink(victim.c_str(), cachePath().c_str()), 0);
    cache.write(VxString("10.0.0.2"));
    EXPECT_EQ(TempDir::read(victim), "precious");
    EXPECT_EQ(TempDir::read(cachePath()), "10.0.0.2");
    // Reading through a surviving link would also show the new address, so lstat, which does not
    // follow links, is needed to prove the link was replaced.
    ASSERT_EQ(lstat(cachePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(SupervisorCacheTest, UnwritableDirectoryIsIgnored) {
    VxString missing((dir_ / "no/such/dir").c_str());
    _vx_supervisor_cache_dir(&missing);
    VxSupervisorCache cache(VxString("tester"));
    cache.write(VxString("10.0.0.1"));
    EXPECT_EQ(std::string(cache.read().value()), "");
}

}  // namespace
