// vx_test_peer as its users meet it: started with rules, answering the library's pings on
// the three ports, its request log, the farm's handlers, --pack and refused rules.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/VxApi.h"
#include "core/VxMacAddress.h"
#include "core/VxTime.h"
#include "net/VxIntro.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/TempDir.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// One run of the program: its standard output read until it ends.
class PeerProgram {
public:
    // Starts the program with these arguments (free ports, a log in dir) and waits up to
    // 5 s for its ready line; descriptors, when given, is the most it may have open.
    PeerProgram(const TempDir& dir, const std::vector<std::string>& args, int descriptors = 0)
        : _log(dir / "requests.log"), _descriptors(descriptors) {
        std::vector<std::string> all{VX_TEST_PEER, "--supervisor-port", "0", "--sub-port",
                                     "0",          "--worker-port",     "0", "--log",
                                     _log,         "--lifetime",        "20"};
        all.insert(all.end(), args.begin(), args.end());
        _ready = run(all);
        std::istringstream ready(_ready);
        std::string word;
        ready >> word >> supervisor >> sub >> worker;
    }
    ~PeerProgram() { stop(); }

    // Starts the program and returns what it writes on standard output until its first
    // line feed (or its end, or 5 s).
    std::string run(const std::vector<std::string>& args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return std::string();
        _pid = fork();
        if (_pid == 0) {
            dup2(out[1], 1);
            if (_descriptors > 0) {
                const rlimit limit{static_cast<rlim_t>(_descriptors), static_cast<rlim_t>(_descriptors)};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        _out = out[0];
        return readUntil('\n', 5000);
    }

    // Ends the program with SIGTERM; its exit status.
    int stop() {
        if (_pid <= 0) return _status;
        kill(_pid, SIGTERM);
        waitpid(_pid, &_status, 0);
        _pid = -1;
        close(_out);
        return _status;
    }

    // The log's lines once the program has ended.
    std::vector<std::string> log() {
        stop();
        std::vector<std::string> lines;
        std::istringstream in(TempDir::read(_log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::string readUntil(char end, int ms) {
        std::string got;
        char c = 0;
        pollfd p{_out, POLLIN, 0};
        while (poll(&p, 1, ms) == 1 && read(_out, &c, 1) == 1) {
            got += c;
            if (c == end) break;
        }
        return got;
    }

    int supervisor = 0, sub = 0, worker = 0;

private:
    std::string _log;
    int _descriptors;
    std::string _ready;
    pid_t _pid = -1;
    int _out = -1;
    int _status = -1;
};

class TestPeerProgram : public ApiFixture {
public:
    // The client configuration naming the program's three ports.
    void reach(const PeerProgram& p) {
        config.reset(new ClientConfigFile("supervisor_port = " + std::to_string(p.supervisor) +
                                          "\nsupervisor_sub_port = " + std::to_string(p.sub) +
                                          "\nworker_port = " + std::to_string(p.worker) + "\n"));
        vxsetsupervisor(VxString(Loopback));
        vxsettimeout(2000);
    }
    // What one ping of the service's port gives: its text, or "failed".
    std::string ping(const PeerProgram& p, const char* service) {
        VxString out;
        const std::string which = service;
        const int ok = which == "supervisor" ? vxping(out, nullptr)
                       : which == "worker"   ? vxworkerping(VxString(Loopback), out)
                                             : vxhostping(VxString(Loopback), p.sub, out);
        return ok ? str(out) : "failed";
    }

    TempDir dir;
    std::unique_ptr<ClientConfigFile> config;
};

const std::string Mac = str(VxMacAddress().value());

// Each request meets the first rule that matches it: by port, tag and n-th match; the
// answers a reply with generated or fixture content, a stall, a close, raw bytes, a reply
// cut short; what no rule matches is closed.
TEST_F(TestPeerProgram, RulesAnswerEachRequest) {
    VxIntro intro(VxString("from a fixture"));
    intro.packXML();
    const std::string fixture = dir.write("intro.xml", std::string(intro.packContents(), intro.packSize()));
    PeerProgram p(
        dir, {"--rule", "port=supervisor,tag=400,nth=2,reply=1,gen=olderror:second, with a comma", "--rule",
              "port=supervisor,tag=400,reply=1,version=300", "--rule",
              "port=worker,tag=400,nth=1,reply=1,content=" + fixture, "--rule",
              "port=worker,tag=400,nth=2,close", "--rule", "port=worker,tag=400,nth=3,raw=0200ffff", "--rule",
              "port=worker,tag=400,nth=4,stall=100", "--rule",
              "port=worker,tag=400,nth=5,reply=1,cut=12,gen=intro:x", "--rule", "port=sub,tag=107,reply=1"});
    ASSERT_GT(p.worker, 0);
    reach(p);
    const struct {
        const char* service;
        std::string out;
    } pings[] = {
        {"supervisor", "127.0.0.1 <3.0-8"},
        {"supervisor", "127.0.0.1 second, with a comma"},
        {"supervisor", "127.0.0.1 <3.0-8"},
        {"worker", "127.0.0.1 " + Mac + " from a fixture"},
        {"worker", "failed"},
        {"worker", "failed"},
        {"worker", "failed"},
        {"worker", "failed"},  // the header and three bytes of the reply, then closed
        {"worker", "failed"},  // no rule left: closed
        {"sub", "failed"},     // the rule is for another tag
    };
    for (const auto& c : pings) {
        SCOPED_TRACE(c.service + (" " + c.out));
        EXPECT_EQ(ping(p, c.service), c.out);
    }
    const std::vector<std::string> log = p.log();
    ASSERT_EQ(log.size(), sizeof pings / sizeof pings[0]);
    const std::string user = str(vxcurrentuser());
    EXPECT_EQ(log[0], "{\"port\": " + std::to_string(p.supervisor) +
                          ", \"service\": \"supervisor\", \"kind\": \"tcp\", \"error\": 0, \"tag\": 400, "
                          "\"version\": 530, \"user\": \"" +
                          user + "\", \"content_type\": 0, \"content\": \"\"}");
    EXPECT_NE(log[3].find("\"service\": \"worker\""), std::string::npos);
    EXPECT_NE(log[9].find("\"service\": \"sub\""), std::string::npos);
}

// The farm answers pings on every port and the supervisor's clock; a rule still comes
// first.
TEST_F(TestPeerProgram, FarmModeAnswersPingsAndTheClock) {
    PeerProgram p(dir, {"--farm", "--rule", "port=worker,tag=400,nth=2,reply=1,gen=olderror:ruled"});
    ASSERT_GT(p.worker, 0);
    reach(p);
    EXPECT_EQ(ping(p, "supervisor"), "127.0.0.1 " + Mac + " vx_test_peer supervisor");
    EXPECT_EQ(ping(p, "worker"), "127.0.0.1 " + Mac + " vx_test_peer worker");
    EXPECT_EQ(ping(p, "worker"), "127.0.0.1 ruled");
    EXPECT_EQ(ping(p, "sub"), "127.0.0.1 vx_test_peer sub");
    vxcurrenttime();
    const std::vector<std::string> log = p.log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_NE(log[4].find("\"tag\": 107"), std::string::npos);
}

// A conversation's connection is let go once both sides have closed it: a farm that kept
// them would stop answering when its descriptors ran out, long before a script's ten
// thousand calls.
TEST_F(TestPeerProgram, FarmServesMoreConversationsThanItMayOpenDescriptors) {
    PeerProgram p(dir, {"--farm"}, 64);
    ASSERT_GT(p.supervisor, 0);
    reach(p);
    int answered = 0;
    for (int i = 0; i < 300; ++i)
        answered += ping(p, "supervisor") != "failed" ? 1 : 0;
    EXPECT_EQ(answered, 300);
}

// --pack writes a fixture's record as the library packs it; rules that are not rules stop
// the program before it serves.
TEST_F(TestPeerProgram, PackAndRefusedRules) {
    VxIntro intro(VxString("packed"));
    intro.packXML();
    const std::string fixture = dir.write("intro.xml", std::string(intro.packContents(), intro.packSize()));
    intro.pack();
    PeerProgram packer(dir, {});
    packer.stop();
    EXPECT_EQ(packer.run({VX_TEST_PEER, "--pack", fixture}),
              std::string(intro.packContents(), intro.packSize()));
    EXPECT_EQ(WEXITSTATUS(packer.stop()), 0);
    for (const char* rule :
         {"tag=400", "reply=x", "port=moon,close", "close,stall=1", "reply=1,content=/none.xml",
          "reply=1,gen=nothing:1", "gen=intro:x", "raw=0", "nth=0,close", "close,colour=red", "cut=4",
          "reply=1,cut=x", "pace=32", "pace=0:1", "pace=32:x"}) {
        SCOPED_TRACE(rule);
        PeerProgram p(dir, {"--rule", rule});
        EXPECT_EQ(p.supervisor, 0);
        const int status = p.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
}

}  // namespace
