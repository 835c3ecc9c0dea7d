/*
 * Checks how client settings are put together from built-in defaults, a key = value file and the
 * variables VX_SUPERVISOR, VX_DOMAIN and VX_DIR. The tests put their file and variables in place
 * first and then construct a VxClientConfig, whose accessors show which source won. The config
 * path and the install directory outlive a single object, so the fixture resets the directory
 * around each test, and tests that change the path must put it back themselves. The later tests
 * cover the printed listing and the reuse of a file that was parsed before.
 */
#include "config/VxClientConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/VxDefaults.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxFile.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordBytes.h"

namespace {

// Copies the host list in order, duplicates included, so that a test can compare it in one step.
// The text form includes a port when the host has one, as in beta:1.
std::vector<std::string> hosts(const VxClientConfig& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.supervisor_hosts().length(); ++i)
        out.push_back(str(c.supervisor_hosts().get(i)->value()));
    return out;
}

// Every test starts without the farm's variables, with the built-in install directory and
// without a client configuration file.
class VxClientConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"VX_SUPERVISOR", "VX_DOMAIN", "VX_DIR"})
            env.unset(name);
        // The directory is process-wide and a value once taken can block later ones, so whatever
        // an earlier test left must go before the first config is constructed.
        _vx_default_reset_vxdir();
    }
    // Resets once more so that a directory taken here does not reach tests of other fixtures in
    // the same process.
    void TearDown() override { _vx_default_reset_vxdir(); }

    EnvGuard env;
};

TEST_F(VxClientConfigTest, TestsReadAPrivateFileInPlaceOfTheMachinesOwn) {
    EXPECT_EQ(str(vx_default_string(VX_DEFAULT_CLIENT_CONFIG)), "/etc/vx.conf");
    const std::string path = str(vx_client_config_path());
    EXPECT_NE(path, "/etc/vx.conf");
    EXPECT_FALSE(VxFile::exists(vx_client_config_path()));
    // An empty path brings the built-in location back.
    _vx_client_config_set_path(VxString());
    EXPECT_EQ(str(vx_client_config_path()), "/etc/vx.conf");
    // Later tests would read the machine's own file without this line. The checks above are
    // EXPECT, not ASSERT, so a failing one does not return before the path is restored.
    _vx_client_config_set_path(VxString(path.c_str()));
}

TEST_F(VxClientConfigTest, WithoutFileOrVariablesEverySettingIsItsDefault) {
    VxClientConfig c;
    EXPECT_EQ(c.type(), 75);
    EXPECT_EQ(c.supervisor_hosts().length(), 0);
    EXPECT_EQ(str(c.vx_supervisor()), "");
    EXPECT_EQ(str(c.vx_domain()), "");
    EXPECT_EQ(str(c.vx_region()), "");
    EXPECT_EQ(str(c.supervisor_logpath()), "/var/spool/vexo");
    EXPECT_EQ(str(c.worker_logpath()), "/var/spool/vexo");
    EXPECT_EQ(str(c.worker_logmode()), "remote");
    // Two entries joined by a colon, both following the install directory /Applications/zadu/vexo:
    // its own types folder, and jobtypes beside it in the parent folder.
    EXPECT_EQ(str(c.worker_template_path()), "/Applications/zadu/vexo/types:/Applications/zadu/jobtypes");
    EXPECT_EQ(c.worker_port(), 50011);
    EXPECT_EQ(c.supervisor_port(), 50001);
    EXPECT_EQ(c.supervisor_sub_port(), 50002);
    EXPECT_EQ(c.supervisor_http_port(), 44444);
    EXPECT_EQ(c.client_timeout(), 600000);
    // The one flag default that is not zero; 8 is the number of auto_mount.
    EXPECT_EQ(c.client_job_flags(), 8);
    EXPECT_EQ(c.client_flags(), 0);
    EXPECT_EQ(str(c.client_logpath()), "/var/spool/vexo");
    EXPECT_EQ(str(c.vx_directory()), "/Applications/zadu/vexo");
    // The accessors return references, so the loop can hold their addresses for as long as c
    // lives.
    for (const VxString* s :
         {&c.worker_address(), &c.worker_path_map(), &c.client_path_map(), &c.client_cluster(),
          &c.client_host_domain(), &c.client_account(), &c.client_restrictions(), &c.client_drive_map(),
          &c.client_priority(), &c.client_p_agenda_priority(), &c.client_mail_address()})
        EXPECT_EQ(s->length(), 0);
}

// Every value written here differs from its default and from the other values, so a key that is
// ignored or stored in the wrong setting makes a check fail.
TEST_F(VxClientConfigTest, FileKeys) {
    ClientConfigFile file(
        "supervisor_logpath = /logs/supe\n"
        "worker_logpath = /logs/worker\n"
        "client_logpath = /logs/client\n"
        "worker_logmode = local\n"
        "worker_template_path = /types\n"
        "worker_path_map = /maps/w\n"
        "worker_address = 10.0.0.9\n"
        "vx_region = north\n"
        "client_path_map = /maps/c\n"
        "client_cluster = /farm\n"
        "client_host_domain = studio\n"
        "client_account = shots\n"
        "client_restrictions = /farm/a\n"
        "client_drive_map = \"X|//srv/x\"\n"
        "client_priority = 40\n"
        "client_p_agenda_priority = 60\n"
        "client_mail_address = ops@example.com\n"
        "client_timeout = 1000\n"
        "worker_port = 1\n"
        "supervisor_port = 2\n"
        "supervisor_sub_port = 3\n"
        "supervisor_http_port = 4\n"
        "client_flags = ssl,restrict_domain\n"
        "client_job_flags = auto_mount,export_environment\n");
    VxClientConfig c;
    EXPECT_EQ(str(c.supervisor_logpath()), "/logs/supe");
    EXPECT_EQ(str(c.worker_logpath()), "/logs/worker");
    EXPECT_EQ(str(c.client_logpath()), "/logs/client");
    EXPECT_EQ(str(c.worker_logmode()), "local");
    EXPECT_EQ(str(c.worker_template_path()), "/types");
    EXPECT_EQ(str(c.worker_path_map()), "/maps/w");
    EXPECT_EQ(str(c.worker_address()), "10.0.0.9");
    EXPECT_EQ(str(c.vx_region()), "north");
    EXPECT_EQ(str(c.client_path_map()), "/maps/c");
    EXPECT_EQ(str(c.client_cluster()), "/farm");
    EXPECT_EQ(str(c.client_host_domain()), "studio");
    EXPECT_EQ(str(c.client_account()), "shots");
    EXPECT_EQ(str(c.client_restrictions()), "/farm/a");
    EXPECT_EQ(str(c.client_drive_map()), "X|//srv/x");
    EXPECT_EQ(str(c.client_priority()), "40");
    EXPECT_EQ(str(c.client_p_agenda_priority()), "60");
    EXPECT_EQ(str(c.client_mail_address()), "ops@example.com");
    EXPECT_EQ(c.client_timeout(), 1000);
    EXPECT_EQ(c.worker_port(), 1);
    EXPECT_EQ(c.supervisor_port(), 2);
    EXPECT_EQ(c.supervisor_sub_port(), 3);
    EXPECT_EQ(c.supervisor_http_port(), 4);
    // Two names joined by a comma set two bits: 0x40 + 0x80 = 0xC0.
    EXPECT_EQ(c.client_flags(), 0xC0);
    // The names replace the default instead of adding to it: auto_mount is 8 and
    // export_environment adds 0x10, which gives 0x18.
    EXPECT_EQ(c.client_job_flags(), 0x18);
}

// A number is read from the start of the text and stops at the first other character, so 5x gives
// 5, and a leading blank or plus sign is accepted. Values too large for an int are clamped to
// INT_MAX or INT_MIN. A result of 0, whether written or because there are no digits, falls back to
// the default 50001. The range of a port is not checked: -3 stays -3.
TEST_F(VxClientConfigTest, IntegerKeys) {
    struct Case {
        const char* text;
        int port;
    } cases[] = {
        {"0", 50001},    {"abc", 50001},           {"5x", 5},       {"-3", -3},
        {"\" 42\"", 42}, {"99999999999", INT_MAX}, {"\"\"", 50001}, {"-99999999999", INT_MIN},
        {"+7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClientConfigFile file(std::string("supervisor_port = ") + c.text + "\n");
        EXPECT_EQ(VxClientConfig().supervisor_port(), c.port);
    }
}

// Only a missing key gives the default 8. Once the key is written, an empty value or an unknown
// name yields 0, unlike the port keys, where 0 means the default. A plain number is taken as the
// bits themselves.
TEST_F(VxClientConfigTest, JobFlagsKeyWrittenEmptyMeansNone) {
    struct Case {
        const char* file;
        int flags;
    } cases[] = {
        {"", 8},
        {"client_job_flags = \"\"\n", 0},
        {"client_job_flags = 3\n", 3},
        {"client_job_flags = no_such_flag\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ClientConfigFile file(c.file);
        EXPECT_EQ(VxClientConfig().client_job_flags(), c.flags);
    }
}

TEST_F(VxClientConfigTest, SupervisorHostPrecedence) {
    {
        // The two keys add up instead of one replacing the other: "a b" then "b c" gives a, b, b,
        // c with the duplicate kept, while vx_supervisor() holds only the text of the
        // vx_supervisor key.
        ClientConfigFile file("supervisor_host = \"a b\"\nvx_supervisor = \"b c\"\n");
        VxClientConfig c;
        EXPECT_EQ(hosts(c), (std::vector<std::string>{"a", "b", "b", "c"}));
        EXPECT_EQ(str(c.vx_supervisor()), "b c");

        // A variable that is set replaces both file lists. Empty pieces between commas yield no
        // host, yet vx_supervisor() returns the text exactly as written.
        env.set("VX_SUPERVISOR", "alpha, beta,,gamma");
        VxClientConfig fromEnv;
        EXPECT_EQ(hosts(fromEnv), (std::vector<std::string>{"alpha", "beta", "gamma"}));
        EXPECT_EQ(str(fromEnv.vx_supervisor()), "alpha, beta,,gamma");
        env.set("VX_SUPERVISOR", "");
        EXPECT_EQ(hosts(VxClientConfig()), (std::vector<std::string>{"a", "b", "b", "c"}))
            << "an empty variable counts as absent";
    }
    // VX_SUPERVISOR is still set to the empty text, so the file decides. With no vx_supervisor
    // key, the text comes from supervisor_host.
    ClientConfigFile file("supervisor_host = s1\n");
    VxClientConfig c;
    EXPECT_EQ(hosts(c), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(str(c.vx_supervisor()), "s1");
}

// Only commas and spaces separate hosts; a tab or a line feed stays inside the name. Empty pieces
// are dropped and repeated names are kept, so ",a,,b," gives a and b, and "a b a" gives three
// hosts.
TEST_F(VxClientConfigTest, HostListText) {
    struct Case {
        const char* text;
        std::vector<std::string> hosts;
    } cases[] = {
        {"", {}},
        {" ,, ", {}},
        {"a,b c", {"a", "b", "c"}},
        {",a,,b,", {"a", "b"}},
        {"a\tb", {"a\tb"}},
        {"a b a", {"a", "b", "a"}},
        {"alpha:900", {"alpha:900"}},
        {"a\nb", {"a\nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VxClientConfig config;
        // This first host shows that the setter appends to the list, while vx_supervisor() below
        // reports only the text of the latest call.
        config.supervisor_hosts(VxString("kept"));
        config.supervisor_hosts(VxString(c.text));
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.hosts.begin(), c.hosts.end());
        EXPECT_EQ(hosts(config), expected);
        EXPECT_EQ(str(config.vx_supervisor()), c.text);
    }
    VxClientConfig config;
    config.supervisor_hosts(VxString("alpha:900"));
    const VxHostname* alpha = config.supervisor_hosts().get(0);
    // A colon in list text is not split into host and port: the whole text becomes the host and
    // the port stays 0.
    EXPECT_EQ(str(alpha->host()), "alpha:900");
    EXPECT_EQ(alpha->port(), 0);
}

// Hosts count as equal by their text, not by their parts. Host alpha with port 900 has the text
// alpha:900, the same as the portless host alpha:900 read from the list, so one entry remains.
// beta:1 differs from beta and is added.
TEST_F(VxClientConfigTest, AddingAHostDropsOneWithTheSameTextForm) {
    VxClientConfig c;
    c.supervisor_hosts(VxString("alpha:900 beta"));
    c.add_supervisor_host(new VxHostname(VxString("alpha"), 900));
    c.add_supervisor_host(new VxHostname(VxString("beta")));
    // A null host is ignored and leaves the list as it was.
    c.add_supervisor_host(nullptr);
    c.add_supervisor_host(new VxHostname(VxString("beta"), 1));
    EXPECT_EQ(hosts(c), (std::vector<std::string>{"alpha:900", "beta", "beta:1"}));
}

// The variable comes first, then vx_domain, then supervisor_domain, wherever the keys stand in the
// file. Unlike the host lists, the two keys are never combined. An empty variable counts as
// absent.
TEST_F(VxClientConfigTest, DomainPrecedence) {
    struct Case {
        const char* variable;
        const char* file;
        const char* domain;
    } cases[] = {
        {"", "supervisor_domain = d1\nvx_domain = d2\n", "d2"},
        {"", "vx_domain = d2\nsupervisor_domain = d1\n", "d2"},
        {"", "supervisor_domain = d1\n", "d1"},
        {"", "vx_domain = d2\n", "d2"},
        {"e", "supervisor_domain = d1\nvx_domain = d2\n", "e"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " / " + c.file);
        env.set("VX_DOMAIN", c.variable);
        ClientConfigFile file(c.file);
        EXPECT_EQ(str(VxClientConfig().vx_domain()), c.domain);
    }
}

// The install directory is process-wide and keeps the value of the highest level offered.
TEST_F(VxClientConfigTest, InstallDirectoryVariableOverFileAndSticky) {
    ClientConfigFile file("vx_directory = /from/file\n");
    {
        VxClientConfig c;
        // Constructing c offers the file's directory to the process-wide setting, so the steps
        // below start from /from/file and depend on their order.
        EXPECT_EQ(str(c.vx_directory()), "/from/file");
        EXPECT_EQ(str(c.worker_template_path()), "/from/file/types:/from/jobtypes")
            << "the defaults that follow the install directory see the new one";
    }
    env.set("VX_DIR", "/from/env");
    EXPECT_EQ(str(VxClientConfig().vx_directory()), "/from/env") << "the variable outranks the file";
    env.set("VX_DIR", "/other");
    EXPECT_EQ(str(VxClientConfig().vx_directory()), "/from/env") << "a later variable changes nothing";
    // Only the reset lets the current value of VX_DIR, /other, be taken up by the next config.
    _vx_default_reset_vxdir();
    EXPECT_EQ(str(VxClientConfig().vx_directory()), "/other");
}

TEST_F(VxClientConfigTest, DisplayLines) {
    ClientConfigFile file(
        "supervisor_host = \"s1 s2\"\n"
        "vx_domain = farm\n"
        "client_account = shots\n"
        "client_job_flags = 3\n");
    VxClientConfig c;
    // Capturing starts after c is constructed, so only what display() writes is compared.
    LogCapture log;
    c.display();
    // The order of the lines is part of the check. Hosts get a count and then one line each, and
    // flags are listed as numbers, not names.
    const std::string expected =
        "vx_supervisor(s) total: 2\n"
        "vx_supervisor: s1\n"
        "vx_supervisor: s2\n"
        "vx_domain: farm\n"
        "vx_region: \n"
        "supervisor_port: 50001\n"
        "supervisor_sub_port: 50002\n"
        "supervisor_logpath: /var/spool/vexo\n"
        "worker_address: \n"
        "worker_logmode: remote\n"
        "worker_logpath: /var/spool/vexo\n"
        "worker_template_path: /Applications/zadu/vexo/types:/Applications/zadu/jobtypes\n"
        "worker_path_map: \n"
        "worker_port: 50011\n"
        "client_logpath: \n"
        "client_path_map: \n"
        "client_cluster: \n"
        "client_host_domain: \n"
        "client_account: shots\n"
        "client_restrictions: \n"
        "client_drive_map: \n"
        "client_mail_address: \n"
        "client_priority: \n"
        "client_p_agenda_priority: \n"
        "client_flags: 0\n"
        "client_job_flags: 3\n"
        "client_timeout: 600000\n";
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(str(c.client_logpath()), "/var/spool/vexo") << "the accessor falls back, the listing does not";
}

// The parsed file is kept between operations; every kind of change is still seen by the
// next one: a rewrite of the same size at once (inside one timestamp tick), the same
// after the kept file has settled, a file renamed over it, its removal and its return,
// another path.
TEST_F(VxClientConfigTest, KeptFileFollowsEveryChange) {
    const std::string path = str(vx_client_config_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next read.
    auto write = [](const std::string& to, const char* text) { std::ofstream(to, std::ios::trunc) << text; };
    // Constructs a new config on each call, since a change to the file is picked up by the next
    // object.
    auto domain = [] { return str(VxClientConfig().vx_domain()); };
    write(path, "vx_domain = aa\n");
    EXPECT_EQ(domain(), "aa");
    // Both texts are 15 bytes long, so the size cannot reveal the change.
    write(path, "vx_domain = bb\n");
    EXPECT_EQ(domain(), "bb") << "rewritten within the timestamp of the version read";
    // With a shorter pause the file might still count as freshly written, and the next checks
    // would not cover a settled one.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // the file settles
    EXPECT_EQ(domain(), "bb");
    EXPECT_EQ(domain(), "bb");
    write(path, "vx_domain = cc\n");
    EXPECT_EQ(domain(), "cc") << "rewritten at the same size after it settled";
    // Written aside and renamed, so the path now leads to a different file of the same size.
    write(path + ".new", "vx_domain = dd\n");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(domain(), "dd") << "replaced by another file";
    std::remove(path.c_str());
    EXPECT_EQ(domain(), "") << "removed";
    write(path, "vx_domain = ee\n");
    EXPECT_EQ(domain(), "ee") << "back again";
    const std::string other = path + ".other";
    write(other, "vx_domain = ff\n");
    _vx_client_config_set_path(VxString(other.c_str()));
    EXPECT_EQ(domain(), "ff") << "another path";
    // Going back must give the first file's ee, not the ff just read from the other path.
    _vx_client_config_set_path(VxString(path.c_str()));
    EXPECT_EQ(domain(), "ee");
    std::remove(other.c_str());
    // The fixture's tests expect no file at the private path, so it must not be left behind.
    std::remove(path.c_str());
}

}  // namespace
