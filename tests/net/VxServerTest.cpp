#include "net/VxServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxDebug.h"
#include "core/VxTypeCodes.h"
#include "net/VxServerTesting.h"
#include "tests/support/InterruptSeam.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/SleepRecorder.h"

namespace {

constexpr int kLoopback = 0x7F000001;
constexpr int kTcp = 1, kUdp = 2, kRawTcp = 4, kSslTcp = 5, kMulticast = 6, kSslRawTcp = 7;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int openDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (readdir(d) != nullptr)
        ++n;
    closedir(d);
    return n;
}

bool closeOnExec(int fd) { return (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

// A framed datagram from a fresh UDP socket to 127.0.0.1:port.
bool sendDatagram(int port, std::string message = "ping") {
    VxConnection sender(VxString("127.0.0.1"), port, kUdp, 2000);
    return sender.send(&message[0], static_cast<int>(message.size())) == static_cast<int>(message.size());
}

std::string receiveAll(VxConnection& c) {
    int length = 0;
    char* p = c.receive(length);
    std::string out = p != nullptr ? std::string(p, static_cast<size_t>(length)) : std::string("<none>");
    delete[] p;
    return out;
}

// A loopback port that a socket of the type holds for the life of the guard.
struct BusyPort {
    int port = 0;
    int fd;
    explicit BusyPort(int type) : fd(boundSocket(type, port)) {}
    ~BusyPort() {
        if (fd >= 0) close(fd);
    }
    BusyPort(const BusyPort&) = delete;
    BusyPort& operator=(const BusyPort&) = delete;
};

// Sets the verbosity for the life of the guard.
struct Verbosity {
    int saved = vx_debug_verb();
    explicit Verbosity(int mask) { vx_debug_verbosity(mask); }
    ~Verbosity() { vx_debug_verbosity(saved); }
};

TEST(VxServer, ConstructionRecordsTheMachineAndOpensNothing) {
    VxServer none, tcp(4321), bound(kLoopback, 4322);
    EXPECT_EQ(none.type(), vxtype::VxServer);
    EXPECT_EQ(none.timeout(), 30000);
    EXPECT_EQ(none.status(), 0);
    EXPECT_EQ(none.length(), 0);
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    EXPECT_EQ(none.host(), VxString(name));
    EXPECT_EQ(none.macaddr().value(), VxConnection::primarymacaddress().value());
    VxMacAddressList all;
    VxConnection::getAllMacAddresses(all);
    EXPECT_EQ(none.macaddrs().length(), all.length());

    ASSERT_EQ(tcp.length(), 1);
    EXPECT_EQ(tcp.port(0), 4321);
    EXPECT_EQ(tcp.address(0), 0);
    EXPECT_EQ(tcp.sock(0), -1);
    EXPECT_EQ(tcp.porttype(0), VxString("tcp"));
    EXPECT_FALSE(tcp.active());
    EXPECT_EQ(bound.address(0), kLoopback);
    EXPECT_EQ(bound.port(0), 4322);
    // No row 1: nothing to read.
    EXPECT_EQ(tcp.sock(1), -1);
    EXPECT_EQ(tcp.porttype(-1), VxString("unknown"));
}

TEST(VxServer, KindNames) {
    const struct {
        int kind;
        const char* name;
    } rows[] = {{kTcp, "tcp"},
                {kUdp, "udp"},
                {kRawTcp, "raw_tcp"},
                {kSslTcp, "ssl_tcp"},
                {kMulticast, "multicast_udp"},
                {kSslRawTcp, "ssl_raw_tcp"},
                {3, "unknown"},
                {0, "unknown"}};
    VxServer server;
    for (const auto& r : rows)
        server.addport(0, 0, r.kind);
    for (int i = 0; i < server.length(); ++i)
        EXPECT_EQ(server.porttype(i), VxString(rows[i].name)) << i;
}

TEST(VxServer, UdpRowServesEachWaitingDatagramOnItsOwnSocket) {
    VxServer server;
    server.timeout(2000);
    ASSERT_EQ(server.openport(kLoopback, 0, kUdp), 1);
    EXPECT_TRUE(server.active());
    EXPECT_GT(server.port(0), 0);
    EXPECT_EQ(server.address(0), kLoopback);
    EXPECT_TRUE(closeOnExec(server.sock(0)));

    // Deleting the connection leaves the row's socket open for the next datagram.
    for (const char* message : {"first", "second"}) {
        ASSERT_TRUE(sendDatagram(server.port(0), message));
        std::unique_ptr<VxConnection> c(server.service(-1));
        ASSERT_NE(c, nullptr) << message;
        EXPECT_EQ(server.status(), 0);
        EXPECT_EQ(c->sock(), server.sock(0));
        EXPECT_EQ(c->type(), kUdp);
        EXPECT_EQ(c->timeout(), 30000);
        EXPECT_EQ(receiveAll(*c), message);
        c.reset();
        EXPECT_EQ(fcntl(server.sock(0), F_GETFD) >= 0, true) << message;
    }
}

TEST(VxServer, AcceptRecordsThePeerAndKeepsTheRowsKind) {
    const struct {
        int kind, connectionKind;
    } rows[] = {{kTcp, kTcp}, {kRawTcp, kRawTcp}, {kSslTcp, kSslTcp}, {kSslRawTcp, kSslRawTcp}};
    for (const auto& r : rows) {
        VxServer server;
        server.timeout(2000);
        ASSERT_EQ(server.openport(kLoopback, 0, r.kind), 1) << r.kind;
        EXPECT_TRUE(closeOnExec(server.sock(0)));
        int clientPort = 0;
        int client = boundSocket(SOCK_STREAM, clientPort);
        ASSERT_GE(client, 0);
        sockaddr_in to = loopbackAddress(server.port(0));
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        std::unique_ptr<VxConnection> c(server.service(-1));
        ASSERT_NE(c, nullptr) << r.kind;
        EXPECT_EQ(c->type(), r.connectionKind);
        EXPECT_EQ(c->address().value(), kLoopback);
        EXPECT_EQ(c->port(), clientPort);
        EXPECT_EQ(c->timeout(), 30000);
        EXPECT_NE(c->sock(), server.sock(0));
        EXPECT_TRUE(closeOnExec(c->sock()));
        c.reset();
        close(client);
    }
}

// Rows of every kind on a port another socket holds: 61 binds over 600 seconds of
// recorded pauses, then the row fails with its own error, its socket closed.
TEST(VxServer, BusyPortIsTriedSixtyOneTimesThenFails) {
    const char* const tcpLine = "Address already in use: waiting for tcp socket to open up - port: ";
    const char* const sslLine = "waiting for tcp socket to open up - port: ";
    const char* const udpLine = "waiting for udp socket to open up - port: ";
    const struct {
        int kind, type, error;
        bool info;         // the information bit of the verbosity
        const char* line;  // each pause's log line after the prefix, up to the port
    } rows[] = {
        {kTcp, SOCK_STREAM, 1050, true, tcpLine},    {kRawTcp, SOCK_STREAM, 1050, true, tcpLine},
        {kSslTcp, SOCK_STREAM, 1049, true, sslLine}, {kSslRawTcp, SOCK_STREAM, 1049, true, sslLine},
        {kUdp, SOCK_DGRAM, 1048, true, udpLine},     {kMulticast, SOCK_DGRAM, 1048, true, udpLine},
        {kTcp, SOCK_STREAM, 1050, false, nullptr},   {kUdp, SOCK_DGRAM, 1048, false, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.kind) + (r.info ? " info" : " quiet"));
        Verbosity verbosity(r.info ? 0x100000 : ~0x100000);
        BusyPort busy(r.type);
        ASSERT_GE(busy.fd, 0);
        const int before = openDescriptors();
        LogCapture log;
        SleepRecorder pauses;
        VxServer server;
        EXPECT_EQ(server.openport(kLoopback, busy.port, r.kind), 0);
        EXPECT_EQ(pauses.seconds(), std::vector<int>(60, 10));
        EXPECT_EQ(server.error()->integervalue(), r.error);
        EXPECT_NE(std::string(server.error()->value().value()).find("Address already in use"),
                  std::string::npos);
        EXPECT_EQ(server.sock(0), -1);
        EXPECT_FALSE(server.active());
        EXPECT_EQ(openDescriptors(), before);  // the failed row's socket is closed

        // Sixty lines, each behind the line prefix, and nothing else.
        const std::string text = log.text();
        const std::string line =
            r.line != nullptr ? std::string(r.line) + std::to_string(busy.port) + "\n" : "";
        size_t count = 0, lines = 0;
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1, ++lines) {
            const size_t end = text.find('\n', at);
            const size_t mark = text.find("]: ", at);
            if (mark < end && !line.empty() && text.compare(mark + 3, line.size(), line) == 0) ++count;
            if (end == std::string::npos) break;
        }
        EXPECT_EQ(count, r.info ? 60u : 0u);
        EXPECT_EQ(lines, count);
    }
}

// A port outside 0-65535, larger or negative, is no busy port to wait for and never the
// port of its low 16 bits (held here, so binding it would wait): the opening fails at
// once, its error naming the port as given.
TEST(VxServer, PortOutsideSixteenBitsFailsAtOnce) {
    const struct {
        int kind, type, error;
        const char* text;
    } rows[] = {
        {kTcp, SOCK_STREAM, 1050, "tcp bind fail: "},
        {kSslTcp, SOCK_STREAM, 1049, "openssl tcp bind fail: "},
        {kUdp, SOCK_DGRAM, 1048, "udp bind fail: "},
    };
    for (const auto& r : rows) {
        for (const int shift : {65536, -65536}) {
            BusyPort busy(r.type);
            ASSERT_GE(busy.fd, 0);
            const int port = busy.port + shift;
            SCOPED_TRACE(std::to_string(r.kind) + " " + std::to_string(port));
            SleepRecorder pauses;
            VxServer server;
            EXPECT_EQ(server.openport(kLoopback, port, r.kind), 0);
            EXPECT_TRUE(pauses.seconds().empty());
            EXPECT_EQ(server.error()->integervalue(), r.error);
            EXPECT_EQ(std::string(server.error()->value().value()),
                      r.text + ("port " + std::to_string(port)) + " is outside 0-65535");
            EXPECT_EQ(server.sock(0), -1);
            EXPECT_EQ(server.port(0), port);
            EXPECT_FALSE(server.active());
        }
    }
}

TEST(VxServer, ReleaseLogsNothingForRowsThatNeverOpened) {
    Verbosity info(0x100000);
    BusyPort busy(SOCK_DGRAM);
    ASSERT_GE(busy.fd, 0);
    LogCapture log;
    SleepRecorder pauses;
    VxServer server;
    server.addport(kLoopback, 0, kUdp).addport(kLoopback, busy.port, kUdp).addport(kLoopback, 0, kUdp);
    EXPECT_EQ(server.openport(), 0);
    EXPECT_TRUE(server.active());
    EXPECT_EQ(server.sock(2), -1);
    const std::string opening = log.text();
    server.release();
    EXPECT_EQ(log.text(), opening);
    EXPECT_FALSE(server.active());
}

TEST(VxServer, TableRefusesRow129AndTheOpeningThenFails) {
    VxServer server;
    for (int i = 0; i < 128; ++i)
        server.addport(0, 0, 3);  // a kind the opening passes over
    EXPECT_EQ(server.length(), 128);
    EXPECT_EQ(server.openport(), 1);
    server.addport(kLoopback, 0, kUdp);
    EXPECT_EQ(server.length(), 128);
    EXPECT_EQ(server.openport(), 0);
    EXPECT_FALSE(server.active());
    EXPECT_EQ(server.openport(kLoopback, 0, kUdp), 0);
}

// service(mask) over three UDP rows with class masks 6, 2 and 1, some of them with a
// datagram waiting.
TEST(VxServer, ServiceChoosesTheRowByClass) {
    const int classes[] = {6, 2, 1};
    const struct {
        const char* name;
        bool readable[3];
        int mask;
        int row;  // -1: no connection
    } rows[] = {
        {"RejectCallTakesFirstClass2Row", {true, true, true}, 2, 0},
        {"RejectCallSkipsOtherRows", {false, false, true}, 2, -1},
        {"RejectCallTakesALaterClass2Row", {false, true, true}, 2, 1},
        {"AnyCallPrefersRowsWithoutBit2", {true, true, true}, -1, 2},
        {"AnyCallTakesClass2RowWhenAloneReadable", {false, true, false}, -1, 1},
        {"OtherCallTakesRowWithoutBit2WhateverItsClass", {true, false, true}, 4, 2},
        {"OtherCallTakesSharingClass2Row", {true, true, false}, 4, 0},
        {"OtherCallSkipsClass2RowNotSharing", {false, true, false}, 4, -1},
        {"NothingReadable", {false, false, false}, -1, -1},
    };
    for (const auto& r : rows) {
        VxServer server;
        server.timeout(300);
        for (int c : classes)
            server.addport(kLoopback, 0, 0, kUdp, c);
        ASSERT_EQ(server.openport(), 1);
        for (int i = 0; i < 3; ++i) {
            if (r.readable[i]) {
                ASSERT_TRUE(sendDatagram(server.port(i)));
            }
        }
        // Wait until the datagrams are there, so the choice sees all of them.
        for (int i = 0; i < 3; ++i)
            if (r.readable[i]) {
                pollfd p = {server.sock(i), POLLIN, 0};
                ASSERT_EQ(poll(&p, 1, 2000), 1);
            }
        std::unique_ptr<VxConnection> c(server.service(r.mask));
        if (r.row < 0) {
            EXPECT_EQ(c, nullptr) << r.name;
            EXPECT_EQ(server.status(), -2) << r.name;
        } else {
            ASSERT_NE(c, nullptr) << r.name;
            EXPECT_EQ(server.status(), 0) << r.name;
            EXPECT_EQ(c->sock(), server.sock(r.row)) << r.name;
        }
        // The pure choice agrees.
        EXPECT_EQ(_vx_server_choose(r.mask, classes, r.readable, 3), r.row) << r.name;
    }
}

TEST(VxServer, ReadyLooksWithoutTouchingStatusOrError) {
    VxServer server;
    server.timeout(100);
    server.addport(kLoopback, 0, 0, kUdp, 2);
    ASSERT_EQ(server.openport(), 1);
    EXPECT_EQ(server.service(1), nullptr);  // nothing waits
    EXPECT_EQ(server.status(), -2);
    server.error()->value(1040);
    EXPECT_EQ(server.ready(-1), 0);
    ASSERT_TRUE(sendDatagram(server.port(0)));
    pollfd p = {server.sock(0), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(server.ready(1), 0);  // the class does not share a bit
    EXPECT_EQ(server.ready(2), 1);
    EXPECT_EQ(server.ready(-1), 1);
    EXPECT_EQ(server.status(), -2);
    EXPECT_EQ(server.error()->integervalue(), 1040);
}

TEST(VxServer, ServiceWithoutRowsPausesOneSecond) {
    SleepRecorder pauses;
    VxServer server;
    EXPECT_EQ(server.service(-1), nullptr);
    EXPECT_EQ(server.status(), -2);
    EXPECT_EQ(pauses.seconds(), std::vector<int>{1});
}

// A wait that cannot be made fails at once with status -1 and the system's reason: a
// negative time-out (which poll would take as no limit at all), or a row's socket closed
// behind the server's back.
TEST(VxServer, FailedWaitsEndAtOnceWithTheReason) {
    const struct {
        const char* name;
        int timeout;
        bool closeRow;
        const char* text;
    } rows[] = {
        {"NegativeTimeout", -1, false, "select fail: Invalid argument"},
        {"RowClosedElsewhere", 100000, true, "select fail: Bad file descriptor"},
    };
    for (const auto& r : rows) {
        VxServer server;
        ASSERT_EQ(server.openport(kLoopback, 0, kUdp), 1);
        server.timeout(r.timeout);
        // The number stays unused until the server is gone: nothing opens meanwhile.
        if (r.closeRow) close(server.sock(0));
        const auto start = Clock::now();
        EXPECT_EQ(server.service(-1), nullptr) << r.name;
        EXPECT_LT(secondsSince(start), 10.0) << r.name;
        EXPECT_EQ(server.status(), -1) << r.name;
        EXPECT_EQ(server.error()->integervalue(), 1039) << r.name;
        EXPECT_EQ(server.error()->value(), VxString(r.text)) << r.name;
    }
}

void onAlarm(int) {}

TEST(VxServer, ASignalRestartsTheWaitWithTheTimeLeft) {
    struct sigaction sa = {}, old = {};
    sa.sa_handler = onAlarm;  // no SA_RESTART: the wait sees EINTR
    sigaction(SIGALRM, &sa, &old);
    VxServer server;
    ASSERT_EQ(server.openport(kLoopback, 0, kUdp), 1);
    server.timeout(600);
    itimerval every = {{0, 100000}, {0, 100000}};
    setitimer(ITIMER_REAL, &every, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(server.service(-1), nullptr);
    const double took = secondsSince(start);
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_EQ(server.status(), -2);
    // A wait that started again in full at every signal would never end.
    EXPECT_GE(took, 0.55);
    EXPECT_LT(took, 6.0);
}

// A listener's wait that a signal interrupts, or that finds one its host noted before it
// began, gives up when the question says so: the wait fails as an interrupted one, and a
// stopped thread's next wait fails at once.
TEST(VxServer, AWaitASignalInterruptsGivesUpWhenAsked) {
    for (const bool noted : {false, true}) {
        SCOPED_TRACE(noted ? "noted before" : "interrupting");
        InterruptQuestion question(true, noted);
        VxServer server;
        ASSERT_EQ(server.openport(kLoopback, 0, kUdp), 1);
        server.timeout(30000);
        for (int round = 0; round < 2; ++round) {
            const auto start = Clock::now();
            {
                SignalForAWait signal(question, noted);
                EXPECT_EQ(server.service(-1), nullptr);
            }
            EXPECT_LT(secondsSince(start), 3.0) << round;
            EXPECT_EQ(server.status(), -1) << round;
            EXPECT_EQ(server.error()->value(), VxString("select fail: Interrupted system call")) << round;
            EXPECT_EQ(question.count(), 1) << round;
        }
    }
}

// Under a stream of signals whose handlers outlast their period, a datagram that waits is
// still served, and a wait for one that never comes ends at its time-out
// (expectWaitUnderAStream).
TEST(VxServer, AStreamOfSignalsNeitherHidesAWaitingPeerNorHoldsTheWaitPastItsTime) {
    for (const bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "a datagram waits" : "nothing comes");
        VxServer server;
        ASSERT_EQ(server.openport(kLoopback, 0, kUdp), 1);
        server.timeout(300);
        if (waiting) {
            ASSERT_TRUE(sendDatagram(server.port(0)));
            pollfd p = {server.sock(0), POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 2000), 1);
        }
        const auto serve = [&server] {
            const std::unique_ptr<VxConnection> c(server.service(-1));
            return server.status();
        };
        expectWaitUnderAStream(serve, waiting ? 0 : -2, waiting ? 0 : 0.3);
    }
}

TEST(VxServer, ReleaseClosesTheRowsAndTheServerCanReopen) {
    VxServer server;
    server.timeout(2000);
    server.addport(kLoopback, 0, kTcp).addport(kLoopback, 0, kUdp);
    ASSERT_EQ(server.openport(), 1);

    // While open, another row fails at the first open row and stays unopened.
    EXPECT_EQ(server.openport(kLoopback, 0, kUdp), 0);
    EXPECT_EQ(server.sock(2), -1);
    VxServer udpFirst;
    ASSERT_EQ(udpFirst.openport(kLoopback, 0, kUdp), 1);
    EXPECT_EQ(udpFirst.openport(kLoopback, 0, kUdp), 0);
    EXPECT_EQ(udpFirst.error()->integervalue(), 1041);

    const int before = openDescriptors();
    EXPECT_EQ(server.release(), 1);
    EXPECT_FALSE(server.active());
    for (int i = 0; i < server.length(); ++i)
        EXPECT_EQ(server.sock(i), -1) << i;
    EXPECT_EQ(openDescriptors(), before - 2);
    server.timeout(100);
    EXPECT_EQ(server.service(-1), nullptr);  // waits on nothing stale
    EXPECT_EQ(server.status(), -2);
    server.timeout(2000);

    // All three rows open again, the first two on the ports they had.
    const int tcpPort = server.port(0), udpPort = server.port(1);
    ASSERT_EQ(server.openport(), 1);
    EXPECT_EQ(server.port(0), tcpPort);
    EXPECT_EQ(server.port(1), udpPort);
    EXPECT_NE(server.sock(2), -1);
    ASSERT_TRUE(sendDatagram(server.port(2)));
    std::unique_ptr<VxConnection> c(server.service(-1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sock(), server.sock(2));
    c.reset();

    EXPECT_EQ(server.cleanup(), 1);
    EXPECT_FALSE(server.active());
    for (int i = 0; i < server.length(); ++i)
        EXPECT_EQ(server.sock(i), -1) << i;
    EXPECT_EQ(server.openport(), 1);
}

TEST(VxServer, MulticastRowOpensEvenWhenTheJoinFails) {
    VxServer server;
    server.timeout(2000);
    ASSERT_EQ(server.openport(kLoopback, static_cast<int>(0xE00000FBu), 0, kMulticast), 1);
    EXPECT_EQ(server.porttype(0), VxString("multicast_udp"));
    ASSERT_TRUE(sendDatagram(server.port(0)));
    std::unique_ptr<VxConnection> c(server.service(-1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type(), kUdp);
    EXPECT_EQ(receiveAll(*c), "ping");
}

// With over 1024 descriptors open, rows get numbers past a select set's reach.
TEST(VxServer, WorksWithDescriptorNumbersAbove1024) {
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    if (limit.rlim_cur < 1200) {
        if (limit.rlim_max < 1200) GTEST_SKIP() << "descriptor limit below 1200";
        limit.rlim_cur = 1200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    std::vector<int> held;
    for (int i = 0; i < 1100; ++i) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        held.push_back(fd);
    }
    {
        VxServer server;
        server.timeout(2000);
        server.addport(kLoopback, 0, kUdp).addport(kLoopback, 0, kTcp);
        ASSERT_EQ(server.openport(), 1);
        EXPECT_GT(server.sock(0), 1024);
        ASSERT_TRUE(sendDatagram(server.port(0), "high"));
        std::unique_ptr<VxConnection> c(server.service(-1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(receiveAll(*c), "high");
        c.reset();
        VxConnection client(VxString("127.0.0.1"), server.port(1), kTcp, 2000);
        ASSERT_TRUE(client.active());
        c.reset(server.service(-1));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->port(), localPort(client.sock()));
        EXPECT_EQ(server.ready(-1), 0);
    }
    for (int fd : held)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
