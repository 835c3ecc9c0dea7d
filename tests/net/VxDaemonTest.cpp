#include "net/VxDaemon.h"

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxFile.h"
#include "core/VxStringList.h"
#include "net/VxClient.h"
#include "net/VxConnection.h"
#include "net/VxDaemonTesting.h"
#include "net/VxMessage.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/DaemonFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/SleepRecorder.h"
#include "tests/support/TempDir.h"

namespace {

// What the handlers of the test daemon were given.
struct Seen {
    int tag;
    std::string mac;
    int version;
    int connectionVersion;
    std::string raw;  // what a raw connection carried
};

// A daemon that records what its handlers get, optionally answers each admitted message
// with a tag of its own, and can report each message as a line through a pipe (when it
// runs in a child process).
class RecordingDaemon : public VxDaemon {
public:
    std::vector<Seen> seen;
    int replyTag = 0;
    int lineFd = -1;

    void eventhandler(int tag, VxMessage& message, VxConnection& connection) override {
        seen.push_back({tag, str(message.macaddress().value()), message.version(), connection.version(), ""});
        if (lineFd >= 0) {
            std::string line = std::to_string(tag) + " " + str(message.macaddress().value()) + " " +
                               std::to_string(message.version()) + "\n";
            if (::write(lineFd, line.data(), line.size()) < 0) return;
        }
        if (replyTag != 0) {
            VxMessage answer(replyTag);
            answer.macaddress(VxMacAddress(VxString("11:22:33:44:55:66")));
            reply(answer, connection);
        }
    }
    void connhandler(VxConnection& connection) override {
        int length = 0;
        char* bytes = connection.receive(length);
        seen.push_back(
            {-1, "", 0, 0, bytes != nullptr ? std::string(bytes, static_cast<size_t>(length)) : ""});
        delete[] bytes;
    }

    std::vector<int> tags() const {
        std::vector<int> all;
        for (const Seen& s : seen)
            all.push_back(s.tag);
        return all;
    }
};

// A recording daemon on a loopback TCP port whose loop, eventloop(1), runs in a child
// process and reports each admitted message as a line through a pipe. The child's exit
// status is 0 when the loop returned what was expected.
struct DaemonInChild {
    LinePipe lines;
    int port = 0;
    std::unique_ptr<ChildProcess> child;

    DaemonInChild(int replyTag, int expected) {
        RecordingDaemon daemon;
        daemon.replyTag = replyTag;
        if (daemon.openport(LoopbackHostOrder, 0) != 1) return;
        daemon.timeout(10000);
        port = daemon.port(0);
        child.reset(new ChildProcess([&] {
            daemon.lineFd = lines.write;
            return daemon.eventloop(1) == expected ? 0 : 1;
        }));
    }  // this process's copy of the port closes here
    bool started() const { return child && child->started(); }
    int wait() { return child ? child->wait() : -1; }
};

// A message received on a TCP connection from the client's side.
struct Received {
    bool arrived = false;
    int tag = -1;
    int version = -1;
    std::string mac;
};

Received receiveMessage(VxConnection& connection) {
    Received r;
    int length = 0;
    char* bytes = connection.receive(length);
    if (bytes == nullptr) return r;
    VxMessage m;
    m.unpack(bytes, length);
    delete[] bytes;
    r.arrived = true;
    r.tag = m.tag();
    r.version = m.version();
    r.mac = str(m.macaddress().value());
    return r;
}

bool sendMessage(VxConnection& connection, std::string bytes) {
    return connection.send(&bytes[0], static_cast<int>(bytes.size())) > 0;
}

}  // namespace

TEST(VxDaemonTest, BlankMacIsMadeFromThePeerAddress) {
    const struct {
        const char* peer;
        const char* mac;
    } cases[] = {
        {"10.1.2.200", "EE:EE:0A:01:02:C8"}, {"192.168.1.20", "EE:EE:C0:A8:01:14"},
        {"127.0.0.1", "EE:EE:7F:00:00:01"},  {"255.255.255.255", "EE:EE:FF:FF:FF:FF"},
        {"0.0.0.0", "EE:EE:00:00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        EXPECT_EQ(str(VxDaemon::blankmac(VxAddress(VxString(c.peer))).value()), c.mac);
    }
}

TEST(VxDaemonTest, AdmissionRules) {
    const struct {
        int tag;
        const char* farmDomain;
        int flags;
        VxDaemon::Admission expected;
    } cases[] = {
        {0, "farm", 0, VxDaemon::EmptyTag},
        {0, "", 0x80, VxDaemon::EmptyTag},  // the empty tag is judged first
        {1101, "", 0, VxDaemon::Admitted},
        {1101, "", 0x80, VxDaemon::NoFarmDomain},
        {1101, "", 0x7F, VxDaemon::Admitted},  // other flags leave the domain free
        {1101, "farm", 0x80, VxDaemon::Admitted},
        {-3, "", 0, VxDaemon::Admitted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " '" + c.farmDomain + "' " + std::to_string(c.flags));
        VxMessage m(c.tag);
        m.vexodomain(VxString(c.farmDomain));
        EXPECT_EQ(VxDaemon::admission(m, c.flags), c.expected);
    }
}

// The received bytes are unpacked into a message preset to version 350; what passes
// admission reaches the handler with a MAC address and the connection takes its version.
TEST(VxDaemonTest, ReceivedBytesThroughAdmissionToTheHandler) {
    // Tag 1101 without a version field (nor anything else).
    const std::string noVersion = RecordBytes().integer(1, 1101).packed();
    const struct {
        const char* name;
        std::string bytes;
        int flags;
        bool handled;
        const char* mac;
        int version;
    } cases[] = {
        {"blank MAC", packedMessage(1101), 0, true, "EE:EE:0A:01:02:C8", VxMessage::Version},
        {"own MAC kept", packedMessage(1101, "00:1B:63:84:45:E6"), 0, true, "00:1B:63:84:45:E6",
         VxMessage::Version},
        {"zero MAC is blank", packedMessage(1101, "00:00:00:00:00:00"), 0, true, "EE:EE:0A:01:02:C8",
         VxMessage::Version},
        {"version from the message", packedMessage(1101, "", "", nullptr, 12), 0, true, "EE:EE:0A:01:02:C8",
         12},
        {"no version field", noVersion, 0, true, "EE:EE:0A:01:02:C8", 350},
        {"tag 0 dropped", packedMessage(0), 0, false, "", 0},
        {"no bytes", std::string(), 0, false, "", 0},
        {"no farm domain", packedMessage(1101), 0x80, false, "", 0},
        {"farm domain", packedMessage(1101, "", "farm"), 0x80, true, "EE:EE:0A:01:02:C8", VxMessage::Version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDaemon daemon;
        VxConnection datagrams(-1, 2, 30000);
        datagrams.address(VxAddress(VxString("10.1.2.200")));
        datagrams.version(-7);
        std::string bytes = c.bytes;
        const int handled = _vx_daemon_message(daemon, bytes.empty() ? nullptr : &bytes[0],
                                               static_cast<int>(bytes.size()), datagrams, c.flags);
        EXPECT_EQ(handled, c.handled ? 1 : 0);
        ASSERT_EQ(daemon.seen.size(), c.handled ? 1u : 0u);
        if (!c.handled) {
            EXPECT_EQ(datagrams.version(), -7);
            continue;
        }
        EXPECT_EQ(daemon.seen[0].tag, 1101);
        EXPECT_EQ(daemon.seen[0].mac, c.mac);
        EXPECT_EQ(daemon.seen[0].version, c.version);
        EXPECT_EQ(daemon.seen[0].connectionVersion, c.version);
    }
}

// Datagrams queued on the daemon's UDP port, then served in this process.
TEST(VxDaemonTest, CountedAndLimitedLoops) {
    const struct {
        const char* name;
        std::vector<int> tags;
        int n;
        int sizelimit;
        int result;
        std::vector<int> handled;
        bool leftWaiting;
    } cases[] = {
        {"no wait at all", {1}, 0, -1, 0, {}, true},
        {"quiet wait after two", {1, 2}, 3, -1, 0, {1, 2}, false},
        {"two of two", {1, 2}, 2, -1, 2, {1, 2}, false},
        {"two of three", {1, 2, 3}, 2, -1, 2, {1, 2}, true},
        {"tag 0 not counted", {1, 0, 2}, 3, -1, 2, {1, 2}, false},
        {"size limit 0 ends after one", {1, 2}, -1, 0, 1, {1}, true},
        {"size limit 0 after a dropped one", {0, 2}, -1, 0, 0, {}, true},
        {"size limit not reached", {1, 2}, 3, 1 << 30, 0, {1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SizeLimitGuard limit(c.sizelimit);
        RecordingDaemon daemon;
        ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0, 2), 1);
        daemon.timeout(100);
        for (int tag : c.tags)
            ASSERT_TRUE(sendDatagram(daemon.port(0), packedMessage(tag)));
        EXPECT_EQ(daemon.eventloop(c.n), c.result);
        EXPECT_EQ(daemon.tags(), c.handled);
        EXPECT_EQ(daemon.ready(-1), c.leftWaiting ? 1 : 0);
    }
}

TEST(VxDaemonTest, BlankMacEndToEndFromLoopback) {
    RecordingDaemon daemon;
    ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0, 2), 1);
    daemon.timeout(2000);
    ASSERT_TRUE(sendDatagram(daemon.port(0), packedMessage(1104, "", "", nullptr, 400)));
    EXPECT_EQ(daemon.eventloop(1), 1);
    ASSERT_EQ(daemon.seen.size(), 1u);
    EXPECT_EQ(daemon.seen[0].mac, "EE:EE:7F:00:00:01");
    EXPECT_EQ(daemon.seen[0].connectionVersion, 400);
}

TEST(VxDaemonTest, FailedWaitEndsTheLoop) {
    LogCapture log;
    RecordingDaemon daemon;
    ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0, 2), 1);
    daemon.timeout(-1);  // the wait itself fails
    EXPECT_EQ(daemon.eventloop(-1), -1);
    EXPECT_EQ(daemon.status(), -1);
    EXPECT_EQ(log.text(), "ERROR: " + str(daemon.error()->value()) + "\n");
}

// With restrict_domain set, a message naming no farm domain never reaches the handler:
// a connected peer is answered with tag 0 and a warning is logged, a datagram sender
// gets nothing.
TEST(VxDaemonTest, RestrictedDomainDropsMessagesWithoutOne) {
    ClientConfigFile config("client_flags = restrict_domain\n");
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        LogCapture log;
        RecordingDaemon daemon;
        ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0, kind), 1);
        daemon.timeout(2000);
        VxConnection client(VxString("127.0.0.1"), daemon.port(0), kind, 2000);
        ASSERT_TRUE(sendMessage(client, packedMessage(1101)));
        EXPECT_EQ(daemon.eventloop(1), 0);
        EXPECT_TRUE(daemon.seen.empty());
        if (kind == 1) {
            Received r = receiveMessage(client);
            EXPECT_TRUE(r.arrived);
            EXPECT_EQ(r.tag, 0);
            EXPECT_EQ(log.text(), "WARNING: ignoring undefined domain communication - 127.0.0.1\n");
        } else {
            EXPECT_FALSE(readableWithin(client.sock(), 200));
            EXPECT_EQ(log.text(), "");
        }

        // A message that names its farm domain passes.
        VxConnection second(VxString("127.0.0.1"), daemon.port(0), kind, 2000);
        ASSERT_TRUE(sendMessage(second, packedMessage(1101, "", "farm")));
        EXPECT_EQ(daemon.eventloop(1), 1);
        EXPECT_EQ(daemon.tags(), std::vector<int>{1101});
    }
}

// The client in this process converses with a daemon in a child: the refusal (tag 0)
// makes the conversation fail after its pause, and the handler never hears of it.
TEST(VxDaemonTest, RestrictedDomainTcpClientFailsAfterPause) {
    ClientConfigFile config("client_flags = restrict_domain\n");
    DaemonInChild daemon(0, 0);
    ASSERT_TRUE(daemon.started());

    SleepRecorder pauses;
    VxClient client;
    VxMessage request(1101);
    VxMessage reply;
    EXPECT_FALSE(client.converse(VxString("127.0.0.1"), daemon.port, request, reply));
    EXPECT_FALSE(client.rejected());
    ASSERT_EQ(pauses.seconds().size(), 1u);
    EXPECT_GE(pauses.seconds()[0], 1);
    EXPECT_LE(pauses.seconds()[0], 10);
    EXPECT_EQ(daemon.wait(), 0);
    EXPECT_EQ(daemon.lines.drain(), "");
}

// A conversation end to end: the handler sees the client's message and the answer that
// reply() sends carries this machine's primary MAC address, whatever the handler set.
TEST(VxDaemonTest, ClientConversationWithDaemonInChild) {
    DaemonInChild daemon(1, 1);
    ASSERT_TRUE(daemon.started());

    VxClient client;
    VxMessage request(1101);
    request.version(420);
    VxMessage reply;
    EXPECT_TRUE(client.converse(VxString("127.0.0.1"), daemon.port, request, reply));
    EXPECT_EQ(reply.tag(), 1);
    EXPECT_EQ(str(reply.macaddress().value()), str(VxConnection::primarymacaddress().value()));
    EXPECT_EQ(daemon.wait(), 0);
    const VxMacAddress stamped = VxClient::currentmacaddress();
    const std::string mac = stamped.blank() ? "EE:EE:7F:00:00:01" : str(stamped.value());
    EXPECT_EQ(daemon.lines.drain(), "1101 " + mac + " 420\n");
}

TEST(VxDaemonTest, RawConnectionsGoToConnhandler) {
    RecordingDaemon daemon;
    ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0, 4), 1);
    daemon.timeout(2000);
    {
        VxConnection raw(VxString("127.0.0.1"), daemon.port(0), 4, 2000);
        ASSERT_TRUE(raw.active());
        std::string text = "not a frame\n";
        ASSERT_EQ(raw.send(&text[0], static_cast<int>(text.size())), static_cast<int>(text.size()));
    }  // closed: the raw read ends at once
    EXPECT_EQ(daemon.eventloop(1), 1);
    ASSERT_EQ(daemon.seen.size(), 1u);
    EXPECT_EQ(daemon.seen[0].tag, -1);  // connhandler, not eventhandler
    EXPECT_EQ(daemon.seen[0].raw, "not a frame\n");
}

TEST(VxDaemonTest, ReplyStampsThePrimaryMac) {
    RecordingDaemon daemon;
    ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0), 1);
    daemon.timeout(2000);
    daemon.replyTag = 3;
    VxConnection client(VxString("127.0.0.1"), daemon.port(0), 1, 2000);
    ASSERT_TRUE(sendMessage(client, packedMessage(1101)));
    EXPECT_EQ(daemon.eventloop(1), 1);
    Received r = receiveMessage(client);
    ASSERT_TRUE(r.arrived);
    EXPECT_EQ(r.tag, 3);
    EXPECT_EQ(r.mac, str(VxConnection::primarymacaddress().value()));
}

namespace {

// A content that stores itself into itself, so no message holding it packs completely.
struct SelfStoring : VxPack {
    int type() override { return 55; }
    void encode() override { store(1, *this); }
};

}  // namespace

// reply(): 1 when bytes went; 0 with a logged line when the send failed; 0 and nothing
// sent when the message could not be wholly packed.
TEST(VxDaemonTest, ReplyOutcomes) {
    RecordingDaemon daemon;
    {
        LogCapture log;
        VxConnection unconnected;
        VxMessage m(1);
        EXPECT_EQ(daemon.reply(m, unconnected), 0);
        EXPECT_EQ(log.text(), "ERROR: unable to reply - " + str(unconnected.error()->value()) + "\n");
    }
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        LogCapture log;
        SocketPair pair;
        VxConnection ours(pair.takeA(), 1, 2000);
        SelfStoring broken;
        VxMessage m(1);
        if (!whole) m.content(&broken);
        EXPECT_EQ(daemon.reply(m, ours), whole ? 1 : 0);
        m.content(nullptr);
        EXPECT_EQ(readableWithin(pair.b, 100), whole);
        EXPECT_EQ(log.text(), "");
    }
}

// reject() answers a waiting connection of a class-2 row with tag 5, version 350.
TEST(VxDaemonTest, RejectAnswersAWaitingClassTwoConnection) {
    const struct {
        const char* name;
        int kind;
        int mask;
        bool connect;
        int result;
        bool answered;
    } cases[] = {
        {"tcp class 2", 1, 2, true, 1, true},
        {"nothing waiting", 1, 2, false, 0, false},
        {"raw class 2", 4, 2, true, 0, false},
        {"class 1 only", 1, 1, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDaemon daemon;
        daemon.addport(LoopbackHostOrder, 0, 0, c.kind, c.mask);
        ASSERT_EQ(daemon.openport(), 1);
        daemon.timeout(4321);
        VxConnection client(VxString("127.0.0.1"), daemon.port(0), c.connect ? c.kind : 0, 2000);
        if (c.connect) {
            ASSERT_TRUE(client.active());
            ASSERT_TRUE(c.kind == 4 ? client.send(const_cast<char*>("x"), 1) == 1
                                    : sendMessage(client, packedMessage(1101)));
            for (int i = 0; i < 200 && daemon.ready(-1) == 0; ++i)
                pauseMs(10);
        }
        VxAddress peer(VxString("1.2.3.4"));
        EXPECT_EQ(daemon.reject(peer), c.result);
        EXPECT_EQ(daemon.timeout(), 4321);
        const bool taken = c.connect && c.mask == 2;
        EXPECT_EQ(str(peer.stringvalue()), taken ? "127.0.0.1" : "1.2.3.4");
        if (c.kind == 1 && c.connect && c.mask == 2) {
            Received r = receiveMessage(client);
            EXPECT_EQ(r.arrived, c.answered);
            EXPECT_EQ(r.tag, 5);
            EXPECT_EQ(r.version, 350);
        }
        EXPECT_TRUE(daemon.seen.empty());
    }
}

// A client whose conversation a daemon in a child rejects sees rejected().
TEST(VxDaemonTest, RejectedClientSeesRejected) {
    RecordingDaemon daemon;
    daemon.addport(LoopbackHostOrder, 0, 0, 1, 2);
    ASSERT_EQ(daemon.openport(), 1);
    const int port = daemon.port(0);
    ChildProcess child([&] {
        for (int i = 0; i < 1000 && daemon.ready(2) == 0; ++i)
            pauseMs(10);
        VxAddress peer;
        return daemon.reject(peer) == 1 && peer.stringvalue() == VxString("127.0.0.1") ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    daemon.release();

    LogCapture log;
    SleepRecorder pauses;
    VxClient client;
    VxMessage request(1101);
    VxMessage reply;
    EXPECT_FALSE(client.converse(VxString("127.0.0.1"), port, request, reply));
    EXPECT_TRUE(client.rejected());
    EXPECT_EQ(reply.tag(), 5);
    EXPECT_EQ(pauses.seconds().size(), 1u);
    EXPECT_EQ(child.wait(), 0);
}

// A port that stays taken: the bind is retried every 10 s for 600 s, then the opening is
// reported and 0 returned; the process goes on.
TEST(VxDaemonTest, OpenportOnATakenPortReportsAndReturns) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        int port = 0;
        const int taken = boundSocket(kind == 1 ? SOCK_STREAM : SOCK_DGRAM, port);
        ASSERT_GE(taken, 0);
        if (kind == 1) {
            ASSERT_EQ(::listen(taken, 1), 0);
        }
        LogCapture log;
        SleepRecorder pauses;
        RecordingDaemon daemon;
        EXPECT_EQ(kind == 1 ? daemon.openport(LoopbackHostOrder, port)
                            : daemon.openport(LoopbackHostOrder, port, 2),
                  0);
        EXPECT_FALSE(daemon.active());
        EXPECT_EQ(pauses.seconds(), std::vector<int>(60, 10));
        const std::string text = log.text();
        const std::string last = "ERROR: " + str(daemon.error()->value()) + "\n";
        ASSERT_GE(text.size(), last.size());
        EXPECT_EQ(text.substr(text.size() - last.size()), last);
        EXPECT_EQ(last.find(kind == 1 ? "ERROR: tcp bind fail: " : "ERROR: udp bind fail: "), 0u);
        ::close(taken);
    }

    // An earlier row keeps the server active: a failing later opening gives 0 unreported.
    LogCapture log;
    RecordingDaemon daemon;
    ASSERT_EQ(daemon.openport(LoopbackHostOrder, 0), 1);
    EXPECT_EQ(daemon.openport(LoopbackHostOrder, 0), 0);
    EXPECT_TRUE(daemon.active());
    EXPECT_EQ(log.text(), "");
}

TEST(VxDaemonTest, FileComparisonOrdersNewestFirst) {
    TempDir dir;
    const struct {
        const char* name;
        long long time;
    } files[] = {{"old", 1000000}, {"new", 3000000}, {"mid", 2000000}, {"mid2", 2000000}};
    for (const auto& f : files) {
        const std::string p = dir.write(f.name, "x");
        struct utimbuf t = {static_cast<time_t>(f.time), static_cast<time_t>(f.time)};
        ASSERT_EQ(::utime(p.c_str(), &t), 0);
    }
    const VxString oldFile((dir / "old").c_str()), newFile((dir / "new").c_str()), mid((dir / "mid").c_str()),
        mid2((dir / "mid2").c_str()), missing((dir / "missing").c_str());
    const struct {
        const VxString* a;
        const VxString* b;
        int expected;
    } cases[] = {
        {&oldFile, &newFile, 1}, {&newFile, &oldFile, -1}, {&mid, &mid2, 0},
        {&missing, &oldFile, 1}, {&mid, &mid, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(*c.a) + " " + str(*c.b));
        EXPECT_EQ(vx_daemon_filecmp(c.a, c.b), c.expected);
    }
}

// Weekly log files with set times; the daemon, in a child (it reopens its standard
// streams), keeps the newest count of them and announces each removal in its log.
TEST(VxDaemonTest, ManageLogsKeepsTheNewestWeeklyFiles) {
    const struct {
        int count;
        std::vector<std::string> kept;
        std::vector<std::string> removed;  // in the order announced
    } cases[] = {
        {2, {"3", "40"}, {"0", "7", "52"}},
        {0, {}, {"3", "40", "0", "7", "52"}},
        {9, {"0", "3", "7", "40", "52"}, {}},
    };
    // Week suffix and modification time: newest first is 3, 40, 0, 7, 52.
    const struct {
        const char* week;
        long long time;
    } weeks[] = {{"0", 1300000}, {"3", 1500000}, {"7", 1200000}, {"40", 1400000}, {"52", 1100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        TempDir dir;
        const std::string base = dir / "daemon.log";
        for (const auto& w : weeks) {
            const std::string p = dir.write(std::string("daemon.log.") + w.week, "old log\n");
            struct utimbuf t = {static_cast<time_t>(w.time), static_cast<time_t>(w.time)};
            ASSERT_EQ(::utime(p.c_str(), &t), 0);
        }
        dir.write("daemon.log.53", "not weekly\n");
        LogCapture earlier;
        ChildProcess child([&] {
            RecordingDaemon daemon;
            daemon.redirectOutput(VxString(base.c_str()), c.count);
            daemon.manageLogs();
            return 0;
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(), 0);

        std::vector<std::string> kept;
        for (const auto& w : weeks)
            if (VxFile::exists(VxString((base + "." + w.week).c_str()))) kept.push_back(w.week);
        std::vector<std::string> expectedKept = c.kept;
        std::sort(expectedKept.begin(), expectedKept.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, expectedKept);
        EXPECT_TRUE(VxFile::exists(VxString((base + ".53").c_str())));

        // Each removal line has the log's line prefix, "INFO: removing log file: " and the name.
        const std::string log = TempDir::read(base);
        std::vector<std::string> announced;
        const std::string marker = "]: INFO: removing log file: ";
        for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            announced.push_back(log.substr(start, log.find('\n', start) - start));
        }
        std::vector<std::string> expectedAnnounced;
        for (const std::string& week : c.removed)
            expectedAnnounced.push_back(base + "." + week);
        EXPECT_EQ(announced, expectedAnnounced);
    }
}

// redirectOutput runs in a child: it reopens the standard streams of its process.
TEST(VxDaemonTest, RedirectOutput) {
    TempDir dir;
    const std::string before = dir / "before";
    const struct {
        const char* name;
        std::string path;
        bool redirected;
        std::string earlierLog;  // what the process log had before
    } cases[] = {
        {"file", dir / "daemon.log", true, "INFO: redirecting output to: '" + (dir / "daemon.log") + "'\n"},
        {"stdout", "stdout", false, "INFO: pipe output to STDOUT\n"},
        {"stderr", "stderr", false, "INFO: pipe output to STDOUT\n"},
        {"empty", "", false, ""},
        {"cannot open", dir / "missing/daemon.log", false,
         "INFO: redirecting output to: '" + (dir / "missing/daemon.log") + "'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(before.c_str());
        std::remove((dir / "daemon.log").c_str());
        LogCapture earlier;
        ChildProcess child([&] {
            // The child's output first goes to a file of its own.
            const int fd = ::open(before.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) return 2;
            RecordingDaemon daemon;
            daemon.redirectOutput(VxString(c.path.c_str()), 1);
            std::printf("out\n");
            std::fflush(stdout);
            std::fprintf(stderr, "err\n");
            VxDebug* log = vx_debug_obj();
            *log << "logged"
                 << "\n";
            log->unlock();
            return 0;
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(), 0);
        EXPECT_EQ(earlier.text(), c.earlierLog + (c.redirected ? "" : "logged\n"));
        if (c.redirected) {
            EXPECT_EQ(TempDir::read(c.path), "out\nerr\nlogged\n");
            EXPECT_EQ(TempDir::read(before), "");
        } else {
            EXPECT_EQ(TempDir::read(before), "out\nerr\n");
        }
    }
}

TEST(VxDaemonTest, DisplayListsRowsAndMac) {
    RecordingDaemon daemon;
    daemon.addport(LoopbackHostOrder, 0, 1).addport(LoopbackHostOrder, 0, 2);
    ASSERT_EQ(daemon.openport(), 1);
    LogCapture log;
    daemon.display();
    EXPECT_EQ(log.text(), "INFO: opened address: 127.0.0.1 port: " + std::to_string(daemon.port(0)) +
                              " type: tcp.\n"
                              "INFO: opened address: 127.0.0.1 port: " +
                              std::to_string(daemon.port(1)) +
                              " type: udp.\n"
                              "INFO: mac address: " +
                              str(VxClient::currentmacaddress().value()) + "\n");
}
