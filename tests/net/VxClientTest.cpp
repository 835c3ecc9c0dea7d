#include "net/VxClient.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxHostname.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "net/VxClientTesting.h"
#include "net/VxConnection.h"
#include "net/VxConnectionTesting.h"
#include "net/VxPollPass.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/InterruptSeam.h"
#include "tests/support/LargestArray.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/SleepRecorder.h"
#include "tests/support/TestPeer.h"
#include "tests/support/WaitRecorder.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

// The packed bytes of a message as a peer would send them.
std::string packedMessage(VxMessage& m) {
    m.pack();
    return std::string(m.packContents(), static_cast<size_t>(m.packSize()));
}

std::string replyBytes(int tag, VxPack* content = nullptr) {
    VxMessage m(tag);
    if (content != nullptr) m.content(content);
    return packedMessage(m);
}

// The client reads its configuration from the test's own file, never from the machine's,
// and the environment does not name supervisors or a farm domain.
struct ClientTest : ::testing::Test {
    explicit ClientTest(const std::string& config = "") : file(config) {
        env.unset("VX_SUPERVISOR");
        env.unset("VX_DOMAIN");
    }
    EnvGuard env;
    ClientConfigFile file;
};

// A record that cannot be packed whole: it tries to store itself, which the record
// writer refuses, leaving the pack incomplete.
struct Unpackable : VxPack {
    int type() override { return 9999; }
    VxString typeXML() override { return VxString("unpackable"); }
    void encode() override { store(1, *this); }
    void decode() override {}
    void encodeXML() override {}
    void decodeXML() override {}
};

// A message whose content will not pack whole; the content is detached again before the
// message goes (it is the test's, not the message's).
struct UnpackableRequest {
    Unpackable record;
    VxMessage message{101};
    UnpackableRequest() { message.content(&record); }
    ~UnpackableRequest() { message.release(); }
};

// Whether fd becomes readable within ms.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

std::vector<std::string> logLines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The lines of a log text that carry the marked-line prefix, prefix removed.
std::vector<std::string> markedLines(const std::string& text) {
    static const std::regex prefix(
        R"(^\[[A-Z][a-z]{2} \d{1,2}, \d{4} \d{1,2}:\d{2}:\d{2}\] [^\[]*\[\d+\]: (.*)$)");
    std::vector<std::string> out;
    for (const std::string& line : logLines(text)) {
        std::smatch m;
        if (std::regex_match(line, m, prefix)) out.push_back(m[1]);
    }
    return out;
}

}  // namespace

// ---- the reply rules (no sockets) ----

// The tag of the reply decides: 0 (no answer) and 5 (rejected) fail after a pause, every
// other tag succeeds at once and leaves the caller to read it. Bytes that do not decode
// read as tag 0.
TEST_F(ClientTest, ReplyTagRules) {
    struct Row {
        const char* name;
        std::string bytes;
        bool polled;
        bool result;
        int maxPause;  // 0: no pause
        bool rejected;
    };
    const Row rows[] = {
        {"ok", replyBytes(1), false, true, 0, false},
        {"refused", replyBytes(3), false, true, 0, false},
        {"error", replyBytes(4), false, true, 0, false},
        {"redirect", replyBytes(7, new VxHostname(VxString("elsewhere"))), false, true, 0, false},
        {"shutdown order", replyBytes(203), false, true, 0, false},
        {"no answer", replyBytes(0), false, false, 10, false},
        {"rejected", replyBytes(5), false, false, 10, true},
        {"garbage", std::string("\x00\x00\x00\x07garbage", 11), false, false, 10, false},
        {"empty", std::string(), false, false, 10, false},
        {"polled ok", replyBytes(1), true, true, 0, false},
        {"polled no answer", replyBytes(0), true, false, 20, false},
        {"polled rejected", replyBytes(5), true, false, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VxClient client;
        srand(1);
        SleepRecorder pauses;
        LogCapture log;
        VxMessage reply;
        EXPECT_EQ(
            _vx_client_reply(client, row.bytes.data(), static_cast<int>(row.bytes.size()), reply, row.polled),
            row.result);
        EXPECT_EQ(client.rejected(), row.rejected);
        if (row.maxPause == 0) {
            EXPECT_TRUE(pauses.seconds().empty());
        } else {
            ASSERT_EQ(pauses.seconds().size(), 1u);
            EXPECT_GE(pauses.seconds()[0], 1);
            EXPECT_LE(pauses.seconds()[0], row.maxPause);
        }
        const std::string expectedLine =
            !row.rejected ? ""
            : row.polled  ? "ERROR: max connections reached.\n"
                          : "ERROR: max connections reached for peer - connection rejected.\n";
        EXPECT_EQ(log.text(), expectedLine);
    }
}

// Pauses are drawn as 1 + floor(span * rand() / 2^31): over many draws every value of
// 1..span turns up and none outside it (a 32-bit product would overflow into negative
// pauses for most draws).
TEST_F(ClientTest, PausesCoverTheirWholeRange) {
    const std::string noAnswer = replyBytes(0);
    for (bool polled : {false, true}) {
        const int span = polled ? 20 : 10;
        VxClient client;
        srand(12345);
        SleepRecorder pauses;
        VxMessage reply;
        for (int i = 0; i < 2000; ++i)
            _vx_client_reply(client, noAnswer.data(), static_cast<int>(noAnswer.size()), reply, polled);
        std::vector<int> seen(static_cast<size_t>(span) + 2, 0);
        for (int p : pauses.seconds()) {
            ASSERT_GE(p, 1);
            ASSERT_LE(p, span);
            ++seen[static_cast<size_t>(p)];
        }
        for (int p = 1; p <= span; ++p)
            EXPECT_GT(seen[static_cast<size_t>(p)], 0) << "pause " << p << " never drawn";
    }
}

// A reply message reused for a second exchange shows only what the second answer says:
// a redirect's host name does not survive into a contentless answer, and an answer that
// does not decode does not keep the earlier tag.
TEST_F(ClientTest, ReusedReplyKeepsNothingOfTheEarlierAnswer) {
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    VxMessage reply;
    const std::string redirect = replyBytes(7, new VxHostname(VxString("other-host")));
    ASSERT_TRUE(_vx_client_reply(client, redirect.data(), static_cast<int>(redirect.size()), reply, false));
    ASSERT_NE(reply.content(), nullptr);
    EXPECT_EQ(reply.contenttype(), vxtype::VxHostname);

    const std::string plain = replyBytes(1);
    EXPECT_TRUE(_vx_client_reply(client, plain.data(), static_cast<int>(plain.size()), reply, false));
    EXPECT_EQ(reply.tag(), 1);
    EXPECT_EQ(reply.content(), nullptr);
    EXPECT_EQ(reply.contenttype(), 0);

    const std::string garbage("\x00\x00\x00\x01\xff\xff", 6);
    EXPECT_FALSE(_vx_client_reply(client, garbage.data(), static_cast<int>(garbage.size()), reply, false));
    EXPECT_EQ(reply.tag(), 0);
    EXPECT_EQ(pauses.seconds().size(), 1u);
}

// ---- the pass rule of a poll for every answer ----

// A pass ends at the first wait without a datagram, after PollPassDatagrams receives
// (failed ones count too), once its answers have built PollPassBytes, or after
// PollPassSeconds; the last wait is cut to the time left.
TEST(ClientPollPass, EndsAtSilenceOrAtItsLimits) {
    struct Row {
        const char* name;
        vxpoll::Received seen;  // what every receive sees
        int silenceAt;          // the receive (1-based) that sees silence, 0: never
        long long stepMs;       // the clock moves this much per receive
        int receives;
        std::vector<int> lastWaits;  // the waits of the last receives, newest last
    };
    const int most = vxlimit::PollPassDatagrams;
    const Row rows[] = {
        {"silence at once", vxpoll::Datagram, 1, 0, 1, {5000}},
        {"three answers then silence", vxpoll::Datagram, 4, 10, 4, {5000, 5000}},
        {"a steady sender", vxpoll::Datagram, 0, 0, most, {5000}},
        {"a steady stream of bad frames", vxpoll::Failed, 0, 0, most, {5000}},
        {"a slow steady sender", vxpoll::Datagram, 0, 1000, vxlimit::PollPassSeconds, {3000, 2000, 1000}},
        {"waits cut to the time left", vxpoll::Datagram, 0, 7000, 5, {5000, 2000}},
        {"answers past the byte bound", vxpoll::Full, 0, 0, 1, {5000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        long long now = 1000000;
        std::vector<int> waits;
        auto receive = [&](int ms) {
            waits.push_back(ms);
            now += row.stepMs;
            if (row.silenceAt > 0 && static_cast<int>(waits.size()) == row.silenceAt) return vxpoll::Silence;
            return row.seen;
        };
        EXPECT_EQ(vxpoll::pass(5000, receive, [&] { return now; }), row.receives);
        ASSERT_EQ(waits.size(), static_cast<size_t>(row.receives));
        ASSERT_GE(waits.size(), row.lastWaits.size());
        EXPECT_EQ(std::vector<int>(waits.end() - static_cast<long>(row.lastWaits.size()), waits.end()),
                  row.lastWaits);
    }
}

// ---- identity ----

TEST_F(ClientTest, CurrentUserIsThePasswordDatabaseNameOfTheRealUser) {
    passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(str(VxClient::currentuser()), pw->pw_name);
}

TEST(ClientIdentity, CurrentDomainIsTheConfiguredHostDomainOrADot) {
    EnvGuard env;
    env.unset("VX_DOMAIN");
    {
        ClientConfigFile file("");
        EXPECT_EQ(str(VxClient::currentdomain()), ".");
    }
    ClientConfigFile file("client_host_domain = studio.example\n");
    EXPECT_EQ(str(VxClient::currentdomain()), "studio.example");
}

// ---- exchanges that fail before anything is sent ----

TEST_F(ClientTest, ConverseWithoutHostChangesNothing) {
    RefusingPort refusing;
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    VxMessage request(101), reply;
    ASSERT_FALSE(client.converse(VxString("127.0.0.1"), refusing.port, request, reply));
    const int error = client.error()->integervalue();
    ASSERT_NE(error, -1);

    LogCapture log;
    EXPECT_FALSE(client.converse(VxString(), refusing.port, request, reply));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(str(client.lastcontact()), "127.0.0.1");
    EXPECT_EQ(client.error()->integervalue(), error);
    EXPECT_FALSE(client.transmit(VxString(), refusing.port, request));
    EXPECT_FALSE(client.telegram(VxString(), refusing.port, request));
    EXPECT_EQ(client.error()->integervalue(), error);
    EXPECT_TRUE(pauses.seconds().empty());
}

// A refused connection: converse logs the connect line and keeps the connection's error;
// transmit keeps the error silently; neither pauses.
TEST_F(ClientTest, RefusedConnectionLeavesTheConnectionsError) {
    RefusingPort refusing;
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    LogCapture log;
    VxMessage request(101), reply;
    EXPECT_FALSE(client.converse(VxString("127.0.0.1"), refusing.port, request, reply));
    EXPECT_EQ(client.error()->integervalue(), 35);
    EXPECT_NE(
        log.text().find("ERROR: unable to establish tcp connection with 127.0.0.1 - unable to connect to "
                        "host.\n"),
        std::string::npos)
        << log.text();
    client.error()->value(-1);
    EXPECT_FALSE(client.transmit(VxString("127.0.0.1"), refusing.port, request));
    EXPECT_EQ(client.error()->integervalue(), 35);
    EXPECT_EQ(str(client.lastcontact()), "127.0.0.1");
    EXPECT_TRUE(pauses.seconds().empty());
}

// A message that cannot be packed whole never leaves: every exchange fails as a failed
// send (error 14) and the peer receives nothing.
TEST_F(ClientTest, IncompletePackIsNeverSent) {
    int tcpPort = 0, udpPort = 0;
    int listener = boundSocket(SOCK_STREAM, tcpPort);
    int datagrams = boundSocket(SOCK_DGRAM, udpPort);
    ASSERT_GE(listener, 0);
    ASSERT_GE(datagrams, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    VxAddress loopback(0x7f000001);
    _vx_connection_broadcast(&loopback);

    VxClient client;
    srand(1);
    SleepRecorder pauses;
    LogCapture log;
    UnpackableRequest request;
    VxMessage reply;
    VxMessageList list;
    const VxString host("127.0.0.1");
    struct Exchange {
        const char* name;
        std::function<bool()> run;
        int socket;
    };
    const Exchange exchanges[] = {
        {"converse", [&] { return client.converse(host, tcpPort, request.message, reply); }, listener},
        {"transmit", [&] { return client.transmit(host, tcpPort, request.message); }, listener},
        {"telegram", [&] { return client.telegram(host, udpPort, request.message); }, datagrams},
        {"broadcast", [&] { return client.broadcast(udpPort, request.message); }, datagrams},
        {"poll", [&] { return client.poll(udpPort, request.message, reply); }, datagrams},
        {"poll list", [&] { return client.poll(udpPort, request.message, list); }, datagrams},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.name);
        client.error()->value(-1);
        EXPECT_FALSE(e.run());
        EXPECT_EQ(client.error()->integervalue(), 14);
        if (e.socket == listener) {
            // The connection was made and closed without a byte.
            ASSERT_TRUE(readable(listener, 2000));
            int peer = accept(listener, nullptr, nullptr);
            ASSERT_GE(peer, 0);
            char byte;
            EXPECT_EQ(recv(peer, &byte, 1, 0), 0);
            close(peer);
        } else {
            EXPECT_FALSE(readable(datagrams, 100));
        }
    }
    EXPECT_EQ(list.length(), 0);
    EXPECT_TRUE(pauses.seconds().empty());
    const std::string text = log.text();
    EXPECT_NE(text.find("ERROR: unable to transmit to 127.0.0.1 - unable to allocate memory for network "
                        "connection.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ERROR: unable to allocate memory for network connection.\n"), std::string::npos);
    _vx_connection_broadcast(nullptr);
    close(listener);
    close(datagrams);
}

// ---- the retrying loop ----

// Against a worker that is down, count+1 attempts, each logged behind the line prefix,
// and a marked retry line with a pause of 5 to 10 s between two attempts, never after
// the last.
TEST(ClientRetries, AttemptsAndPausesAgainstADeadWorker) {
    RefusingPort refusing;
    EnvGuard env;
    env.unset("VX_SUPERVISOR");
    env.unset("VX_DOMAIN");
    ClientConfigFile file("worker_port = " + std::to_string(refusing.port) + "\n");
    for (int count : {0, 1, 3}) {
        SCOPED_TRACE(count);
        VxClient client;
        srand(1);
        SleepRecorder pauses;
        LogCapture log;
        VxMessage request(206), reply;
        EXPECT_FALSE(client.converseWorkerWithRetries(VxString("127.0.0.1"), request, reply, count));
        std::vector<std::string> expected;
        ASSERT_EQ(pauses.seconds().size(), static_cast<size_t>(count));
        for (int i = 1; i <= count + 1; ++i) {
            expected.push_back("WARNING: converseWorker() attempt[" + std::to_string(i) + "/" +
                               std::to_string(count + 1) + "] to worker[127.0.0.1] failed (worker down?)");
            if (i <= count) {
                const int p = pauses.seconds()[static_cast<size_t>(i - 1)];
                EXPECT_GE(p, 5);
                EXPECT_LE(p, 10);
                expected.push_back("WARNING:: retrying in [" + std::to_string(p) + "] seconds.");
            }
        }
        std::vector<std::string> warnings;
        for (const std::string& line : markedLines(log.text()))
            if (line.rfind("WARNING", 0) == 0) warnings.push_back(line);
        EXPECT_EQ(warnings, expected);
    }
}

// ---- conversations with the loopback peer ----

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const VxString kLoopback("127.0.0.1");

// A peer, the client configuration naming it as the worker, and the client's own
// settings for farm domain, region and host domain.
struct PeerTest : ::testing::Test {
    PeerTest() {
        env.unset("VX_SUPERVISOR");
        env.unset("VX_DOMAIN");
        config.reset(
            new ClientConfigFile("worker_port = " + std::to_string(peer.port()) +
                                 "\nvx_domain = farm-a\nvx_region = east\nclient_host_domain = studio\n"));
        VxAddress loopback(0x7f000001);
        _vx_connection_broadcast(&loopback);
    }
    ~PeerTest() override { _vx_connection_broadcast(nullptr); }

    // The decoded request of each report.
    std::vector<VxMessage> decoded(size_t atLeast, int waitMs = 3000) {
        std::vector<VxMessage> out;
        for (const TestPeer::Request& r : peer.requests(atLeast, waitMs)) {
            out.emplace_back();
            EXPECT_TRUE(TestPeer::decode(r.payload, out.back()));
        }
        return out;
    }

    EnvGuard env;
    TestPeer peer;
    std::unique_ptr<ClientConfigFile> config;
};

}  // namespace

// What the peer decodes carries the sender's identity: the password database's name of
// the real user, the host domain, the MAC address, the farm domain (the client's override
// when set, else the configured one), the region and the message's own tag and version.
TEST_F(PeerTest, RequestCarriesTheSendersIdentity) {
    ASSERT_TRUE(peer.ok());
    peer.onConnection(PeerAction::reply(1));
    peer.start();
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    VxMessage request(101), reply;
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    client.setDomain(VxString("farm-b"));
    ASSERT_TRUE(client.telegramWorker(kLoopback, request));

    const std::vector<VxMessage> seen = decoded(2);
    ASSERT_EQ(seen.size(), 2u);
    passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const char* farms[] = {"farm-a", "farm-b"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].tag(), 101);
        EXPECT_EQ(str(seen[i].user()), pw->pw_name);
        EXPECT_EQ(str(seen[i].domain()), "studio");
        EXPECT_EQ(seen[i].macaddress().value(), VxConnection::primarymacaddress().value());
        EXPECT_EQ(str(seen[i].vexodomain()), farms[i]);
        EXPECT_EQ(str(seen[i].vexoregion()), "east");
        EXPECT_EQ(seen[i].version(), 530);
    }
    EXPECT_EQ(reply.address().value(), VxAddress(0x7f000001).value());
}

// The configuration file is kept once it has settled; the request stamped from the kept
// file has the very bytes of one stamped after the file was read again, and a changed
// file (here at the same size) is stamped from the next exchange on.
TEST_F(PeerTest, StampedRequestIsTheSameWhetherTheConfigurationIsKeptOrReadAgain) {
    ASSERT_TRUE(peer.ok());
    for (int i = 0; i < 4; ++i)
        peer.onConnection(PeerAction::reply(1));
    peer.start();
    auto rewrite = [this](const char* farm) {
        config.reset();
        config.reset(new ClientConfigFile("worker_port = " + std::to_string(peer.port()) + "\nvx_domain = " +
                                          farm + "\nvx_region = east\nclient_host_domain = studio\n"));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));  // the file settles
    VxClient client;
    VxMessage request(101), reply;
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    rewrite("farm-a");  // the same text: read again
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    rewrite("farm-c");
    VxClient later;
    ASSERT_TRUE(later.converse(kLoopback, peer.port(), request, reply));

    const std::vector<TestPeer::Request> seen = peer.requests(4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].payload == seen[1].payload);
    EXPECT_TRUE(seen[0].payload == seen[2].payload);
    const char* farms[] = {"farm-a", "farm-a", "farm-a", "farm-c"};
    for (size_t i = 0; i < seen.size(); ++i) {
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(seen[i].payload, m));
        EXPECT_EQ(str(m.vexodomain()), farms[i]) << i;
        EXPECT_EQ(str(m.domain()), "studio") << i;
    }
}

// Tags 1, 3, 4 and 7 are successes the caller reads; 0 and 5 fail after a pause of 1 to
// 10 s, 5 also setting rejected() (cleared by the next converse) and logging the host.
TEST_F(PeerTest, ConverseFollowsTheReplyTag) {
    ASSERT_TRUE(peer.ok());
    struct Row {
        int tag;
        bool result;
    };
    const Row rows[] = {{1, true}, {3, true}, {4, true}, {7, true}, {0, false}, {5, false}, {1, true}};
    for (const Row& row : rows)
        peer.onConnection(
            PeerAction::reply(row.tag, row.tag == 7 ? new VxHostname(VxString("other")) : nullptr));
    peer.start();
    VxClient client;
    srand(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        SleepRecorder pauses;
        LogCapture log;
        VxMessage request(101), reply;
        EXPECT_EQ(client.converse(kLoopback, peer.port(), request, reply), row.result);
        EXPECT_EQ(reply.tag(), row.tag);
        EXPECT_EQ(client.rejected(), row.tag == 5);
        EXPECT_EQ(pauses.seconds().size(), row.result ? 0u : 1u);
        for (int p : pauses.seconds()) {
            EXPECT_GE(p, 1);
            EXPECT_LE(p, 10);
        }
        EXPECT_EQ(log.text(), row.tag == 5
                                  ? "ERROR: max connections reached for 127.0.0.1 - connection rejected.\n"
                                  : "");
        EXPECT_EQ(str(client.lastcontact()), "127.0.0.1");
    }
}

// Replies that are not a sound frame fail within the step time-out, logging the receive
// line with the connection's error and keeping that error; nothing large is allocated for
// a header that announces a gigabyte.
TEST_F(PeerTest, HostileRepliesFailWithinTheStepTimeout) {
    ASSERT_TRUE(peer.ok());
    VxMessage sound(1);
    const std::string frame = frameOf(packedMessage(sound));
    struct Row {
        const char* name;
        PeerAction action;
    };
    const Row rows[] = {
        {"garbage", PeerAction::raw(std::string("garbage that is no frame at all"))},
        {"a 1 GiB header", PeerAction::raw(frameHeader(1 << 30, 1 << 30))},
        {"a cut frame", PeerAction::closeAfter(frame, static_cast<int>(frame.size()) - 3)},
        {"close at once", PeerAction::closeNow()},
        {"a stall past the step time-out", PeerAction::stall(25000)},
    };
    for (const Row& row : rows)
        peer.onConnection(row.action);
    peer.lifetime(30);
    peer.start();
    VxClient client;
    srand(1);
    client.conversetimeout(1000);  // each step waits max(1000, T/5) ms
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SleepRecorder pauses;
        LogCapture log;
        g_largestArray = 0;
        VxMessage request(101), reply;
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(client.converse(kLoopback, peer.port(), request, reply));
        EXPECT_LT(secondsSince(start), 10.0);  // one 1 s step, not the 25 s stall
        EXPECT_LE(g_largestArray.load(), 1u << 20);
        const int error = client.error()->integervalue();
        EXPECT_NE(error, -1);
        const std::string text = log.text();
        const std::string reason = str(client.error()->value());
        const std::string line = "ERROR: unable to receive from 127.0.0.1 - " + reason + ".\n";
        const std::string sendLine = "ERROR: unable to transmit to 127.0.0.1 - " + reason + ".\n";
        EXPECT_TRUE(text.find(line) != std::string::npos || text.find(sendLine) != std::string::npos) << text;
        EXPECT_TRUE(pauses.seconds().empty());
    }
}

// The one-way sends reach the peer (TCP, datagram, broadcast) and each leaves the
// connection's error in the client, also when it succeeded.
TEST_F(PeerTest, OneWaySendsReachThePeerAndCopyTheError) {
    ASSERT_TRUE(peer.ok());
    peer.start();
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    VxMessage a(301), b(302), c(303), d(304);
    struct Row {
        const char* name;
        std::function<bool()> send;
    };
    const Row rows[] = {
        {"transmit", [&] { return client.transmit(kLoopback, peer.port(), a); }},
        {"telegram", [&] { return client.telegram(kLoopback, peer.port(), b); }},
        {"broadcast", [&] { return client.broadcast(peer.port(), c); }},
        {"transmitWorker", [&] { return client.transmitWorker(kLoopback, d); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client.error()->value(35);
        EXPECT_TRUE(row.send());
        EXPECT_EQ(client.error()->integervalue(), -1);
    }
    std::vector<TestPeer::Request> seen = peer.requests(4, 3000);
    ASSERT_EQ(seen.size(), 4u);
    int tcp = 0, udp = 0;
    std::vector<int> tags;
    for (const TestPeer::Request& r : seen) {
        (r.kind == 1 ? tcp : udp)++;
        VxMessage m;
        ASSERT_TRUE(TestPeer::decode(r.payload, m));
        tags.push_back(m.tag());
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int>{301, 302, 303, 304}));
    EXPECT_EQ(tcp, 2);
    EXPECT_EQ(udp, 2);
    EXPECT_TRUE(pauses.seconds().empty());
}

// A worker that rejects every attempt: converse pauses after each rejection, so the loop
// adds no retry pause and no retry line of its own, yet makes every attempt.
TEST_F(PeerTest, RejectedAttemptsGetNoRetryPause) {
    ASSERT_TRUE(peer.ok());
    for (int i = 0; i < 3; ++i)
        peer.onConnection(PeerAction::reply(5));
    peer.start();
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    LogCapture log;
    VxMessage request(206), reply;
    EXPECT_FALSE(client.converseWorkerWithRetries(kLoopback, request, reply, 2));
    EXPECT_TRUE(client.rejected());
    EXPECT_EQ(peer.requests(3).size(), 3u);
    ASSERT_EQ(pauses.seconds().size(), 3u);  // one per rejection
    for (int p : pauses.seconds())
        EXPECT_LE(p, 10);
    const std::string text = log.text();
    EXPECT_EQ(text.find("retrying"), std::string::npos);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(text.find("WARNING: converseWorker() attempt[" + std::to_string(i) +
                            "/3] to worker[127.0.0.1] failed (worker down?)\n"),
                  std::string::npos);
}

// A retry succeeds at the first good answer.
TEST_F(PeerTest, RetriesStopAtTheFirstSuccess) {
    ASSERT_TRUE(peer.ok());
    peer.onConnection(PeerAction::raw("x")).onConnection(PeerAction::reply(1));
    peer.start();
    VxClient client;
    srand(1);
    client.conversetimeout(1000);
    SleepRecorder pauses;
    VxMessage request(206), reply;
    EXPECT_TRUE(client.converseWorkerWithRetries(kLoopback, request, reply, 5));
    EXPECT_EQ(reply.tag(), 1);
    ASSERT_EQ(pauses.seconds().size(), 1u);
    EXPECT_GE(pauses.seconds()[0], 5);
    EXPECT_LE(pauses.seconds()[0], 10);
}

// One reply message used for two exchanges: after a redirect naming a host, a contentless
// answer leaves no content behind.
TEST_F(PeerTest, RedirectThenPlainAnswerLeavesNoContent) {
    ASSERT_TRUE(peer.ok());
    peer.onConnection(PeerAction::reply(7, new VxHostname(VxString("supervisor-2"))))
        .onConnection(PeerAction::reply(1));
    peer.start();
    VxClient client;
    srand(1);
    VxMessage request(101), reply;
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    ASSERT_NE(reply.content(), nullptr);
    ASSERT_TRUE(client.converse(kLoopback, peer.port(), request, reply));
    EXPECT_EQ(reply.tag(), 1);
    EXPECT_EQ(reply.content(), nullptr);
    EXPECT_EQ(reply.contenttype(), 0);
}

// A poll for one answer takes the first datagram: its tag decides as in converse, but a
// tag 0 pauses 1 to 20 s and a rejection logs the short line.
TEST_F(PeerTest, PollTakesTheFirstAnswer) {
    ASSERT_TRUE(peer.ok());
    peer.onDatagram(PeerAction::reply(1, new VxHostname(VxString("first"))))
        .onDatagram(PeerAction::reply(0))
        .onDatagram(PeerAction::reply(5));
    peer.start();
    VxClient client;
    srand(1);
    struct Row {
        int tag;
        bool result;
        int maxPause;
        const char* line;
    };
    const Row rows[] = {
        {1, true, 0, ""}, {0, false, 20, ""}, {5, false, 10, "ERROR: max connections reached.\n"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        SleepRecorder pauses;
        LogCapture log;
        VxMessage request(401), reply;
        EXPECT_EQ(client.poll(peer.port(), request, reply), row.result);
        EXPECT_EQ(reply.tag(), row.tag);
        EXPECT_EQ(reply.address().value(), VxAddress(0x7f000001).value());
        EXPECT_EQ(client.rejected(), row.tag == 5);
        ASSERT_EQ(pauses.seconds().size(), row.maxPause == 0 ? 0u : 1u);
        for (int p : pauses.seconds()) {
            EXPECT_GE(p, 1);
            EXPECT_LE(p, row.maxPause);
        }
        EXPECT_EQ(log.text(), row.line);
    }
}

// Every pass broadcasts to the poll's port, even when the answers come from another
// socket: six requests reach the listening socket, and with each answered twice twelve
// messages return. A pass waits 5 s for each answer and ends at the first silence.
TEST_F(PeerTest, PollForAllAnswers) {
    ASSERT_TRUE(peer.ok());
    for (int i = 0; i < 6; ++i)
        peer.onDatagram(PeerAction::reply(1).fromSecondSocket().twice());
    peer.start();
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    WaitRecorder waits;
    VxMessage request(401);
    VxMessageList list;
    EXPECT_TRUE(client.poll(peer.port(), request, list));
    EXPECT_EQ(peer.requests(6).size(), 6u);
    ASSERT_EQ(list.length(), 12);
    for (int i = 0; i < list.length(); ++i) {
        EXPECT_EQ(list.get(i)->tag(), 1);
        EXPECT_EQ(list.get(i)->address().value(), VxAddress(0x7f000001).value());
    }
    // Twelve answers and six silences, every one waited for with the full 5 s.
    EXPECT_EQ(waits.waits(), std::vector<int>(18, 5000));
    EXPECT_TRUE(pauses.seconds().empty());
}

// The list keeps what the answers' tags allow: tags 0 and 5 are dropped without a pause
// or the rejected flag, and a poll that kept nothing fails with the receive time-out.
TEST_F(PeerTest, PollForAllAnswersDropsEmptyAndRejectingTags) {
    ASSERT_TRUE(peer.ok());
    struct Row {
        const char* name;
        std::vector<int> answers;  // the tag answering each pass's broadcast
        std::vector<int> kept;
    };
    const Row rows[] = {
        {"mixed", {1, 0, 5, 3, 5, 7}, {1, 3, 7}},
        {"only refusals", {0, 5, 0, 5, 0, 5}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestPeer answering;
        ASSERT_TRUE(answering.ok());
        for (int tag : row.answers)
            answering.onDatagram(PeerAction::reply(tag));
        answering.start();
        VxClient client;
        srand(1);
        SleepRecorder pauses;
        WaitRecorder waits;
        LogCapture log;
        VxMessage request(401);
        VxMessageList list;
        EXPECT_EQ(client.poll(answering.port(), request, list), !row.kept.empty());
        std::vector<int> tags;
        for (int i = 0; i < list.length(); ++i)
            tags.push_back(list.get(i)->tag());
        EXPECT_EQ(tags, row.kept);
        EXPECT_FALSE(client.rejected());
        EXPECT_TRUE(pauses.seconds().empty());
        EXPECT_EQ(waits.waits(), std::vector<int>(12, 5000));
        EXPECT_EQ(log.text(), row.kept.empty() ? "ERROR: udp receive socket timed out.\n" : "");
    }
}

// A pass ends at its time bound however busy the senders are, and its last wait stops at
// that bound: with every wait costing 28 s of the poll's clock, each pass takes one answer
// with the full wait and the second with the 2 s left; with 31 s, one answer a pass.
TEST_F(PeerTest, PollPassesEndAtTheirTimeBound) {
    struct Row {
        long long chargeMs;
        std::vector<int> passWaits;
        int listed;
    };
    const Row rows[] = {{28000, {5000, 2000}, 12}, {31000, {5000}, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chargeMs);
        TestPeer answering;
        ASSERT_TRUE(answering.ok());
        for (int i = 0; i < 6; ++i)
            answering.onDatagram(PeerAction::reply(1).twice());
        answering.start();
        VxClient client;
        srand(1);
        // Every receive here meets an answer already sent, so a long real wait costs
        // nothing and keeps a slow peer from turning a receive into silence.
        WaitRecorder waits(1000, row.chargeMs);
        VxMessage request(401);
        VxMessageList list;
        EXPECT_TRUE(client.poll(answering.port(), request, list));
        std::vector<int> expected;
        for (int pass = 0; pass < 6; ++pass)
            expected.insert(expected.end(), row.passWaits.begin(), row.passWaits.end());
        EXPECT_EQ(waits.waits(), expected);
        EXPECT_EQ(list.length(), row.listed);
    }
}

// Nobody answers: six broadcasts, each followed by a 5 s wait, then the receive time-out
// in the log and the client's error.
TEST_F(PeerTest, UnansweredPoll) {
    ASSERT_TRUE(peer.ok());
    peer.start();
    VxClient client;
    srand(1);
    SleepRecorder pauses;
    WaitRecorder waits(20);
    LogCapture log;
    VxMessage request(401), reply;
    EXPECT_FALSE(client.poll(peer.port(), request, reply));
    EXPECT_EQ(waits.waits(), std::vector<int>(6, 5000));
    EXPECT_EQ(peer.requests(6).size(), 6u);
    EXPECT_EQ(client.error()->integervalue(), 28);
    EXPECT_EQ(log.text(), "ERROR: udp receive socket timed out.\n");
    EXPECT_TRUE(pauses.seconds().empty());
}

// A signal that ends a poll's wait with a give-up ends the poll with that pass: one
// broadcast of the six, the receive time-out as the error, and no wait of 5 s.
TEST_F(PeerTest, APollWhoseWaitGaveUpToASignalEndsAtOnce) {
    ASSERT_TRUE(peer.ok());
    peer.start();
    const struct {
        const char* form;
        std::function<bool(VxClient&, VxMessage&)> poll;
    } rows[] = {
        {"first answer",
         [this](VxClient& client, VxMessage& request) {
             VxMessage reply;
             return client.poll(peer.port(), request, reply);
         }},
        {"every answer",
         [this](VxClient& client, VxMessage& request) {
             VxMessageList list;
             return client.poll(peer.port(), request, list);
         }},
    };
    size_t sent = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        VxClient client;
        InterruptQuestion question(true);
        LogCapture log;
        VxMessage request(401);
        const auto start = Clock::now();
        {
            AlarmEvery alarm(100);
            EXPECT_FALSE(row.poll(client, request));
        }
        EXPECT_LT(secondsSince(start), 2.5);
        EXPECT_EQ(question.count(), 1);
        EXPECT_EQ(client.error()->integervalue(), 28);
        sent += 1;
        EXPECT_EQ(peer.requests(sent + 1, 300).size(), sent);
    }
}
