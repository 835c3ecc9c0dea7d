/*
 * Checks the tables of default texts and integers, the variant values returned by the vx_oem_
 * calls, and the rule by which an offered install directory replaces the built-in one. Many texts
 * are built from that directory, which is process-wide state, so the fixture resets it before and
 * after each test. LogCapture redirects the process log, so that tests can tell an unknown text
 * number, which warns, from a known empty text or an unknown integer, which do not.
 */
#include "config/VxDefaults.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "core/VxTimeService.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

// Sends the process log to a private file for the life of the guard.
class LogCapture {
public:
    LogCapture() {
        // mkstemp writes the final name into this array, so it must be writable and not a pointer
        // to a literal. The descriptor is closed at once because the log is handed over by name.
        char tmpl[] = "/tmp/vxdefaults_log.XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        path_ = tmpl;
        vx_debug_filename(VxString(path_.c_str()), 0);
    }
    ~LogCapture() {
        // The log is pointed elsewhere before the file is removed, so that later lines do not go
        // to a deleted file.
        vx_debug_filename(VxString(), 0);
        std::remove(path_.c_str());
    }
    std::string text() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};

class VxDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { _vx_default_reset_vxdir(); }
    void TearDown() override { _vx_default_reset_vxdir(); }
};

TEST_F(VxDefaultsTest, TextRowsWithBuiltinDirectory) {
    const struct {
        int number;
        const char* text;
    } rows[] = {
        {0, "/Applications/zadu/vexo"},
        {1, "/etc/vx.conf"},
        {8, "/var/spool/vexo"},
        {17, "cluster"},
        {30, "/var/spool/vexo/supe.jnl"},
        {47, "/Applications/zadu/vexo/public"},
        {59, ""},
        {78, "/Applications/zadu/vexo/callback"},
        {103, "/var/spool/vexo/worker.jnl"},
        {112, "/Applications/zadu/vexo/types:/Applications/zadu/jobtypes"},
        {130, "\\"},
        {136, "/Applications/zadu/vexo/flightCheck"},
        {201, "/src/api/perl/vx"},
        {202, "5d2e8a41c07f9b36e4a1d85c2f60b97e13a4c8d5f2b06e97a3c1d84f5b2e0a69"},
        {301, "/etc/vx.conf"},
        {302, "/Applications/zadu/vexo/types:/Applications/zadu/jobtypes"},
        {304, "/tmp"},
        {402, "/Applications/zadu/vexo/types:/Applications/zadu/jobtypes"},
        {403, "/Applications/zadu/vexo/lib/gui/icons"},
        {506, ""},
        {605, "/Applications/zadu/vexo/etc/job.mail"},
        {612, "/Applications/zadu/vexo/etc/notification.mail"},
        {801, "/etc/vx.conf"},
    };
    LogCapture log;
    for (const auto& row : rows)
        EXPECT_EQ(str(vx_default_string(row.number)), row.text) << row.number;
    EXPECT_EQ(log.text(), "") << "rows that exist, empty ones included, write no warning";
}

// The time places its clock-offset file without asking the defaults (they sit above it);
// its own default directory must stay the client's temporary-directory default.
TEST_F(VxDefaultsTest, TimeDirectoryIsTheClientTemporaryDirectory) {
    vx_time_service(nullptr);
    vx_default_set_vxdir(VxString("/opt/farm"), VX_DIR_LEVEL_API);
    EXPECT_EQ(str(vx_time_service()->tempdir()), str(vx_default_string(VX_DEFAULT_CLIENT_TEMP_DIR)));
}

TEST_F(VxDefaultsTest, UnknownTextNumberWarnsOnceAndGivesEmptyText) {
    // 2 has a row in the integer table (9999) but none among the texts: the two tables are
    // separate, and a number known to one can be unknown to the other.
    const int numbers[] = {999, -1, 2, 700, 802};
    for (int n : numbers) {
        LogCapture log;
        EXPECT_EQ(vx_default_string(n).length(), 0) << n;
        std::string line = log.text();
        std::string tail = "WARNING: vx_default_string() unknown value[" + std::to_string(n) + "]\n";
        // The prefix before the warning varies, so only the end of the line is compared. Without
        // this size check the subtraction below would wrap around on a short log.
        ASSERT_GE(line.size(), tail.size()) << n;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << n;
        EXPECT_EQ(line[0], '[') << "line starts with the log prefix";
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << n;
    }
}

TEST_F(VxDefaultsTest, IntegerTable) {
    const struct {
        int number;
        int value;
    } rows[] = {
        {2, 9999},
        {10, 50001},
        {44, 524288},
        {48, 44444},
        {49, 50002},
        {53, 5242880},
        {54, 136314867},
        {56, -4097},
        {58, -1},
        {81, 50005},
        {113, 50011},
        {131, 524288},
        {135, 0},
        {305, 8},
        {306, 600000},
        {504, 3306},
        {610, 144},
        {701, 50002},
        {803, 5},
        // Numbers without a row.
        {999, 0},
        {-5, 0},
        {1, 0},
        {304, 0},
    };
    LogCapture log;
    for (const auto& row : rows)
        EXPECT_EQ(vx_default_int(row.number), row.value) << row.number;
    EXPECT_EQ(log.text(), "") << "unknown integer numbers are silent";
}

TEST_F(VxDefaultsTest, OemOverrides) {
    // For these numbers the plain call gives the configuration file's path, while the OEM call
    // gives an empty text.
    const int noConfigFile[] = {1, 101, 301, 401, 501, 601, 801};
    for (int n : noConfigFile) {
        EXPECT_EQ(str(vx_oem_default_string(n)), "") << n;
        EXPECT_EQ(str(vx_default_string(n)), "/etc/vx.conf") << n;
    }
    EXPECT_EQ(str(vx_oem_default_string(17)), "priority");
    EXPECT_EQ(str(vx_oem_default_string(8)), "/var/spool/vexo");
    EXPECT_EQ(str(vx_oem_default_string(112)), str(vx_default_string(112)));

    // Number 54 differs from the plain table (136314867 there, -1 here), while 10 keeps its plain
    // value 50001. An unknown number gives 0 here too.
    const struct {
        int number;
        int oem;
    } ints[] = {{22, 16}, {24, 4630}, {54, -1}, {107, 1}, {10, 50001}, {999, 0}};
    for (const auto& row : ints)
        EXPECT_EQ(vx_oem_default_int(row.number), row.oem) << row.number;

    LogCapture log;
    EXPECT_EQ(vx_oem_default_string(999).length(), 0);
    EXPECT_NE(log.text().find("unknown value[999]"), std::string::npos);
}

TEST_F(VxDefaultsTest, InstallDirectoryPrecedence) {
    EXPECT_EQ(str(vx_default_get_vxdir()), "/Applications/zadu/vexo");
    EXPECT_EQ(vx_default_dir_level(), 0);

    vx_default_set_vxdir(VxString("/opt/farm"), 3);
    EXPECT_EQ(str(vx_default_string(605)), "/opt/farm/etc/job.mail");
    // The path takes types from the install directory itself and jobtypes from its parent, here
    // /opt.
    EXPECT_EQ(str(vx_default_string(112)), "/opt/farm/types:/opt/jobtypes");
    EXPECT_EQ(str(vx_default_string(201)), "/src/api/perl/vx");
    EXPECT_EQ(str(vx_default_string(0)), "/Applications/zadu/vexo") << "row 0 stays built in";

    // With level 3 in force, a lower level and an equal one are both refused, so the first offer
    // at a level stays. An empty directory is refused even at the higher level 4.
    vx_default_set_vxdir(VxString("/lower"), 2);
    vx_default_set_vxdir(VxString("/same"), 3);
    vx_default_set_vxdir(VxString(""), 4);
    EXPECT_EQ(str(vx_default_get_vxdir()), "/opt/farm");
    EXPECT_EQ(vx_default_dir_level(), 3);

    vx_default_set_vxdir(VxString("/api"), 4);
    EXPECT_EQ(str(vx_default_get_vxdir()), "/api");
    EXPECT_EQ(vx_default_dir_level(), 4);

    // The copy handed out is independent of the process-wide value.
    VxString copy = vx_default_get_vxdir();
    copy += "/x";
    EXPECT_EQ(str(vx_default_dir()), "/api");
}

TEST_F(VxDefaultsTest, ParentOfInstallDirectoryInTypePath) {
    // The directory goes into the first part as given, trailing slashes included. For the parent,
    // trailing slashes go first, then the last name, then the slashes before it: /a//b/// becomes
    // /a//b, then /a. A directory with nothing above it, such as farm, has an empty parent and
    // gives /jobtypes.
    const struct {
        const char* dir;
        const char* types;
    } rows[] = {
        {"/opt/farm/", "/opt/farm//types:/opt/jobtypes"},
        {"/farm", "/farm/types:/jobtypes"},
        {"/a//b///", "/a//b////types:/a/jobtypes"},
        {"farm", "farm/types:/jobtypes"},
        {"a//b", "a//b/types:a/jobtypes"},
    };
    for (const auto& row : rows) {
        _vx_default_reset_vxdir();
        vx_default_set_vxdir(VxString(row.dir), 4);
        EXPECT_EQ(str(vx_default_string(302)), row.types) << row.dir;
    }
    // An empty directory can only come from the state itself, never from an offer.
    _vx_default_reset_vxdir();
    // vx_default_dir() hands out the process-wide text itself, so clearing it here changes what
    // the next lookups build on.
    vx_default_dir().clear();
    EXPECT_EQ(str(vx_default_string(402)), "/types:/jobtypes");
    EXPECT_EQ(str(vx_default_string(49)), "/html");
}

}  // namespace
