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

// Upper bounds on an exchange's wall time, loose enough for a sanitizer build on a busy
// two-core machine: an answer that comes without waiting for a time-out (at most a pause
// of a few hundred milliseconds), and one wait of the client's 1 s receive step. The
// errors tell a time-out from a closed connection; these only catch a client that hangs.
constexpr double Prompt = 3.0;
constexpr double Step = 10.0;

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

// Each request is reported in arrival order within its kind, with the bytes the client
// sent; a connection closed at once is reported unread.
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

// Scripts every row but the last, which shows what meets a client beyond the script, then
// runs one client exchange of the kind (1 tcp, 2 udp) per row, each with its own request.
// Row notRead is one whose request the peer does not read.
template <size_t N>
void runRows(const Row (&rows)[N], int kind, int notRead) {
    TestPeer peer;
    ASSERT_TRUE(peer.ok());
    for (size_t i = 0; i + 1 < N; ++i) {
        if (kind == 1) {
            peer.onConnection(rows[i].action);
        } else {
            peer.onDatagram(rows[i].action);
        }
    }
    peer.start();
    for (size_t i = 0; i < N; ++i) {
        // Each TCP step, and a UDP receive, waits 1 s.
        VxConnection c(VxString(TestPeer::host()), peer.port(), kind, kind == 1 ? ClientMs : ClientMs / 2);
        if (kind == 1) {
            ASSERT_TRUE(c.active()) << rows[i].name;
        }
        Met met = exchange(c, 100 + static_cast<int>(i), rows[i].replies);
        expectMet(rows[i], met);
        // Answers come from the listening socket.
        if (kind == 2 && !met.messages.empty()) {
            EXPECT_EQ(c.port(), peer.port()) << rows[i].name;
        }
    }
    expectReported(peer, N, kind, 100, notRead);
}

TEST(TestPeer, EachConnectionMeetsItsScriptedAction) {
    const std::string frame = frameOf(packed(1));
    // A reply in pieces of 10 bytes (the first holds the whole header, which the receiver
    // reads at once), 40 ms apart, takes a pause for each piece after the first.
    ASSERT_GT(frame.size(), 20u);
    const double paced = 0.04 * static_cast<double>((frame.size() - 1) / 10) * 0.9;
    const Row rows[] = {
        {"reply", PeerAction::reply(1), 1, true, -1, 0, Prompt},
        {"reply twice", PeerAction::reply(1).twice(), 2, true, -1, 0, Prompt},
        {"malformed reply in a sound frame", PeerAction::reply(1).malformed(), 1, false, -1, 0, Prompt},
        {"header split after the version byte", PeerAction::reply(1).splitHeader(1), 1, true, -1, 0.09,
         Prompt},
        {"header split inside a length", PeerAction::reply(1).splitHeader(), 0, false, vxframe::LengthNotRead,
         0, Prompt},
        {"raw garbage", PeerAction::raw("GET / HTTP/1.0\r\n"), 0, false, vxframe::BadVersion, 0, Prompt},
        {"raw cut frame, held open", PeerAction::raw(frame.substr(0, 12)), 0, false, vxframe::ReceiveTimeout,
         0.9, Step},
        {"close at once", PeerAction::closeNow(), 0, false, vxframe::BlankMessage, 0, Prompt},
        {"close after a cut frame", PeerAction::closeAfter(frame, 12), 0, false, vxframe::BodyShort, 0,
         Prompt},
        {"close after nothing", PeerAction::closeAfter(frame, 0), 0, false, vxframe::BlankMessage, 0, Prompt},
        {"stall shorter than a step", PeerAction::stall(300), 0, false, vxframe::BlankMessage, 0.25, Prompt},
        {"stall past a step", PeerAction::stall(4000), 0, false, vxframe::ReceiveTimeout, 0.9, Step},
        {"silent", PeerAction::silent(), 0, false, vxframe::ReceiveTimeout, 0.9, Step},
        {"reply in pieces", PeerAction::reply(1).paced(10, 40), 1, true, -1, paced, Prompt},
        {"beyond the script", PeerAction::silent(), 0, false, vxframe::ReceiveTimeout, 0.9, Step},
    };
    runRows(rows, 1, 7);
}

TEST(TestPeer, EachDatagramMeetsItsScriptedAction) {
    const std::string datagram = datagramOf(packed(1));
    ASSERT_FALSE(datagram.empty());
    const Row rows[] = {
        {"reply", PeerAction::reply(1), 1, true, -1, 0, Prompt},
        {"reply twice", PeerAction::reply(1).twice(), 2, true, -1, 0, Prompt},
        {"malformed reply in a sound datagram", PeerAction::reply(1).malformed(), 1, false, -1, 0, Prompt},
        {"raw datagram", PeerAction::raw(datagram), 1, true, -1, 0, Prompt},
        {"raw garbage", PeerAction::raw("GET / HTTP/1.0"), 0, false, vxframe::UdpBadVersion, 0, Prompt},
        {"cut datagram", PeerAction::closeAfter(datagram, 5), 0, false, vxframe::UdpBlank, 0, Prompt},
        {"silent", PeerAction::silent(), 0, false, vxframe::UdpTimeout, 0.9, Step},
        {"beyond the script", PeerAction::silent(), 0, false, vxframe::UdpTimeout, 0.9, Step},
    };
    runRows(rows, 2, -1);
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
    // Once the child is gone, nothing more is waited for.
    const auto asked = Clock::now();
    EXPECT_GE(expired.requests(100, 5000).size(), 1u);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2));
}

}  // namespace
