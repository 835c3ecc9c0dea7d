#include "tests/support/TestPeer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/VxHostname.h"
#include "core/VxTypeCodes.h"
#include "net/VxConnection.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/LogCapture.h"

// The loopback peer is what every conversation test stands on: these tests drive it with
// plain connections and check that each scripted action is what a client meets.

namespace {

using Clock = std::chrono::steady_clock;

// Client time-out: each TCP step waits 1 s, a UDP receive 1 s.
const int ClientMs = 2000;

std::string packed(int tag) {
    VxMessage m(tag);
    m.pack();
    return std::string(m.packContents(), static_cast<size_t>(m.packSize()));
}

// The datagram a UDP send writes for message.
std::string datagramOf(const std::string& message) {
    size_t size = 0;
    int err = 0;
    char* d = vxframe::buildDatagram(message.data(), static_cast<int>(message.size()), size, err);
    if (d == nullptr) return std::string();
    std::string out(d, size);
    delete[] d;
    return out;
}

// What a client met in one exchange: the messages it received and the error of the
// receive that failed (-1 when none did).
struct Met {
    std::vector<std::string> messages;
    int error = -1;
    double seconds = 0;
};

// Sends request over c, then receives up to `replies` messages, or one more receive when
// replies is 0 (which is expected to fail).
Met exchange(VxConnection& c, int requestTag, int replies) {
    Met met;
    const auto start = Clock::now();
    std::string request = packed(requestTag);
    c.send(&request[0], static_cast<int>(request.size()));
    for (int i = 0; i < (replies > 0 ? replies : 1); ++i) {
        int length = 0;
        char* p = c.receive(length);
        if (p == nullptr) {
            met.error = c.error()->integervalue();
            break;
        }
        met.messages.emplace_back(p, static_cast<size_t>(length));
        delete[] p;
    }
    met.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return met;
}

struct Row {
    const char* name;
    PeerAction action;
    int replies;        // messages the client receives, each checked for tag 1 (or undecodable)
    bool decodes;       // the messages unpack
    int error;          // replies 0: the error of the client's receive
    double minSeconds;  // the exchange lasts at least this long ...
    double maxSeconds;  // ... and at most this long
};

void expectMet(const Row& row, const Met& met) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(met.messages.size(), static_cast<size_t>(row.replies));
    for (const std::string& m : met.messages) {
        VxMessage reply;
        EXPECT_EQ(TestPeer::decode(m, reply), row.decodes);
        if (row.decodes) {
            EXPECT_EQ(reply.tag(), 1);
        }
    }
    if (row.replies == 0) {
        EXPECT_EQ(met.error, row.error);
    }
    EXPECT_GE(met.seconds, row.minSeconds);
    EXPECT_LE(met.seconds, row.maxSeconds);
}

// Each TCP connection's request is reported in arrival order, with the bytes the client
// sent; closeNow reads nothing.
void expectReported(TestPeer& peer, size_t n, int kind, int firstTag, int notRead) {
    std::vector<TestPeer::Request> seen = peer.requests(n);
    ASSERT_EQ(seen.size(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].index, static_cast<int>(i));
        EXPECT_EQ(seen[i].kind, kind);
        if (static_cast<int>(i) == notRead) {
            EXPECT_EQ(seen[i].error, -1);
            EXPECT_TRUE(seen[i].payload.empty());
            continue;
        }
        EXPECT_EQ(seen[i].error, 0);
        EXPECT_EQ(seen[i].payload, packed(firstTag + static_cast<int>(i)));
    }
}

TEST(TestPeer, EachConnectionMeetsItsScriptedAction) {
    const std::string frame = frameOf(packed(1));
    const Row rows[] = {
        {"reply", PeerAction::reply(1), 1, true, -1, 0, 1},
        {"reply twice", PeerAction::reply(1).twice(), 2, true, -1, 0, 1},
        {"malformed reply in a sound frame", PeerAction::reply(1).malformed(), 1, false, -1, 0, 1},
        {"header split after the version byte", PeerAction::reply(1).splitHeader(1), 1, true, -1, 0.09, 1},
        {"header split inside a length", PeerAction::reply(1).splitHeader(), 0, false, vxframe::LengthNotRead,
         0, 1},
        {"raw garbage", PeerAction::raw("GET / HTTP/1.0\r\n"), 0, false, vxframe::BadVersion, 0, 1},
        {"raw cut frame, held open", PeerAction::raw(frame.substr(0, 12)), 0, false, vxframe::ReceiveTimeout,
         0.9, 2.5},
        {"close at once", PeerAction::closeNow(), 0, false, vxframe::BlankMessage, 0, 1},
        {"close after a cut frame", PeerAction::closeAfter(frame, 12), 0, false, vxframe::BodyShort, 0, 1},
        {"close after nothing", PeerAction::closeAfter(frame, 0), 0, false, vxframe::BlankMessage, 0, 1},
        {"stall shorter than a step", PeerAction::stall(300), 0, false, vxframe::BlankMessage, 0.25, 1.5},
        {"stall past a step", PeerAction::stall(4000), 0, false, vxframe::ReceiveTimeout, 0.9, 2.5},
        {"silent", PeerAction::silent(), 0, false, vxframe::ReceiveTimeout, 0.9, 2.5},
        {"beyond the script", PeerAction::silent(), 0, false, vxframe::ReceiveTimeout, 0.9, 2.5},
    };
    const int n = static_cast<int>(sizeof rows / sizeof rows[0]);
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    for (int i = 0; i + 1 < n; ++i)
        peer.onConnection(rows[i].action);
    peer.start();

    for (int i = 0; i < n; ++i) {
        VxConnection c(VxString(TestPeer::host()), peer.port(), 1, ClientMs);
        ASSERT_TRUE(c.active()) << rows[i].name;
        expectMet(rows[i], exchange(c, 100 + i, rows[i].replies));
    }
    expectReported(peer, static_cast<size_t>(n), 1, 100, 7);
}

TEST(TestPeer, EachDatagramMeetsItsScriptedAction) {
    const std::string datagram = datagramOf(packed(1));
    ASSERT_FALSE(datagram.empty());
    const Row rows[] = {
        {"reply", PeerAction::reply(1), 1, true, -1, 0, 0.9},
        {"reply twice", PeerAction::reply(1).twice(), 2, true, -1, 0, 0.9},
        {"malformed reply in a sound datagram", PeerAction::reply(1).malformed(), 1, false, -1, 0, 0.9},
        {"raw datagram", PeerAction::raw(datagram), 1, true, -1, 0, 0.9},
        {"raw garbage", PeerAction::raw("GET / HTTP/1.0"), 0, false, vxframe::UdpBadVersion, 0, 0.9},
        {"cut datagram", PeerAction::closeAfter(datagram, 5), 0, false, vxframe::UdpBlank, 0, 0.9},
        {"silent", PeerAction::silent(), 0, false, vxframe::UdpTimeout, 0.9, 2.5},
        {"beyond the script", PeerAction::silent(), 0, false, vxframe::UdpTimeout, 0.9, 2.5},
    };
    const int n = static_cast<int>(sizeof rows / sizeof rows[0]);
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    for (int i = 0; i + 1 < n; ++i)
        peer.onDatagram(rows[i].action);
    peer.start();

    for (int i = 0; i < n; ++i) {
        VxConnection c(VxString(TestPeer::host()), peer.port(), 2, ClientMs / 2);
        Met met = exchange(c, 100 + i, rows[i].replies);
        expectMet(rows[i], met);
        if (!met.messages.empty()) {
            EXPECT_EQ(c.port(), peer.port()) << rows[i].name;  // the listening socket
        }
    }
    expectReported(peer, static_cast<size_t>(n), 2, 100, -1);
}

TEST(TestPeer, AnswersFromASecondSocketComeFromAnotherPort) {
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    peer.onDatagram(PeerAction::reply(1).fromSecondSocket().twice());
    peer.onDatagram(PeerAction::raw(datagramOf(packed(1))).fromSecondSocket());
    peer.start();

    VxConnection c(VxString(TestPeer::host()), peer.port(), 2, ClientMs / 2);
    Met met = exchange(c, 100, 2);
    ASSERT_EQ(met.messages.size(), 2u);
    EXPECT_NE(c.port(), peer.port());
    VxMessage reply;
    EXPECT_TRUE(TestPeer::decode(met.messages[1], reply));

    VxConnection d(VxString(TestPeer::host()), peer.port(), 2, ClientMs / 2);
    EXPECT_EQ(exchange(d, 101, 1).messages.size(), 1u);
    EXPECT_NE(d.port(), peer.port());
}

TEST(TestPeer, RepliesCarryVersionAndContent) {
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    peer.onConnection(PeerAction::reply(7, new VxHostname(VxString("boss"), 4242), 512));
    peer.start();

    VxConnection c(VxString(TestPeer::host()), peer.port(), 1, ClientMs);
    Met met = exchange(c, 100, 1);
    ASSERT_EQ(met.messages.size(), 1u);
    VxMessage reply;
    ASSERT_TRUE(TestPeer::decode(met.messages[0], reply));
    EXPECT_EQ(reply.tag(), 7);
    EXPECT_EQ(reply.version(), 512);
    ASSERT_EQ(reply.contenttype(), vxtype::VxHostname);
    const VxHostname* h = static_cast<const VxHostname*>(reply.content());
    EXPECT_STREQ(h->host().value(), "boss");
    EXPECT_EQ(h->port(), 4242);
}

TEST(TestPeer, TheChildEndsWhenStoppedOrWhenItsLifetimeRunsOut) {
    LogCapture log;  // the refused connects are logged
    TestPeer stopped, expired;
    ASSERT_TRUE(stopped.ok());
    ASSERT_TRUE(expired.ok());
    EXPECT_NE(stopped.port(), expired.port());
    stopped.start();
    expired.lifetime(1).start();
    {
        VxConnection c(VxString(TestPeer::host()), stopped.port(), 1, ClientMs);
        EXPECT_TRUE(c.active());
    }
    EXPECT_EQ(stopped.requests(1).size(), 1u);
    stopped.stop();
    EXPECT_EQ(stopped.requests(1, 0).size(), 1u);  // what was reported stays
    VxConnection after(VxString(TestPeer::host()), stopped.port(), 1, ClientMs);
    EXPECT_FALSE(after.active());

    const auto start = Clock::now();
    bool refused = false;
    while (!refused && Clock::now() - start < std::chrono::seconds(5)) {
        VxConnection c(VxString(TestPeer::host()), expired.port(), 1, ClientMs);
        refused = !c.active();
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(refused);
}

}  // namespace
