// Supervisor selection and discovery against loopback test peers: which hosts are asked,
// in which order, on which port, with what request, and what the client makes of redirects,
// the cached address and discovery answers. Pauses are recorded, never slept.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxAddress.h"
#include "core/VxHostname.h"
#include "core/VxTime.h"
#include "core/VxTimeService.h"
#include "core/VxTimeTesting.h"
#include "core/VxTypeCodes.h"
#include "net/VxClient.h"
#include "net/VxConnection.h"
#include "net/VxConnectionTesting.h"
#include "net/VxDomain.h"
#include "net/VxMessage.h"
#include "net/VxNetInit.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/SleepRecorder.h"
#include "tests/support/SupervisorFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPeer.h"
#include "tests/support/WaitRecorder.h"

namespace {

const int64_t kNow = 1700000000;
const int kRequestTag = 100;
const char* const kLoopback = "127.0.0.1";

// A port on 127.0.0.1 that nobody listens on: connects are refused at once.
int deadPort() {
    int port = 0;
    int fd = boundSocket(SOCK_STREAM, port);
    if (fd >= 0) close(fd);
    return port;
}

void setTime(const std::string& path, int64_t unixseconds) { SupervisorFiles::setTime(path, unixseconds); }

double secondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A seed after which the client's first draw among n hosts is start.
unsigned seedFor(int n, int start) {
    for (unsigned seed = 1;; ++seed) {
        srand(seed);
        if (static_cast<int>((static_cast<int64_t>(n) * rand()) >> 31) == start) return seed;
    }
}

std::vector<TestPeer::Request> ofKind(const std::vector<TestPeer::Request>& all, int kind) {
    std::vector<TestPeer::Request> out;
    for (const auto& r : all)
        if (r.kind == kind) out.push_back(r);
    return out;
}

VxMessage decoded(const TestPeer::Request& r) {
    VxMessage m;
    EXPECT_TRUE(TestPeer::decode(r.payload, m));
    return m;
}

// Every test: the cache and clock-offset files in a private directory, the clock fixed,
// broadcasts sent to 127.0.0.1, pauses recorded, the process log captured.
class SupervisorSelectionTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        VxAddress loopback{VxString(kLoopback)};
        _vx_connection_broadcast(&loopback);
    }
    void TearDown() override { _vx_connection_broadcast(nullptr); }

    // The client configuration: the given lines, the file last changed an hour ago.
    void configure(const std::string& lines) {
        config_.reset();
        config_.reset(new ClientConfigFile(lines));
        setTime(config_->path(), kNow - 3600);
    }
    static std::string ports(int supervisor, int sub = 0) {
        return "supervisor_port = " + std::to_string(supervisor) +
               "\nsupervisor_sub_port = " + std::to_string(sub != 0 ? sub : deadPort()) + "\n";
    }
    static std::string user() { return VxClient::currentuser().value(); }
    std::string cachePath() const { return files_.cachePath(user()); }
    void writeCache(const std::string& text, int64_t when) { files_.writeCache(user(), text, when); }
    static void setHosts(VxClient& client, const std::vector<std::pair<std::string, int>>& hosts) {
        VxHostnameList& list = client.supe_list();
        list.clear();
        for (const auto& h : hosts)
            list.pushOwned(new VxHostname(VxString(h.first.c_str()), h.second));
    }

    SupervisorFiles files_{kNow};
    const TempDir& dir_ = files_.dir;
    std::unique_ptr<ClientConfigFile> config_;
    SleepRecorder sleeps_;
    LogCapture log_;
};

// Three hosts of which only the last answers: whatever the start, the answer comes after
// at most three attempts, and hosts with ports of their own are asked there.
TEST_F(SupervisorSelectionTest, ThreeHostsOnlyTheThirdAnswersFromEveryStart) {
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        TestPeer peer;
        ASSERT_TRUE(peer.ok());
        peer.onConnection(PeerAction::reply(1));
        peer.start();
        configure(ports(deadPort()));
        LogCapture log;
        VxClient client;
        setHosts(client, {{kLoopback, deadPort()}, {kLoopback, deadPort()}, {kLoopback, peer.port()}});
        srand(seedFor(3, start));
        VxMessage request(kRequestTag), reply;
        EXPECT_TRUE(client.converseSupervisor(request, reply));
        EXPECT_EQ(reply.tag(), 1);
        EXPECT_EQ(peer.requests(1).size(), 1u);
        EXPECT_EQ(countOf(log.text(), "ERROR: unable to establish tcp connection with 127.0.0.1"),
                  start == 0   ? 2
                  : start == 1 ? 1
                               : 0);
        EXPECT_TRUE(sleeps_.seconds().empty());
    }
}

// The override is the only host asked: a dead one fails at once, a redirect it answers
// with is not followed.
TEST_F(SupervisorSelectionTest, OverrideIsTheOnlyHostAsked) {
    TestPeer configured;
    configured.onConnection(PeerAction::reply(1));
    configured.start();
    TestPeer override;
    override.onConnection(PeerAction::reply(7, new VxHostname(VxString(kLoopback), 0)));
    override.start();
    configure(ports(override.port()) + "vx_domain = farm\n");
    {
        VxClient client;
        setHosts(client, {{kLoopback, configured.port()}});
        client.setSupervisor(VxString("localhost"));
        VxMessage request(kRequestTag), reply;
        EXPECT_TRUE(client.converseSupervisor(request, reply));
        EXPECT_EQ(reply.tag(), 7);
        EXPECT_EQ(override.requests(1).size(), 1u);
    }
    configure(ports(deadPort()) + "vx_domain = farm\n");
    VxClient client;
    setHosts(client, {{kLoopback, configured.port()}});
    client.setSupervisor(VxString(kLoopback));
    VxMessage request(kRequestTag), reply;
    EXPECT_FALSE(client.converseSupervisor(request, reply));
    EXPECT_EQ(countOf(log_.text(), "ERROR: unable to establish"), 1);
    EXPECT_TRUE(configured.requests(0, 300).empty());
    EXPECT_TRUE(override.requests(2, 300).size() == 1u);
}

// With no hosts, no farm domain and no override a conversation is not even tried (the
// warning goes to standard error, the cache is not read); a one-way send still goes to a
// fresh cached address.
TEST_F(SupervisorSelectionTest, NothingConfiguredWarnsButOneWaySendsTryTheCache) {
    TestPeer peer;
    peer.onConnection(PeerAction::reply(1));
    peer.start();
    configure(ports(peer.port()));
    writeCache(kLoopback, kNow - 60);
    VxClient client;
    VxMessage request(kRequestTag), reply;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(client.converseSupervisor(request, reply));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "WARNING: vx_supervisor/vx_domain undefined in vx.conf or VX_SUPERVISOR/VX_DOMAIN undefined in  "
        "environment.\n");
    EXPECT_TRUE(peer.requests(1, 300).empty());

    VxMessage message(kRequestTag);
    EXPECT_TRUE(client.transmitSupervisor(message));
    auto seen = peer.requests(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, 1);
    EXPECT_EQ(decoded(seen[0]).tag(), kRequestTag);

    unlink(cachePath().c_str());
    EXPECT_FALSE(client.telegramSupervisor(message));
}

// A redirect is followed once, to the host it names, on the procedure's port (not the
// port it carries), with the same request; an answer that names no host ends the
// selection with false before any other host is tried.
TEST_F(SupervisorSelectionTest, RedirectsAreFollowedOnceOnTheProceduresPort) {
    struct Row {
        const char* what;
        std::function<VxPack*()> redirect;  // content of the first reply (tag 7)
        int secondTag;                      // tag of the answer to the redirected request; 0: none
        bool result;
        int replyTag;
    };
    const Row rows[] = {
        {"to localhost with another port", [] { return new VxHostname(VxString("localhost"), deadPort()); },
         1, true, 1},
        {"redirected again", [] { return new VxHostname(VxString("localhost"), 0); }, 7, true, 7},
        {"no content", [] { return static_cast<VxPack*>(nullptr); }, 0, false, 7},
        {"a domain instead of a host", [] { return new VxDomain(VxString("farm")); }, 0, false, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestPeer peer, other;
        peer.onConnection(PeerAction::reply(7, row.redirect()));
        if (row.secondTag != 0) peer.onConnection(PeerAction::reply(row.secondTag));
        peer.start();
        other.onConnection(PeerAction::reply(1));
        other.start();
        configure(ports(peer.port()));
        VxClient client;
        setHosts(client, {{kLoopback, 0}, {kLoopback, other.port()}});
        srand(seedFor(2, 0));
        VxMessage request(kRequestTag), reply;
        EXPECT_EQ(client.converseSupervisor(request, reply), row.result);
        EXPECT_EQ(reply.tag(), row.replyTag);
        auto seen = peer.requests(row.secondTag != 0 ? 2 : 1);
        ASSERT_EQ(seen.size(), row.secondTag != 0 ? 2u : 1u);
        if (row.secondTag != 0) {
            EXPECT_EQ(seen[1].payload, seen[0].payload);
        }
        EXPECT_TRUE(other.requests(0, 200).empty());
        EXPECT_TRUE(sleeps_.seconds().empty());
    }
}

// A reply message reused from an earlier redirect still reads tag 7 when the next host
// cannot be reached; only a redirect that was just received is followed.
TEST_F(SupervisorSelectionTest, StaleRedirectInAReusedReplyIsNotFollowed) {
    TestPeer peer;
    peer.onConnection(PeerAction::reply(1));
    peer.start();
    configure(ports(deadPort()));
    VxClient client;
    setHosts(client, {{kLoopback, deadPort()}, {kLoopback, peer.port()}});
    srand(seedFor(2, 0));
    VxMessage request(kRequestTag), reply(7);
    reply.content(new VxHostname(VxString(kLoopback), 0));
    EXPECT_TRUE(client.converseSupervisor(request, reply));
    EXPECT_EQ(reply.tag(), 1);
    EXPECT_EQ(peer.requests(1).size(), 1u);
}

// A host given with the request is asked first on the supervisor port; its redirect is
// not followed; when it fails the full selection runs.
TEST_F(SupervisorSelectionTest, GivenHostIsAskedFirst) {
    TestPeer peer;
    peer.onConnection(PeerAction::reply(7, new VxHostname(VxString("elsewhere.invalid"), 0)));
    peer.onConnection(PeerAction::reply(1));
    peer.start();
    configure(ports(peer.port()) + "vx_supervisor = 127.0.0.1\n");
    VxClient client;
    VxMessage request(kRequestTag), reply;
    EXPECT_TRUE(client.converseSupervisor(VxString("localhost"), request, reply));
    EXPECT_EQ(reply.tag(), 7);
    EXPECT_EQ(client.lastcontact(), VxString("localhost"));

    setHosts(client, {{kLoopback, peer.port()}});
    EXPECT_TRUE(client.converseSupervisor(VxString("127.0.0.2"), request, reply));
    EXPECT_EQ(reply.tag(), 1);
    EXPECT_EQ(peer.requests(2).size(), 2u);
}

// The cached address is asked after the configured hosts have failed and before any
// broadcast, and only while the file is trustworthy and fresh; otherwise discovery runs
// (the peer answers the broadcast) and caches the answering address anew.
TEST_F(SupervisorSelectionTest, CachedAddressComesBetweenHostsAndDiscovery) {
    struct Row {
        const char* what;
        std::function<void(SupervisorSelectionTest&)> setup;
        bool used;
    };
    std::vector<Row> rows = {
        {"fresh", [](SupervisorSelectionTest& t) { t.writeCache(kLoopback, kNow - 60); }, true},
        {"stale by age", [](SupervisorSelectionTest& t) { t.writeCache(kLoopback, kNow - 600); }, false},
        {"older than the configuration",
         [](SupervisorSelectionTest& t) {
             t.writeCache(kLoopback, kNow - 60);
             setTime(t.config_->path(), kNow - 30);
         },
         false},
        {"missing", [](SupervisorSelectionTest&) {}, false},
        {"a symbolic link",
         [](SupervisorSelectionTest& t) {
             std::string target = t.dir_.write("elsewhere", kLoopback);
             setTime(target, kNow - 60);
             ASSERT_EQ(symlink(target.c_str(), t.cachePath().c_str()), 0);
             setTime(t.cachePath(), kNow - 60);
         },
         false},
        {"not an address", [](SupervisorSelectionTest& t) { t.writeCache("localhost", kNow - 60); }, false},
        {"1 MB", [](SupervisorSelectionTest& t) { t.writeCache(std::string(1 << 20, '7'), kNow - 60); },
         false},
    };
    if (getuid() == 0) {
        rows.push_back({"another owner",
                        [](SupervisorSelectionTest& t) {
                            t.writeCache(kLoopback, kNow - 60);
                            ASSERT_EQ(lchown(t.cachePath().c_str(), 4242, 4242), 0);
                        },
                        false});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestPeer peer;
        peer.onDatagram(PeerAction::reply(1)).onConnection(PeerAction::reply(1));
        peer.start();
        configure(ports(peer.port()) + "vx_domain = farm\n");
        unlink(cachePath().c_str());
        row.setup(*this);
        LogCapture log;
        VxClient client;
        setHosts(client, {{"localhost", deadPort()}});
        VxMessage request(kRequestTag), reply;
        EXPECT_TRUE(client.converseSupervisor(request, reply));
        auto seen = peer.requests(row.used ? 1 : 2);
        ASSERT_EQ(seen.size(), row.used ? 1u : 2u);
        EXPECT_EQ(seen[0].kind, row.used ? 1 : 2);
        EXPECT_EQ(seen.back().kind, 1);
        EXPECT_EQ(decoded(seen.back()).tag(), kRequestTag);
        EXPECT_EQ(countOf(log.text(), "ERROR: unable to establish tcp connection with localhost"), 1);
        struct stat st;
        ASSERT_EQ(lstat(cachePath().c_str(), &st), 0);
        if (!row.used) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(TempDir::read(cachePath()), kLoopback);
        }
    }
}

// Discovery broadcasts tag 401 with a domain named after the configured farm domain (an
// override only stamps the message), lists the answering address once, caches it and
// sends the request there over TCP.
TEST_F(SupervisorSelectionTest, DiscoveryListsCachesAndAsksTheAnsweringSupervisor) {
    struct Row {
        const char* what;
        const char* domain;    // configured vx_domain
        const char* override;  // the client's domain override
        bool listed;           // 127.0.0.1 is configured already (on a dead port)
    };
    const Row rows[] = {
        {"configured domain", "farmA", "", false},
        {"override", "farmA", "farmB", false},
        {"override only", "", "farmB", false},
        {"answer already listed", "farmA", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestPeer peer;
        peer.onDatagram(PeerAction::reply(1, new VxDomain(VxString("ignored"), 9)))
            .onConnection(PeerAction::reply(1));
        peer.start();
        configure(ports(peer.port()) + "vx_domain = " + row.domain + "\nvx_region = west\n");
        unlink(cachePath().c_str());
        VxClient client;
        client.setDomain(VxString(row.override));
        if (row.listed) setHosts(client, {{kLoopback, deadPort()}});
        VxMessage request(kRequestTag), reply;
        EXPECT_TRUE(client.converseSupervisor(request, reply));

        auto seen = peer.requests(2);
        ASSERT_EQ(seen.size(), 2u);
        ASSERT_EQ(seen[0].kind, 2);
        VxMessage discovery = decoded(seen[0]);
        EXPECT_EQ(discovery.tag(), 401);
        ASSERT_EQ(discovery.contenttype(), vxtype::VxDomain);
        const VxDomain* domain = static_cast<VxDomain*>(discovery.content());
        EXPECT_EQ(domain->value(), VxString(row.domain));
        EXPECT_EQ(domain->region(), VxString("west"));
        EXPECT_EQ(domain->id(), -1);
        EXPECT_EQ(discovery.vexodomain(), VxString(*row.override ? row.override : row.domain));
        EXPECT_EQ(discovery.vexoregion(), VxString("west"));
        EXPECT_EQ(seen[1].kind, 1);
        EXPECT_EQ(decoded(seen[1]).tag(), kRequestTag);

        int named = 0;
        for (int i = 0; i < client.supe_list().length(); ++i)
            named += client.supe_list().get(i)->host() == VxString(kLoopback);
        EXPECT_EQ(named, 1);
        EXPECT_EQ(client.supe_list().length(), 1);
        EXPECT_EQ(TempDir::read(cachePath()), kLoopback);
    }
}

// joinDomain asks the override once, or the configured hosts, and adopts the first
// domain returned; a client with a farm domain does not ask at all.
TEST_F(SupervisorSelectionTest, JoinDomainAdoptsTheReturnedDomain) {
    {
        TestPeer peer;
        peer.onConnection(PeerAction::reply(1, new VxDomain(VxString("joined"), VxString("north"), 5)));
        peer.onConnection(PeerAction::reply(1));
        peer.start();
        configure(ports(peer.port()) + "vx_supervisor = 127.0.0.1\n");
        VxClient client;
        client.setSupervisor(VxString(kLoopback));
        VxDomain domain;
        EXPECT_TRUE(client.joinDomain(domain));
        EXPECT_EQ(domain.value(), VxString("joined"));
        EXPECT_EQ(domain.region(), VxString("north"));
        EXPECT_EQ(domain.id(), 5);
        VxMessage request(kRequestTag), reply;
        EXPECT_TRUE(client.converseSupervisor(request, reply));
        auto seen = peer.requests(2);
        ASSERT_EQ(seen.size(), 2u);
        VxMessage join = decoded(seen[0]);
        EXPECT_EQ(join.tag(), 402);
        EXPECT_EQ(join.content(), nullptr);
        EXPECT_EQ(decoded(seen[1]).vexodomain(), VxString("joined"));
        // Joined: a second join is refused without asking.
        EXPECT_FALSE(client.joinDomain(domain));
        EXPECT_EQ(peer.requests(3, 200).size(), 2u);
    }
    {
        // A reply without a domain is a failed attempt; with the override there is no other.
        TestPeer peer, configured;
        peer.onConnection(PeerAction::reply(1));
        peer.start();
        configured.onConnection(PeerAction::reply(1, new VxDomain(VxString("joined"))));
        configured.start();
        configure(ports(peer.port()));
        VxClient client;
        setHosts(client, {{kLoopback, configured.port()}});
        client.setSupervisor(VxString(kLoopback));
        VxDomain domain(VxString("before"));
        EXPECT_FALSE(client.joinDomain(domain));
        EXPECT_EQ(domain.value(), VxString("before"));
        EXPECT_EQ(peer.requests(1).size(), 1u);
        EXPECT_TRUE(configured.requests(0, 200).empty());
    }
    {
        // Without an override the configured hosts are asked in turn.
        TestPeer peer;
        peer.onConnection(PeerAction::reply(1, new VxDomain(VxString("joined"), 3)));
        peer.start();
        configure(ports(deadPort()));
        VxClient client;
        setHosts(client, {{kLoopback, deadPort()}, {kLoopback, peer.port()}});
        srand(seedFor(2, 0));
        VxDomain domain;
        EXPECT_TRUE(client.joinDomain(domain));
        EXPECT_EQ(domain.id(), 3);
    }
    TestPeer peer;
    peer.start();
    configure(ports(peer.port()) + "vx_domain = farm\nvx_supervisor = 127.0.0.1\n");
    VxClient client;
    VxDomain domain;
    EXPECT_FALSE(client.joinDomain(domain));
    EXPECT_TRUE(peer.requests(1, 200).empty());
}

// Unforced with configured hosts: a deep copy of them, without traffic.
TEST_F(SupervisorSelectionTest, FindSupervisorReturnsConfiguredHostsUnlessForced) {
    TestPeer peer;
    peer.start();
    configure(ports(peer.port()) + "vx_supervisor = alpha,beta\n");
    VxClient client;
    VxHostnameList list;
    list.pushOwned(new VxHostname(VxString("old"), 1));
    EXPECT_TRUE(client.findSupervisor(list, false));
    ASSERT_EQ(list.length(), 2);
    EXPECT_EQ(list.get(0)->host(), VxString("alpha"));
    EXPECT_NE(list.get(0), client.supe_list().get(0));
    client.supe_list().get(0)->host(VxString("changed"));
    EXPECT_EQ(list.get(0)->host(), VxString("alpha"));
    EXPECT_NE(
        log_.text().find(
            "INFO: findSupervisor() skipping detection... returning supervisor_host defined in vx.conf\n"),
        std::string::npos);
    EXPECT_TRUE(peer.requests(1, 200).empty());
}

// Forced: 100 passes, each a broadcast and a datagram to every configured host on the
// supervisor port; an answering supervisor is listed once, with the domain's id.
TEST_F(SupervisorSelectionTest, ForcedFindSupervisorListsEachAnsweringAddressOnce) {
    TestPeer peer;
    peer.onDatagram(PeerAction::reply(1, new VxDomain(VxString("farm"), VxString("west"), 12)).twice());
    peer.onDatagram(PeerAction::reply(1));
    peer.onDatagram(PeerAction::reply(1, new VxDomain(VxString("farm"), 13)));
    peer.start();
    configure(ports(peer.port()) + "vx_domain = farm\nvx_region = west\n");
    VxClient client;
    client.setDomain(VxString("over"));
    setHosts(client, {{kLoopback, deadPort()}});
    VxHostnameList list;
    list.pushOwned(new VxHostname(VxString("known"), 0));
    WaitRecorder waits(5);
    EXPECT_TRUE(client.findSupervisor(list, true));
    EXPECT_EQ(waits.waits(), std::vector<int>(100, 50));
    ASSERT_EQ(list.length(), 2);
    EXPECT_EQ(list.get(1)->host(), VxString(kLoopback));
    EXPECT_EQ(list.get(1)->port(), 0);
    EXPECT_EQ(list.get(1)->id(), 12);

    auto seen = ofKind(peer.requests(200, 3000), 2);
    EXPECT_EQ(seen.size(), 200u);
    for (const auto& r : seen) {
        VxMessage m = decoded(r);
        ASSERT_EQ(m.tag(), 401);
        ASSERT_EQ(m.contenttype(), vxtype::VxDomain);
        ASSERT_EQ(static_cast<VxDomain*>(m.content())->value(), VxString("over"));
    }
}

// A discovery nobody answers: the forced search makes its 100 passes of 50 ms and leaves
// the list as it was; a conversation that falls through to discovery fails after the
// poll's six 5 s waits, caching nothing and asking nobody over TCP.
TEST_F(SupervisorSelectionTest, UnansweredDiscovery) {
    TestPeer peer;
    peer.start();
    configure(ports(peer.port()) + "vx_domain = farm\n");
    unlink(cachePath().c_str());
    VxClient client;
    setHosts(client, {});
    {
        WaitRecorder waits(5);
        VxHostnameList list;
        list.pushOwned(new VxHostname(VxString("known"), 0));
        EXPECT_TRUE(client.findSupervisor(list, true));
        EXPECT_EQ(waits.waits(), std::vector<int>(100, 50));
        ASSERT_EQ(list.length(), 1);
        EXPECT_EQ(list.get(0)->host(), VxString("known"));
        EXPECT_EQ(ofKind(peer.requests(100), 2).size(), 100u);
    }
    WaitRecorder waits(20);
    VxMessage request(kRequestTag), reply;
    EXPECT_FALSE(client.converseSupervisor(request, reply));
    EXPECT_EQ(waits.waits(), std::vector<int>(6, 5000));
    EXPECT_NE(log_.text().find("ERROR: udp receive socket timed out.\n"), std::string::npos);
    EXPECT_TRUE(ofKind(peer.requests(106), 1).empty());
    EXPECT_EQ(access(cachePath().c_str(), F_OK), -1);
    EXPECT_TRUE(sleeps_.seconds().empty());
}

// meetSupervisor tries every host with a connect bounded by 4 ms, whatever the caller's
// time-out (a full listener would hold the caller's 20 s connect for 20 s), and gives the
// caller its own time-out back: 800 ms then hold the next connect to the full listener.
TEST_F(SupervisorSelectionTest, MeetSupervisorContactsEveryHostAndRestoresTheTimeout) {
    TestPeer first, second;
    first.onConnection(PeerAction::reply(1));
    first.start();
    second.onConnection(PeerAction::reply(1));
    second.start();
    FullListener full;
    ASSERT_TRUE(full.full);
    configure(ports(deadPort()));
    VxClient client;
    setHosts(client, {{kLoopback, full.port}, {kLoopback, first.port()}, {kLoopback, second.port()}});
    client.conversetimeout(20000);
    VxMessage request(kRequestTag), reply;
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.meetSupervisor(request, reply));
    EXPECT_LT(secondsSince(start), 10.0);
    EXPECT_EQ(first.requests(1).size(), 1u);
    EXPECT_EQ(second.requests(1).size(), 1u);

    VxClient restored;
    setHosts(restored, {{kLoopback, deadPort()}});
    restored.conversetimeout(800);
    EXPECT_TRUE(restored.meetSupervisor(request, reply));
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(restored.converse(VxString(kLoopback), full.port, request, reply));
    EXPECT_GE(secondsSince(start), 0.7);

    VxClient none;
    setHosts(none, {});
    EXPECT_FALSE(none.meetSupervisor(request, reply));
}

// The sub-supervisor forms use the sub-supervisor port; the retrying form writes its
// attempt lines and pauses between attempts.
TEST_F(SupervisorSelectionTest, SubSupervisorFormsUseTheirOwnPort) {
    TestPeer peer;
    peer.onConnection(PeerAction::reply(1))
        .onConnection(PeerAction::reply(3))
        .onConnection(PeerAction::reply(1));
    peer.onDatagram(PeerAction::silent());
    peer.start();
    configure(ports(deadPort(), peer.port()) + "vx_supervisor = 127.0.0.1\n");
    VxClient client;
    VxMessage request(kRequestTag), reply;
    EXPECT_TRUE(client.converseSubSupervisor(request, reply));
    EXPECT_TRUE(client.converseSubSupervisor(VxString("localhost"), request, reply));
    EXPECT_EQ(reply.tag(), 3);
    EXPECT_TRUE(client.converseSubSupervisorWithRetries(request, reply, 5));
    VxMessage message(kRequestTag);
    EXPECT_TRUE(client.telegramSubSupervisor(message));
    auto seen = peer.requests(4);
    EXPECT_EQ(ofKind(seen, 1).size(), 3u);
    EXPECT_EQ(ofKind(seen, 2).size(), 1u);
    EXPECT_TRUE(sleeps_.seconds().empty());

    configure(ports(deadPort(), deadPort()) + "vx_supervisor = 127.0.0.1\n");
    LogCapture log;
    VxClient dead;
    EXPECT_FALSE(dead.converseSubSupervisorWithRetries(request, reply, 2));
    const std::string text = log.text();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(countOf(text, "WARNING: converseSubSupervisor() attempt[" + std::to_string(i) +
                                    "/3] failed (supervisor down?).\n"),
                  1);
    EXPECT_EQ(countOf(text, "WARNING:: retrying in ["), 2);
    ASSERT_EQ(sleeps_.seconds().size(), 2u);
    for (int p : sleeps_.seconds()) {
        EXPECT_GE(p, 5);
        EXPECT_LE(p, 10);
    }
}

// A configured port outside 0-65535, larger or negative, is never cut to its low 16 bits:
// with the peer on the port those bits name, no exchange on that port reaches it, and each
// fails with an error that names the port as written.
TEST_F(SupervisorSelectionTest, PortsOutsideSixteenBitsReachNoPeer) {
    TestPeer peer;
    peer.respond([](const PeerRequest&) { return PeerAction::reply(1); });
    peer.start();
    const std::string p = std::to_string(peer.port());
    enum Target { Supervisor, SubSupervisor, Worker };
    // One exchange with the target on its configured port: a conversation or a datagram.
    const auto exchange = [](VxClient& c, Target target, bool datagram) {
        VxMessage request(kRequestTag), reply;
        const VxString host(kLoopback);
        switch (target) {
        case Supervisor:
            return datagram ? c.telegramSupervisor(request) : c.converseSupervisor(request, reply);
        case SubSupervisor:
            return datagram ? c.telegramSubSupervisor(request) : c.converseSubSupervisor(request, reply);
        case Worker:
            return datagram ? c.telegramWorker(host, request) : c.converseWorker(host, request, reply);
        }
        return true;
    };
    const struct {
        const char* key;
        Target target;
    } rows[] = {
        {"supervisor_port", Supervisor}, {"supervisor_sub_port", SubSupervisor}, {"worker_port", Worker}};
    for (const auto& row : rows) {
        for (const long long port : {peer.port() + 65536LL, peer.port() - 65536LL}) {
            const std::string written = std::to_string(port);
            SCOPED_TRACE(std::string(row.key) + " = " + written);
            configure("supervisor_port = " + p + "\nsupervisor_sub_port = " + p + "\nworker_port = " + p +
                      "\nvx_supervisor = 127.0.0.1\n" + row.key + " = " + written + "\n");
            VxClient client;
            EXPECT_FALSE(exchange(client, row.target, false));
            EXPECT_EQ(std::string(client.error()->value().value()),
                      "unable to connect to host: port " + written + " is outside 0-65535");
            EXPECT_FALSE(exchange(client, row.target, true));
            EXPECT_EQ(std::string(client.error()->value().value()),
                      "udp send fail: port " + written + " is outside 0-65535");
        }
    }
    EXPECT_EQ(peer.requests(1).size(), 0u);
    EXPECT_TRUE(sleeps_.seconds().empty());
}

// The default time service is the messaging one once the network is set up: a peer
// answering tag 107 with a time sets and writes the offset; a dead one leaves the line.
TEST_F(SupervisorSelectionTest, SyncToServerAsksTheSupervisorForItsTime) {
    VxNetInit::init();
    vx_time_service(nullptr);
    VxTime local;
    local.setToLocalClock();
    TestPeer peer;
    peer.onConnection(PeerAction::reply(1, new VxTime(local.value() + 1000)));
    peer.onConnection(PeerAction::reply(1));
    peer.start();
    configure(ports(peer.port()) + "vx_supervisor = 127.0.0.1\n");
    const std::string offsetFile = _vx_time_offset_path().value();
    EXPECT_EQ(offsetFile, dir_ / ("time_" + std::string(VxClient::currentuser().value()) + ".tmp"));

    VxTime::syncToServer();
    EXPECT_NEAR(VxTime::diff(), 1000, 2);
    EXPECT_EQ(TempDir::read(offsetFile), std::to_string(VxTime::diff()));
    // A reply without a time leaves no offset and the file as it was.
    VxTime::syncToServer(VxString("localhost"));
    EXPECT_EQ(VxTime::diff(), 0);
    EXPECT_NE(TempDir::read(offsetFile), "0");
    auto seen = peer.requests(2);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& r : seen) {
        VxMessage m = decoded(r);
        EXPECT_EQ(m.tag(), 107);
        EXPECT_EQ(m.content(), nullptr);
    }

    unlink(offsetFile.c_str());
    configure(ports(deadPort()) + "vx_supervisor = 127.0.0.1\n");
    LogCapture log;
    VxTime::syncToServer();
    EXPECT_NE(log.text().find("ERROR: couldn't obtain time from supervisor.\n"), std::string::npos);
    EXPECT_EQ(TempDir::read(offsetFile), "<missing>");
    EXPECT_EQ(VxTime::diff(), 0);
}

}  // namespace
