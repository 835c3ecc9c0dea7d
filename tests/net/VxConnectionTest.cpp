#include "net/VxConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxInterrupt.h"
#include "core/VxPack.h"
#include "core/VxTypeCodes.h"
#include "net/VxConnectionTesting.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/InterruptSeam.h"
#include "tests/support/LargestArray.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string received(VxConnection& c, int& length) {
    char* p = c.receive(length);
    std::string out = p != nullptr ? std::string(p, static_cast<size_t>(length)) : std::string("<none>");
    delete[] p;
    return out;
}

// Restores the connections' test seams after a test that sets them.
struct SeamGuard {
    ~SeamGuard() {
        _vx_connection_frame_ms(-1);
        _vx_connection_raw_cap(-1);
        _vx_connection_step_cap(-1);
        _vx_connection_step_done(nullptr);
        _vx_connection_broadcast(nullptr);
    }
};

TEST(VxConnection, FramesTravelBothWaysOverAStream) {
    SocketPair pair;
    VxConnection a(pair.takeA(), 1, 2000);
    VxConnection b(pair.b, 4, 2000);  // the raw end reads the frame's bytes as they are
    std::string message = std::string(5000, 'm') + randomBytes(3000, 1);
    int z = a.send(&message[0], static_cast<int>(message.size()));
    std::string frame = frameOf(message);
    EXPECT_EQ(z, static_cast<int>(frame.size()) - 9);
    EXPECT_EQ(a.handled(), z);
    int length;
    EXPECT_EQ(received(b, length), frame);

    ASSERT_TRUE(writeAll(pair.b, frame));
    EXPECT_EQ(received(a, length), message);
    EXPECT_EQ(length, static_cast<int>(message.size()));
    EXPECT_EQ(a.handled(), z + length);
}

TEST(VxConnection, BadFramesFromAPeer) {
    struct Row {
        const char* name;
        std::string bytes;
        int error;
        const char* text;
    } rows[] = {
        {"ClosedAtOnce", "", 16, "blank message"},
        {"TextProtocol", "GET / HTTP/1.0\r\n\r\n", 18, "tcp comm version doesn't match - version: 71"},
        {"HighVersionByte", "\x80", 18, "tcp comm version doesn't match - version: -128"},
        {"LengthCut", std::string("\2\0\0", 3), 19,
         "couldn't read tcp comm length: 2 of 4 bytes in one read"},
        {"VersionOnly", "\2", 19, "couldn't read tcp comm length: connection closed by peer"},
        {"EmptyMessage", frameOf(""), 20, "no data in comm"},
        {"ConsistentHugeHeaderShortBody", frameHeader(1 << 24, 1 << 30) + std::string(10, 'z'), 41,
         "general error"},
        {"LengthOverLimit", frameHeader(1 << 20, (1 << 30) + 1), 14,
         "unable to allocate memory for network connection"},
        {"GarbageBody", frameHeader(40, 100) + randomBytes(40, 2), 21, "unable to uncompress data"},
    };
    for (const Row& r : rows) {
        SocketPair pair;
        // Each step may wait 20 s: a peer that has closed must not be waited for.
        VxConnection c(pair.takeA(), 1, 100000);
        ASSERT_TRUE(writeAll(pair.b, r.bytes)) << r.name;
        shutdown(pair.b, SHUT_WR);
        g_largestArray = 0;
        const auto start = Clock::now();
        int length = 5;
        char* out = c.receive(length);
        EXPECT_EQ(out, nullptr) << r.name;
        delete[] out;
        EXPECT_EQ(c.error()->integervalue(), r.error) << r.name;
        EXPECT_EQ(c.error()->value(), VxString(r.text)) << r.name;
        EXPECT_LE(g_largestArray.load(), 64u * 1024) << r.name;
        EXPECT_LT(secondsSince(start), 5.0) << r.name;
    }
}

// 1 MiB that is no zlib stream, announced as restoring to 1 GiB (which 1 MiB of zlib could
// hold): refused once the body has come, holding little beyond the body's own bytes.
TEST(VxConnection, AJunkBodyClaimingAGibibyteCostsItsOwnBytes) {
    SocketPair pair;
    VxConnection c(pair.takeA(), 1, 2000);
    const std::string junk = "J" + randomBytes((1 << 20) - 1, 8);
    int peer = pair.b;
    std::thread writer([peer, &junk] {
        writeAll(peer, frameHeader(static_cast<int>(junk.size()), 1 << 30) + junk);
        shutdown(peer, SHUT_WR);
    });
    const size_t before = startArrayPeak();
    int length;
    EXPECT_EQ(c.receive(length), nullptr);
    writer.join();
    EXPECT_EQ(c.error()->integervalue(), 21);
    EXPECT_LT(g_peakArrayBytes.load() - before, junk.size() + (1u << 20));
}

// The errors a peer can cause, met through a real connection: a text names what happened,
// and the system's words stand in it only when a system call failed.
TEST(VxConnection, ErrorTextsOfWhatAPeerDid) {
    VxMessage m(1);
    m.pack();
    const std::string frame = frameOf(std::string(m.packContents(), static_cast<size_t>(m.packSize())));
    const struct Row {
        const char* name;
        PeerAction action;
        int error;
        const char* text;
    } rows[] = {
        {"close at once", PeerAction::closeNow(), 16, "blank message"},
        {"close after the version byte", PeerAction::closeAfter(frame, 1), 19,
         "couldn't read tcp comm length: connection closed by peer"},
        {"close inside a length", PeerAction::closeAfter(frame, 3), 19,
         "couldn't read tcp comm length: 2 of 4 bytes in one read"},
        {"close after the first length", PeerAction::closeAfter(frame, 5), 19,
         "couldn't read tcp comm length: connection closed by peer"},
        {"length split over two writes", PeerAction::reply(1).splitHeader(7), 19,
         "couldn't read tcp comm length: 2 of 4 bytes in one read"},
        {"cut body", PeerAction::closeAfter(frame, 12), 41, "general error"},
        {"garbage body", PeerAction::raw(frameHeader(40, 100) + randomBytes(40, 2)), 21,
         "unable to uncompress data"},
        {"bad version", PeerAction::raw("\3" + frame.substr(1)), 18,
         "tcp comm version doesn't match - version: 3"},
    };
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    for (const Row& r : rows)
        peer.onConnection(r.action);
    peer.start();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        VxConnection c(VxString(TestPeer::host()), peer.port(), 1, 2000);
        ASSERT_TRUE(c.active());
        std::string request = "request";
        c.send(&request[0], static_cast<int>(request.size()));
        int length;
        EXPECT_EQ(c.receive(length), nullptr);
        const std::string text = c.error()->value().value();
        EXPECT_EQ(c.error()->integervalue(), r.error);
        EXPECT_EQ(text, r.text);
        EXPECT_FALSE(text.size() >= 7 && text.compare(text.size() - 7, 7, "Success") == 0) << text;
    }
}

// A stalled peer fails the receive after one step (the frame may take 600 s): at least
// the step, and far less than the frame, however busy the machine.
TEST(VxConnection, StalledPeersTimeOutPerStep) {
    struct Row {
        int timeout;
        double seconds;
    } rows[] = {{2000, 1.0}, {10000, 2.0}};
    for (const Row& r : rows) {
        SocketPair pair;
        VxConnection c(pair.takeA(), 1, r.timeout);
        const auto start = Clock::now();
        int length;
        EXPECT_EQ(c.receive(length), nullptr);
        const double took = secondsSince(start);
        EXPECT_EQ(c.error()->integervalue(), 15);
        EXPECT_GE(took, r.seconds - 0.05);
        EXPECT_LT(took, r.seconds * 10);
    }
}

TEST(VxConnection, SendsToAPeerThatNeverReadsTimeOut) {
    struct Row {
        int kind;
        int result;
        int error;
    } rows[] = {{1, -1, 5}, {4, -1, 9}};
    std::string message = randomBytes(1 << 20, 7);  // more than the socket buffers hold
    for (const Row& r : rows) {
        SocketPair pair;
        VxConnection c(pair.takeA(), r.kind, 2000);
        const auto start = Clock::now();
        EXPECT_EQ(c.send(&message[0], static_cast<int>(message.size())), r.result) << r.kind;
        EXPECT_EQ(c.error()->integervalue(), r.error) << r.kind;
        EXPECT_LT(secondsSince(start), 12.0) << r.kind;  // one 1 s step, not the frame's 600 s
    }
}

TEST(VxConnection, ATrickleEndsAtTheFrameDeadline) {
    SeamGuard guard;
    _vx_connection_frame_ms(600);
    SocketPair pair;
    VxConnection c(pair.takeA(), 1, 200);  // each step may wait 1000 ms; the frame 600 ms
    int peer = pair.b;
    std::atomic<bool> stop{false};
    std::thread trickle([peer, &stop] {
        writeAll(peer, frameHeader(100000, 200000));
        for (int i = 0; i < 1000 && !stop; ++i) {
            if (!writeAll(peer, "x")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto start = Clock::now();
    int length;
    EXPECT_EQ(c.receive(length), nullptr);
    EXPECT_EQ(c.error()->integervalue(), 15);
    const double took = secondsSince(start);
    // The trickle would go on for 50 s.
    EXPECT_GE(took, 0.55);
    EXPECT_LT(took, 6.0);
    stop = true;
    trickle.join();
}

TEST(VxConnection, APeerClosingMidBodyFailsTheSend) {
    SocketPair pair;
    VxConnection c(pair.takeA(), 1, 30000);
    int peer = pair.b;
    pair.b = -1;
    std::thread reader([peer] {
        char buf[4096];
        size_t total = 0;
        while (total < 100000) {  // the header and part of the body, then gone
            ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        close(peer);
    });
    // Whatever the host program does with SIGPIPE, a write to a closed peer only fails.
    void (*old)(int) = std::signal(SIGPIPE, SIG_DFL);
    std::string message = randomBytes(4 << 20, 3);
    EXPECT_EQ(c.send(&message[0], static_cast<int>(message.size())), -1);
    std::signal(SIGPIPE, old);
    reader.join();
    EXPECT_EQ(c.error()->integervalue(), 41);
    EXPECT_EQ(c.handled(), 0);
}

TEST(VxConnection, SignalsDoNotCutWaitsShort) {
    struct sigaction sa, old;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = [](int) {};
    sigaction(SIGALRM, &sa, &old);  // no SA_RESTART: the wait sees EINTR
    itimerval tick{{0, 50000}, {0, 50000}};
    setitimer(ITIMER_REAL, &tick, nullptr);

    SocketPair pair;
    const auto start = Clock::now();
    EXPECT_EQ(checkpoint(pair.a, 300, 1), 1);
    EXPECT_GE(secondsSince(start), 0.29);

    VxConnection c(pair.takeA(), 1, 2000);
    int peer = pair.b;
    std::string message = randomBytes(100000, 4);
    std::thread late([peer, &message] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writeAll(peer, frameOf(message));
    });
    int length;
    EXPECT_EQ(received(c, length), message);
    late.join();

    itimerval off{{0, 0}, {0, 0}};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old, nullptr);
}

// A wait that a signal interrupts gives up when the question says so and fails as if its
// time had run out: the reply, a send, a connect, a datagram. Each could wait 6 s or more;
// the signal comes every 100 ms, or came before the wait and its host noted it. The thread then waits,
// connects and sends no more until it is let wait again. A question that answers no lets the wait go on.
TEST(VxConnection, AWaitASignalInterruptsGivesUpWhenAsked) {
    const std::string big = randomBytes(1 << 20, 9);  // more than the socket buffers hold
    FullListener full;
    ASSERT_TRUE(full.full);
    const struct {
        const char* wait;
        std::function<int()> run;  // the connection's error number
        int error;
    } rows[] = {
        {"reply",
         [] {
             SocketPair pair;
             VxConnection c(pair.takeA(), vxtype::VxConnectionTcp, 30000);
             int length;
             EXPECT_EQ(c.receive(length), nullptr);
             return c.error()->integervalue();
         },
         15},
        {"send",
         [&big] {
             SocketPair pair;
             VxConnection c(pair.takeA(), vxtype::VxConnectionTcp, 30000);
             EXPECT_EQ(c.send(const_cast<char*>(big.data()), static_cast<int>(big.size())), -1);
             return c.error()->integervalue();
         },
         5},
        {"connect",
         [&full] {
             VxConnection c(VxString("127.0.0.1"), full.port, vxtype::VxConnectionTcp, 30000);
             EXPECT_FALSE(c.active());
             return c.error()->integervalue();
         },
         35},
        {"datagram",
         [] {
             VxConnection c(VxString(), 9, vxtype::VxConnectionUdp, 30000);
             int length;
             EXPECT_EQ(c.receive(length), nullptr);
             return c.error()->integervalue();
         },
         28},
    };
    // The signal interrupts the wait, or came before it began and was noted by a host that
    // notes signals on a pipe the waits watch (no signal comes during the wait then).
    for (const auto& row : rows) {
        for (const bool noted : {false, true}) {
            SCOPED_TRACE(std::string(row.wait) + (noted ? ", noted before" : ", interrupting"));
            InterruptQuestion question(true, noted);
            LogCapture log;
            const auto start = Clock::now();
            {
                SignalForAWait signal(question, noted);
                EXPECT_EQ(row.run(), row.error);
            }
            EXPECT_LT(secondsSince(start), 3.0);
            EXPECT_EQ(question.count(), 1);
            EXPECT_TRUE(VxInterrupt::stopped());
        }
    }

    // A stopped thread: a listening peer sees no connection, a datagram peer nothing.
    {
        InterruptQuestion question(true);
        ASSERT_TRUE(VxInterrupt::interrupted());
        int port = 0;
        int listener = boundSocket(SOCK_STREAM, port);
        ASSERT_GE(listener, 0);
        ASSERT_EQ(listen(listener, 4), 0);
        int udpPort = 0;
        int udp = boundSocket(SOCK_DGRAM, udpPort);
        ASSERT_GE(udp, 0);
        {
            LogCapture log;
            VxConnection c(VxString("127.0.0.1"), port, vxtype::VxConnectionTcp, 30000);
            EXPECT_FALSE(c.active());
            EXPECT_EQ(c.error()->integervalue(), 35);
            VxConnection d(VxString("127.0.0.1"), udpPort, vxtype::VxConnectionUdp, 30000);
            std::string message = "hello";
            EXPECT_EQ(d.send(&message[0], static_cast<int>(message.size())), 0);
            EXPECT_EQ(d.error()->integervalue(), 13);
            SocketPair pair;
            EXPECT_EQ(checkpoint(pair.a, 30000, 1), 1);
        }
        pollfd seen[2] = {{listener, POLLIN, 0}, {udp, POLLIN, 0}};
        EXPECT_EQ(poll(seen, 2, 200), 0);
        close(listener);
        close(udp);
        EXPECT_EQ(question.count(), 1);
    }

    // Answered no, the wait goes on to its time-out.
    InterruptQuestion no(false);
    SocketPair pair;
    const auto start = Clock::now();
    {
        AlarmEvery alarm(100);
        EXPECT_EQ(checkpoint(pair.a, 600, 1), 1);
    }
    EXPECT_GE(secondsSince(start), 0.59);
    EXPECT_GE(no.count(), 1);
    EXPECT_FALSE(VxInterrupt::stopped());
}

// A handler that does not give up but runs past the time a wait had left (a "really
// quit?" prompt), while what the wait was for comes: the wait looks once more before it
// reports a time-out, so the reply is read, every step of it past the deadline. The
// question stands for the handler: at its first asking the peer writes, and it returns
// only once the wait's time is over.
TEST(VxConnection, AWaitWhoseTimeRanOutInAHandlerLooksOnceMore) {
    SeamGuard guard;
    _vx_connection_frame_ms(0);  // the frame's deadline is the time-out's
    static std::atomic<int> peer{-1};
    static std::string frame;
    static Clock::time_point over;
    const std::string message = randomBytes(50000, 5);
    frame = frameOf(message);
    const struct {
        const char* wait;
        bool owns;  // the row's connection closes the socket
        std::function<std::string(int sock)> run;
        std::string result;
    } rows[] = {
        {"reply", true,
         [](int sock) {
             VxConnection c(sock, vxtype::VxConnectionTcp, 1000);
             int length;
             return received(c, length);
         },
         message},
        {"checkpoint", false, [](int sock) { return std::to_string(checkpoint(sock, 1000, 1)); }, "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wait);
        SocketPair pair;
        peer = pair.b;
        over = Clock::now() + std::chrono::milliseconds(1300);
        VxInterrupt::question([] {
            const int sock = peer.exchange(-1);
            if (sock >= 0) {
                writeAll(sock, frame);
                std::this_thread::sleep_until(over);
            }
            return false;
        });
        std::string result;
        {
            AlarmEvery alarm(20);
            result = row.run(row.owns ? pair.takeA() : pair.a);
        }
        VxInterrupt::question(nullptr);
        EXPECT_EQ(peer.load(), -1);  // the question was asked
        EXPECT_GE(secondsSince(over), 0.0);
        EXPECT_TRUE(result == row.result) << result.size();
        EXPECT_FALSE(VxInterrupt::stopped());
    }
}

// Under a stream of signals whose handlers outlast their period, a socket that is ready
// to read or write is still reported, and a read, a write and a connect that nothing makes
// ready end at their time-out (expectWaitUnderAStream).
TEST(VxConnection, AStreamOfSignalsNeitherHidesAReadySocketNorHoldsAWaitPastItsTime) {
    FullListener full;
    ASSERT_TRUE(full.full);
    SocketPair ready;
    ASSERT_EQ(write(ready.b, "x", 1), 1);
    SocketPair filled;  // its sending side full
    fcntl(filled.a, F_SETFL, O_NONBLOCK);
    const std::string chunk(65536, 'f');
    while (write(filled.a, chunk.data(), chunk.size()) > 0) {}
    fcntl(filled.a, F_SETFL, 0);
    const struct {
        const char* wait;
        std::function<int()> run;  // checkpoint's result, or the connection's error number
        int result;
        double seconds;  // its time-out; 0: ready at once
    } rows[] = {
        {"read, ready", [&ready] { return checkpoint(ready.a, 2000, 1); }, 0, 0},
        {"write, ready", [&ready] { return checkpoint(ready.a, 2000, 0); }, 0, 0},
        {"read, nothing comes", [&ready] { return checkpoint(ready.b, 300, 1); }, 1, 0.3},
        {"write, no room", [&filled] { return checkpoint(filled.a, 300, 0); }, 1, 0.3},
        {"connect, never accepted",
         [&full] {
             VxConnection c(VxString("127.0.0.1"), full.port, vxtype::VxConnectionTcp, 300);
             EXPECT_FALSE(c.active());
             return c.error()->integervalue();
         },
         35, 0.3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wait);
        LogCapture log;
        expectWaitUnderAStream(row.run, row.result, row.seconds);
    }
}

// A frame whose socket stays ready (a reply that comes faster than the caller reads it, a
// peer that reads faster than the caller writes) still hears a signal its host noted: the
// caller moves 64 bytes a step, so the frame takes thousands of steps, and the signal is
// noted after the 20th; each step up to 200 after it takes a millisecond, ten times the
// longest a frame may go without looking. A question that gives up ends the call within
// those steps, as a wait that gave up would; one that does not leaves it its whole frame.
TEST(VxConnection, AFrameWhoseSocketStaysReadyStillHearsANotedSignal) {
    SeamGuard guard;
    constexpr int NoteAfter = 20;
    constexpr int SlowSteps = 200;
    static std::atomic<int> steps{0};
    _vx_connection_step_cap(64);
    _vx_connection_step_done([](long long) {
        const int n = ++steps;
        if (n == NoteAfter) InterruptQuestion::note();
        if (n <= NoteAfter + SlowSteps) usleep(1000);
    });
    const std::string message = randomBytes(256 << 10, 11);
    const std::string frame = frameOf(message);
    struct Outcome {
        int error;
        bool whole;  // the frame went through as it stands
    };
    const struct {
        const char* frame;
        std::function<Outcome()> run;
        int error;  // when the question gives up
    } rows[] = {
        {"reply",
         [&] {
             SocketPair pair;
             const int peer = pair.b;
             std::thread writer([peer, &frame] { writeAll(peer, frame); });
             Outcome out;
             {
                 VxConnection c(pair.takeA(), vxtype::VxConnectionTcp, 30000);
                 int length;
                 out.whole = received(c, length) == message;
                 out.error = c.error()->integervalue();
             }  // closed: the writer stops
             writer.join();
             return out;
         },
         15},
        {"send",
         [&] {
             SocketPair pair;
             const int peer = pair.b;
             std::string seen;
             std::thread reader([peer, &seen] {
                 char buf[65536];
                 ssize_t n;
                 while ((n = ::recv(peer, buf, sizeof buf, 0)) > 0)
                     seen.append(buf, static_cast<size_t>(n));
             });
             Outcome out;
             {
                 VxConnection c(pair.takeA(), vxtype::VxConnectionTcp, 30000);
                 c.send(const_cast<char*>(message.data()), static_cast<int>(message.size()));
                 out.error = c.error()->integervalue();
             }  // closed: the reader ends
             reader.join();
             out.whole = seen == frame;
             return out;
         },
         5},
    };
    for (const auto& row : rows) {
        for (const bool giveUp : {true, false}) {
            SCOPED_TRACE(std::string(row.frame) + (giveUp ? ", gives up" : ", goes on"));
            InterruptQuestion question(giveUp, true);
            steps = 0;
            const Outcome out = row.run();
            if (giveUp) {
                EXPECT_EQ(out.error, row.error);
                EXPECT_FALSE(out.whole);
                EXPECT_LE(steps.load(), NoteAfter + SlowSteps) << "of " << frame.size() / 64;
                EXPECT_EQ(question.count(), 1);
                EXPECT_TRUE(VxInterrupt::stopped());
            } else {
                EXPECT_TRUE(out.whole);
                EXPECT_GE(question.count(), 1);
                EXPECT_FALSE(VxInterrupt::stopped());
            }
        }
    }
}

TEST(VxConnection, CheckpointWithANegativeTimeFailsAtOnce) {
    SocketPair pair;
    const auto start = Clock::now();
    EXPECT_EQ(checkpoint(pair.a, -1, 1), 1);
    EXPECT_EQ(checkpoint(pair.a, -1, 0), 1);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(checkpoint(pair.a, 100, 0), 0);
}

TEST(VxConnection, RawReads) {
    SeamGuard guard;
    std::string bytes = randomBytes(1000, 5);
    {
        SocketPair pair;
        VxConnection c(pair.takeA(), 4, 1000);
        ASSERT_TRUE(writeAll(pair.b, bytes));
        shutdown(pair.b, SHUT_WR);
        int length;
        EXPECT_EQ(received(c, length), bytes);
        EXPECT_EQ(c.handled(), 1000);
    }
    {
        SocketPair pair;
        VxConnection c(pair.takeA(), 4, 200);
        const auto start = Clock::now();
        int length = -1;
        EXPECT_EQ(received(c, length), "");
        EXPECT_EQ(length, 0);
        EXPECT_EQ(c.error()->integervalue(), -1);
        EXPECT_GE(secondsSince(start), 0.19);
    }
    _vx_connection_raw_cap(1000);
    {
        SocketPair pair;
        VxConnection c(pair.takeA(), 4, 1000);
        ASSERT_TRUE(writeAll(pair.b, bytes));
        shutdown(pair.b, SHUT_WR);
        int length;
        EXPECT_EQ(received(c, length), bytes);  // exactly the cap
    }
    {
        SocketPair pair;
        VxConnection c(pair.takeA(), 4, 1000);
        ASSERT_TRUE(writeAll(pair.b, bytes + "more"));
        int length;
        EXPECT_EQ(c.receive(length), nullptr);
        EXPECT_EQ(c.error()->integervalue(), 14);
    }
}

TEST(VxConnection, InactiveAndTransferlessKinds) {
    VxConnection idle;
    char byte = 'x';
    int length;
    EXPECT_EQ(idle.send(&byte, 1), -1);
    EXPECT_EQ(idle.error()->integervalue(), 3);
    EXPECT_EQ(idle.receive(length), nullptr);
    EXPECT_EQ(idle.stringtype(), VxString("tcp"));

    struct Row {
        int kind;
        const char* name;
    } rows[] = {{2, "udp"},         {4, "raw_tcp"}, {5, "ssl_tcp"},
                {7, "ssl_raw_tcp"}, {3, "unknown"}, {0, "unknown"}};
    for (const Row& r : rows) {
        SocketPair pair;
        const int fd = pair.takeA();
        {
            VxConnection c(fd, r.kind, 100);
            EXPECT_EQ(c.stringtype(), VxString(r.name));
            EXPECT_EQ(c.type(), r.kind);
            if (r.kind == 5 || r.kind == 7 || r.kind == 3 || r.kind == 0) {
                EXPECT_EQ(c.send(&byte, 1), 0) << r.kind;
                EXPECT_EQ(c.receive(length), nullptr) << r.kind;
            }
        }
        if (fcntl(fd, F_GETFD) != -1) close(fd);  // a kind that leaves the socket its owner's
    }
    VxConnection later;
    EXPECT_GT(later.id(), idle.id());
    EXPECT_EQ(later.version(), 0);
}

TEST(VxConnection, ReleaseLeavesAServersUdpSocketOpen) {
    int port = 0;
    int fd = boundSocket(SOCK_DGRAM, port);
    ASSERT_GE(fd, 0);
    {
        VxConnection c(fd, 2, 100);
        EXPECT_EQ(c.release(), 1);
        EXPECT_FALSE(c.active());
    }
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);

    SocketPair pair;
    int own = pair.takeA();
    { VxConnection c(own, 1, 100); }
    EXPECT_EQ(fcntl(own, F_GETFD), -1);
}

// Only the stream kinds take over a socket they wrap: any other kind leaves it to its
// owner, who would otherwise later close a descriptor number that may be reused.
TEST(VxConnection, AWrappedSocketIsClosedOnlyByTheStreamKinds) {
    struct Row {
        int kind;
        bool closed;
    } rows[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false}, {7, true}};
    for (const Row& r : rows) {
        SocketPair pair;
        const int fd = pair.takeA();
        {
            VxConnection c(fd, r.kind, 100);
            EXPECT_TRUE(c.active()) << r.kind;
        }
        const bool open = fcntl(fd, F_GETFD) != -1;
        EXPECT_EQ(!open, r.closed) << "kind " << r.kind;
        if (open) close(fd);
    }
}

// ---- connecting over loopback ----

TEST(VxConnection, ConnectsWithTheTimeoutOnTheSocket) {
    int port = 0;
    int listener = boundSocket(SOCK_STREAM, port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(listen(listener, 4), 0);
    VxConnection c(VxString("127.0.0.1"), port, 1, 1500);
    ASSERT_TRUE(c.active());
    EXPECT_EQ(c.address().stringvalue(), VxString("127.0.0.1"));
    timeval snd, rcv;
    socklen_t len = sizeof snd;
    getsockopt(c.sock(), SOL_SOCKET, SO_SNDTIMEO, &snd, &len);
    len = sizeof rcv;
    getsockopt(c.sock(), SOL_SOCKET, SO_RCVTIMEO, &rcv, &len);
    EXPECT_EQ(snd.tv_sec * 1000 + snd.tv_usec / 1000, 1500);
    EXPECT_EQ(rcv.tv_sec * 1000 + rcv.tv_usec / 1000, 1500);
    EXPECT_NE(fcntl(c.sock(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(c.sock(), F_GETFL) & O_NONBLOCK, 0);

    int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    VxConnection server(accepted, 1, 1500);
    std::string message = "request bytes";
    ASSERT_GT(c.send(&message[0], static_cast<int>(message.size())), 0);
    int length;
    EXPECT_EQ(received(server, length), message);
    close(listener);
}

TEST(VxConnection, ConnectFailures) {
    int port = 0;
    int closedPort = boundSocket(SOCK_STREAM, port);  // bound, not listening: refused
    ASSERT_GE(closedPort, 0);
    {
        LogCapture log;
        VxConnection c(VxString("127.0.0.1"), port, 1, 1000);
        EXPECT_FALSE(c.active());
        EXPECT_EQ(c.error()->integervalue(), 35);
        EXPECT_EQ(c.sock(), -1);
        std::string want = "connect() host[127.0.0.1] port[" + std::to_string(port) + "] timed out\n";
        std::string text = log.text();
        ASSERT_GE(text.size(), want.size());
        EXPECT_EQ(text.substr(text.size() - want.size()), want);
    }
    close(closedPort);

    struct Row {
        const char* host;
        int error;
    } rows[] = {{"", 32}, {"no..such", 32}};
    for (const Row& r : rows) {
        VxConnection c(VxString(r.host), 1, 1, 1000);
        EXPECT_FALSE(c.active()) << r.host;
        EXPECT_EQ(c.error()->integervalue(), r.error) << r.host;
    }
}

// A port outside 0-65535, larger or negative, is refused before anything is sent: the
// listener and the datagram socket on the port its low 16 bits name get nothing, and the
// error names the port as it was given.
TEST(VxConnection, PortsOutsideSixteenBitsAreRefusedNotNarrowed) {
    int tcpPort = 0, udpPort = 0;
    const int listener = boundSocket(SOCK_STREAM, tcpPort);
    const int datagrams = boundSocket(SOCK_DGRAM, udpPort);
    ASSERT_GE(listener, 0);
    ASSERT_GE(datagrams, 0);
    ASSERT_EQ(listen(listener, 8), 0);
    for (const int shift : {65536, -65536}) {
        const int tcp = tcpPort + shift, udp = udpPort + shift;
        SCOPED_TRACE(std::to_string(tcp) + " " + std::to_string(udp));
        LogCapture log;
        VxConnection c(VxString("127.0.0.1"), tcp, 1, 1000);
        EXPECT_FALSE(c.active());
        EXPECT_EQ(c.sock(), -1);
        EXPECT_EQ(c.error()->integervalue(), 37);
        EXPECT_EQ(
            c.error()->value(),
            VxString(
                ("unable to connect to host: port " + std::to_string(tcp) + " is outside 0-65535").c_str()));
        EXPECT_NE(
            log.text().find("connect() host[127.0.0.1] port[" + std::to_string(tcp) + "] outside 0-65535\n"),
            std::string::npos);

        VxConnection sender(VxString("127.0.0.1"), udp, 2, 1000);
        std::string message = "ping";
        EXPECT_EQ(sender.send(&message[0], 4), 0);
        EXPECT_EQ(sender.error()->integervalue(), 13);
        EXPECT_EQ(sender.error()->value(),
                  VxString(("udp send fail: port " + std::to_string(udp) + " is outside 0-65535").c_str()));
    }
    pollfd ready[] = {{listener, POLLIN, 0}, {datagrams, POLLIN, 0}};
    EXPECT_EQ(poll(ready, 2, 100), 0);
    close(listener);
    close(datagrams);
}

TEST(VxConnection, AFullAcceptQueueTimesOut) {
    FullListener full;
    ASSERT_TRUE(full.full);
    LogCapture log;
    const auto start = Clock::now();
    VxConnection c(VxString("127.0.0.1"), full.port, 1, 400);
    const double took = secondsSince(start);
    EXPECT_FALSE(c.active());
    EXPECT_EQ(c.error()->integervalue(), 35);
    EXPECT_GE(took, 0.39);
    EXPECT_LT(took, 4.0);
}

// ---- UDP ----

TEST(VxConnection, UdpRoundTripRecordsTheSender) {
    int port = 0;
    int server = boundSocket(SOCK_DGRAM, port);
    ASSERT_GE(server, 0);
    VxConnection receiver(server, 2, 1000);
    VxConnection sender(VxString("127.0.0.1"), port, 2, 1000);
    EXPECT_FALSE(sender.active());
    std::string message = "ping";
    EXPECT_EQ(sender.send(&message[0], 4), 4);
    EXPECT_TRUE(sender.active());
    int length;
    EXPECT_EQ(received(receiver, length), message);
    EXPECT_EQ(receiver.address().stringvalue(), VxString("127.0.0.1"));
    EXPECT_EQ(receiver.port(), localPort(sender.sock()));

    std::string reply = "pong!";
    EXPECT_EQ(receiver.send(&reply[0], 5), 5);
    EXPECT_EQ(received(sender, length), reply);
    EXPECT_EQ(sender.handled(), 9);
    receiver.release();
    close(server);
}

TEST(VxConnection, UdpSendsWithoutAHostBroadcast) {
    SeamGuard guard;
    VxAddress loopback(VxString("127.0.0.1"));
    _vx_connection_broadcast(&loopback);
    int port = 0;
    int server = boundSocket(SOCK_DGRAM, port);
    ASSERT_GE(server, 0);
    VxConnection receiver(server, 2, 1000);
    VxConnection sender(VxString(""), port, 2, 1000);
    std::string message = "anyone?";
    EXPECT_EQ(sender.send(&message[0], 7), 7);
    int on = 0;
    socklen_t len = sizeof on;
    getsockopt(sender.sock(), SOL_SOCKET, SO_BROADCAST, &on, &len);
    EXPECT_NE(on, 0);
    EXPECT_EQ(sender.address().stringvalue(), VxString("127.0.0.1"));
    int length;
    EXPECT_EQ(received(receiver, length), message);
    sender.host(VxString("no..such"));
    EXPECT_TRUE(sender.address().blank());
    EXPECT_EQ(sender.send(&message[0], 7), 0);
    EXPECT_EQ(sender.error()->integervalue(), 12);
    EXPECT_FALSE(sender.active());
    EXPECT_EQ(sender.sock(), -1);
    close(server);
}

TEST(VxConnection, UdpFailures) {
    VxConnection big(VxString("127.0.0.1"), 9, 2, 100);
    std::string message(65503, 'a');
    g_largestArray = 0;
    EXPECT_EQ(big.send(&message[0], static_cast<int>(message.size())), 0);
    EXPECT_EQ(big.error()->integervalue(), 13);
    EXPECT_EQ(big.error()->value(), VxString("udp send fail: Message too long"));
    EXPECT_LT(g_largestArray.load(), 65000u);

    int port = 0;
    int server = boundSocket(SOCK_DGRAM, port);
    ASSERT_GE(server, 0);
    VxConnection receiver(server, 2, 200);
    int length;
    EXPECT_EQ(receiver.receive(length), nullptr);
    EXPECT_EQ(receiver.error()->integervalue(), 28);
    int client = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to = loopbackAddress(port);
    std::string bad = std::string("\3\0\0\0\1x", 6);
    sendto(client, bad.data(), bad.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    EXPECT_EQ(receiver.receive(length), nullptr);
    EXPECT_EQ(receiver.error()->value(), VxString("udp comm version doesn't match - version: 3"));
    close(client);
    close(server);
}

TEST(VxConnection, DescriptorsAbove1024) {
    rlimit lim;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
    const rlimit old = lim;
    if (lim.rlim_cur < 1200) {
        if (lim.rlim_max < 1200) GTEST_SKIP() << "descriptor limit too low";
        lim.rlim_cur = 1200;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lim), 0);
    }
    std::vector<int> filler;
    while (filler.size() < 1100) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        filler.push_back(fd);
    }
    {
        SocketPair pair;
        ASSERT_GE(pair.a, 1024);
        VxConnection a(pair.takeA(), 1, 2000);
        std::string message = randomBytes(70000, 6);
        std::thread peer([&pair, &message] { writeAll(pair.b, frameOf(message)); });
        int length;
        EXPECT_EQ(received(a, length), message);
        peer.join();
        EXPECT_EQ(checkpoint(a.sock(), 50, 1), 1);
    }
    for (int fd : filler)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
}

}  // namespace
