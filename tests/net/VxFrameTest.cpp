/*
 * Exercises framing on bytes held in memory: stream frames and datagrams are built, read back and
 * refused, and the rules for destinations, ports, connect results and waits are checked as plain
 * functions. Most tests walk a table of rows, each giving an input and the exact error or value it
 * must produce. The refusal tests clear g_largestArray before a call and check it afterwards, so a
 * length field that lies cannot cost a large allocation. Buffers returned by the build and read
 * calls belong to the caller and are freed with delete[].
 */
#include "net/VxFrame.h"

#include <netinet/in.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/VxPack.h"
#include "farm/VxPassword.h"
#include "net/VxMessage.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/LargestArray.h"
#include "tests/support/SecretWatch.h"

namespace {

// Overwrites byte 0 of an ordinary header, so a row can pair any version byte with any two
// lengths: z, the compressed length, at offset 1 and l, the restored length, at offset 5. Neither
// has to match a real body.
std::string header(int version, int z, int l) {
    std::string h = frameHeader(z, l);
    h[0] = static_cast<char>(version);
    return h;
}

TEST(VxFrame, FramesRoundTripWithTheirHeader) {
    const std::string payloads[] = {"x", std::string(1000, 'a') + "tail", randomBytes(200000, 1)};
    for (const std::string& p : payloads) {
        std::string frame = frameOf(p);
        // The header is 1 version byte and two 4-byte lengths. Stopping here on a shorter frame
        // keeps the reads at offsets 1, 5 and 9 inside the string.
        ASSERT_GE(frame.size(), 9u);
        EXPECT_EQ(frame[0], 2);
        EXPECT_EQ(_rc_int32(&frame[1]), static_cast<int>(frame.size() - 9));
        EXPECT_EQ(_rc_int32(&frame[5]), static_cast<int>(p.size()));
        // The body is what zlib's compress() makes of the bytes, so any zlib reads it.
        std::string plain(p.size(), '\0');
        // Goes in as the room in plain and comes out as the bytes written. With exactly p.size()
        // bytes of room, a body that restores to more cannot return Z_OK.
        uLongf plainLen = plain.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&plain[0]), &plainLen,
                             reinterpret_cast<const Bytef*>(&frame[9]), frame.size() - 9),
                  Z_OK);
        EXPECT_EQ(plain, p);
        int length, err, version;
        char* back = vxframe::readFrame(frame.data(), frame.size(), length, err, version);
        ASSERT_NE(back, nullptr) << err;
        EXPECT_EQ(std::string(back, static_cast<size_t>(length)), p);
        delete[] back;
    }
}

TEST(VxFrame, BadFramesAreRefusedBeforeAnythingLargeIsAllocated) {
    // 16 MiB said to restore to 1 GiB is a ratio of 64, and 1 GiB is the limit itself, so both
    // lengths are acceptable. Only the 10 bytes that really follow make it BodyShort.
    std::string consistent = header(2, 1 << 24, 1 << 30) + std::string(10, 'z');
    // Here the lengths agree and all 20 bytes are present, so the refusal can only come from
    // restoring the body.
    std::string garbage = header(2, 20, 100) + randomBytes(20, 2);
    // The version is the first byte read as signed: 'G' gives 71, 0x80 gives -128, and empty input
    // gives 0. Deflate cannot expand data beyond about 1032 to 1, so 10 compressed bytes
    // announcing 10321 are refused from the header alone.
    struct Row {
        const char* name;
        std::string bytes;
        int error;
        int version;
    } rows[] = {
        {"Empty", "", vxframe::BlankMessage, 0},
        {"TextProtocol", "GET / HTTP/1.0\r\n", vxframe::BadVersion, 71},
        {"HighVersionByte", std::string("\x80\0\0\0\1", 5), vxframe::BadVersion, -128},
        {"VersionOnly", std::string(1, '\2'), vxframe::LengthNotRead, 2},
        {"CompressedLengthCut", std::string("\2\0\0\0", 4), vxframe::LengthNotRead, 2},
        {"LengthCut", header(2, 5, 5).substr(0, 7), vxframe::LengthNotRead, 2},
        {"ZeroCompressed", header(2, 0, 5), vxframe::NoData, 2},
        {"NegativeCompressed", header(2, -1, 5), vxframe::NoData, 2},
        {"EmptyMessage", frameOf(""), vxframe::NoData, 2},
        {"NegativeLength", header(2, 5, INT32_MIN), vxframe::NoData, 2},
        {"LengthOverLimit", header(2, 1 << 20, (1 << 30) + 1), vxframe::NoMemory, 2},
        {"MoreCompressedThanPossible", header(2, 2000, 10), vxframe::UncompressFailed, 2},
        {"MoreRestoredThanPossible", header(2, 10, 10 * 1032 + 1), vxframe::UncompressFailed, 2},
        {"BodyShort", consistent, vxframe::BodyShort, 2},
        {"GarbageBody", garbage, vxframe::UncompressFailed, 2},
    };
    for (const Row& r : rows) {
        g_largestArray = 0;
        // Starts at 7 so that the check for 0 below shows readFrame sets the length on refusal
        // too.
        int length = 7, err, version;
        char* out = vxframe::readFrame(r.bytes.data(), r.bytes.size(), length, err, version);
        EXPECT_EQ(out, nullptr) << r.name;
        EXPECT_EQ(err, r.error) << r.name;
        EXPECT_EQ(version, r.version) << r.name;
        EXPECT_EQ(length, 0) << r.name;
        // Rows announce up to 1 GiB, yet no array may pass 2000 bytes: memory follows the bytes
        // that arrived, not the lengths claimed.
        EXPECT_LE(g_largestArray.load(), 2000u) << r.name;
        delete[] out;
    }
}

TEST(VxFrame, BodyBufferGrowsByDoublingUpToTheAnnouncedLength) {
    const size_t z = 300000;
    std::vector<size_t> steps;
    // Feeds each capacity back in, as a growing buffer does: 0, 65536, 131072, 262144, then 300000
    // because 524288 would pass z. The loop ends only if every call returns more than it was
    // given.
    for (size_t c = 0; c < z;) {
        c = vxframe::bodyCapacity(c, z);
        steps.push_back(c);
    }
    EXPECT_EQ(steps, (std::vector<size_t>{65536, 131072, 262144, 300000}));
    // The first step is capped as well, so a 10-byte body does not get a 64 KiB buffer.
    EXPECT_EQ(vxframe::bodyCapacity(0, 10), 10u);
}

TEST(VxFrame, DatagramsRoundTripAndBadOnesAreRefused) {
    // The length field n is separate from the body's real size so that rows can make them
    // disagree. A negative n is written as its 32-bit pattern.
    auto datagram = [](int version, int n, const std::string& body) {
        std::string s(5, '\0');
        s[0] = static_cast<char>(version);
        _wc_int32(&s[1], static_cast<uint32_t>(n));
        return s + body;
    };
    std::string payload = randomBytes(1000, 3);
    size_t size;
    int err;
    char* d = vxframe::buildDatagram(payload.data(), static_cast<int>(payload.size()), size, err);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d, size), datagram(2, 1000, payload));
    delete[] d;
    // The largest a receiver takes: more than any sender can send, from a peer of its own.
    std::string largest = datagram(2, 65529, randomBytes(65529, 4));
    EXPECT_EQ(largest.size(), 65534u);

    // A length above 65529 is an error with length -1, while one that is zero, negative or more
    // than the bytes present counts as blank with length 0. 0x7FFFFFFF must be caught by its own
    // size, since adding the 5 header bytes to it in an int would overflow.
    struct Row {
        const char* name;
        std::string bytes;
        int error;
        int length;
    } rows[] = {
        {"Largest", largest, vxframe::None, 65529},
        {"OneByte", datagram(2, 1, "a"), vxframe::None, 1},
        {"HeaderOnly", datagram(2, 0, ""), vxframe::UdpBlank, 0},
        {"TooLong", datagram(2, 65530, std::string(65529, 'a')), vxframe::UdpReceiveFailed, -1},
        {"LengthNearIntMax", datagram(2, 0x7FFFFFFF, "abc"), vxframe::UdpReceiveFailed, -1},
        {"ZeroLength", datagram(2, 0, "abc"), vxframe::UdpBlank, 0},
        {"NegativeLength", datagram(2, -5, "abc"), vxframe::UdpBlank, 0},
        {"PastTheBytes", datagram(2, 4, "abc"), vxframe::UdpBlank, 0},
        {"BadVersion", datagram(3, 3, "abc"), vxframe::UdpBadVersion, 0},
    };
    for (const Row& r : rows) {
        int length, version;
        char* out = vxframe::readDatagram(r.bytes.data(), r.bytes.size(), length, err, version);
        EXPECT_EQ(err, r.error) << r.name;
        EXPECT_EQ(length, r.length) << r.name;
        if (r.error == vxframe::None) {
            ASSERT_NE(out, nullptr) << r.name;
            EXPECT_EQ(std::string(out, static_cast<size_t>(length)), r.bytes.substr(5)) << r.name;
        } else {
            EXPECT_EQ(out, nullptr) << r.name;
        }
        delete[] out;
    }
    int length, version;
    // The temporary string lives until the call returns, so its data stays valid; 6 is the 5-byte
    // header and one body byte. The version is reported even though the datagram is refused,
    // sign-extended as in readFrame.
    EXPECT_EQ(vxframe::readDatagram(datagram(0x80, 1, "a").data(), 6, length, err, version), nullptr);
    EXPECT_EQ(version, -128);
}

// A UDP datagram over IPv4 carries at most 65507 bytes, which leaves 65502 after the 5-byte
// header. 0x7FFFFFFB is the smallest n whose sum with 5 overflows an int. The payload holds only
// 65503 bytes, so the huge rows must be refused before anything is copied.
TEST(VxFrame, DatagramsTooLargeToSendFailBeforeAllocating) {
    std::string payload(65503, 'a');
    struct Row {
        int n;
        int error;
    } rows[] = {{65502, vxframe::None},
                {65503, vxframe::UdpSendFailed},
                {0x7FFFFFFF, vxframe::UdpSendFailed},
                {0x7FFFFFFB, vxframe::UdpSendFailed},
                {-1, vxframe::UdpSendFailed}};
    for (const Row& r : rows) {
        g_largestArray = 0;
        size_t size;
        int err;
        char* d = vxframe::buildDatagram(payload.data(), r.n, size, err);
        EXPECT_EQ(err, r.error) << r.n;
        EXPECT_EQ(d != nullptr, r.error == vxframe::None) << r.n;
        EXPECT_LE(g_largestArray.load(), 65507u) << r.n;
        delete[] d;
    }
}

// Fixed answers in place of a name lookup, so the rows that use them do not depend on the network.
bool resolveTo10(const VxString&, VxAddress& out) {
    out = VxAddress(VxString("10.1.2.3"));
    return true;
}
bool resolveNothing(const VxString&, VxAddress&) { return false; }

TEST(VxFrame, UdpDestination) {
    const VxAddress broadcast(static_cast<int>(vxframe::BroadcastAddress));
    EXPECT_EQ(broadcast.stringvalue(), VxString("255.255.255.255"));
    const VxAddress stored(VxString("192.168.0.9"));
    struct Row {
        const char* host;
        // Brace initialization keeps the VxAddress() temporaries alive as long as rows. Giving Row
        // a constructor would end that and leave these references dangling.
        const VxAddress& stored;
        vxframe::Resolver resolver;
        int error;
        const char* dest;
    } rows[] = {
        {"", VxAddress(), resolveNothing, vxframe::None, "255.255.255.255"},
        {"", stored, resolveNothing, vxframe::None, "192.168.0.9"},
        {"somehost", stored, resolveNothing, vxframe::None, "192.168.0.9"},
        {"somehost", VxAddress(), resolveTo10, vxframe::None, "10.1.2.3"},
        {"somehost", VxAddress(), resolveNothing, vxframe::Unresolved, ""},
        {"010.0.0.1", VxAddress(), vxframe::resolve, vxframe::None, "10.0.0.1"},
        {"no..such", VxAddress(), vxframe::resolve, vxframe::Unresolved, ""},
    };
    for (const Row& r : rows) {
        VxAddress out;
        EXPECT_EQ(vxframe::udpDestination(VxString(r.host), r.stored, r.resolver, broadcast, out), r.error)
            << r.host;
        if (r.error == vxframe::None) {
            EXPECT_EQ(out.stringvalue(), VxString(r.dest)) << r.host;
        }
    }
    VxAddress out;
    EXPECT_FALSE(vxframe::resolve(VxString(""), out));
}

// A socket address holds the port in network order; a number outside 0-65535 builds none
// and leaves the address as it was, never one of its low 16 bits.
TEST(VxFrame, SocketAddressesTakeSixteenBitPortsOnly) {
    const struct {
        int port;
        bool built;
        uint8_t high, low;  // the port's bytes in the address
    } rows[] = {
        {0, true, 0, 0},           {80, true, 0x00, 0x50},     {50001, true, 0xC3, 0x51},
        {65535, true, 0xFF, 0xFF}, {65536, false, 0, 0},       {70000, false, 0, 0},
        {-1, false, 0, 0},         {-65536 + 80, false, 0, 0}, {INT32_MAX, false, 0, 0},
        {INT32_MIN, false, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.port);
        sockaddr_in out;
        // The pattern makes an untouched address recognizable: after a refusal the port bytes must
        // still read 0xAB.
        std::memset(&out, 0xAB, sizeof out);
        EXPECT_EQ(vxframe::socketAddress(0x7F000001u, r.port, out), r.built);
        // Looking at single bytes checks network order directly, whatever the byte order of the
        // machine. 50001 is 0xC351, so 0xC3 must come first.
        const uint8_t* port = reinterpret_cast<const uint8_t*>(&out.sin_port);
        const uint8_t* address = reinterpret_cast<const uint8_t*>(&out.sin_addr.s_addr);
        if (r.built) {
            EXPECT_EQ(out.sin_family, AF_INET);
            EXPECT_EQ(port[0], r.high);
            EXPECT_EQ(port[1], r.low);
            EXPECT_EQ(std::vector<int>(address, address + 4), (std::vector<int>{127, 0, 0, 1}));
        } else {
            EXPECT_EQ(port[0], 0xAB);
            EXPECT_EQ(port[1], 0xAB);
            EXPECT_EQ(vxframe::portOutside(r.port),
                      VxString("port ") + VxString(r.port) + VxString(" is outside 0-65535"));
        }
    }
}

TEST(VxFrame, ConnectOutcomes) {
    struct Row {
        const char* name;
        // The inputs are what connect returned, its errno, the wait's result (0 ready, 1 timed
        // out, -1 failed), the wait's errno and the socket's SO_ERROR. The wait's values count
        // only after EINPROGRESS. A refused connection is worded "timed out" whether it shows at
        // once or through SO_ERROR.
        int rc, connectErrno, waitRc, waitErrno, soError;
        int error;
        const char* reason;
    } rows[] = {
        {"Immediate", 0, 0, 0, 0, 0, vxframe::None, ""},
        {"InProgressThenConnected", -1, EINPROGRESS, 0, 0, 0, vxframe::None, ""},
        {"InProgressThenRefused", -1, EINPROGRESS, 0, 0, ECONNREFUSED, vxframe::ConnectFailed, "timed out"},
        {"InProgressThenTimedOut", -1, EINPROGRESS, 1, 0, 0, vxframe::ConnectFailed, "timed out"},
        {"WaitFailed", -1, EINPROGRESS, -1, EBADF, 0, vxframe::ConnectFailed, "Bad file descriptor"},
        // A socket that failed at once is writable with SO_ERROR 0: never connected.
        {"UnreachableAtOnce", -1, ENETUNREACH, 0, 0, 0, vxframe::ConnectFailed, "Network is unreachable"},
        {"RefusedAtOnce", -1, ECONNREFUSED, 0, 0, 0, vxframe::ConnectFailed, "timed out"},
    };
    for (const Row& r : rows) {
        vxframe::ConnectOutcome o =
            vxframe::connectOutcome(r.rc, r.connectErrno, r.waitRc, r.waitErrno, r.soError);
        EXPECT_EQ(o.error, r.error) << r.name;
        if (r.error != vxframe::None) {
            EXPECT_EQ(o.reason, VxString(r.reason)) << r.name;
        }
    }
    EXPECT_FALSE(vxframe::connectStarted(-1, ENETUNREACH));
}

// The step wait is a fifth of t and the raw send wait half of it, neither below 1000: t = 2000
// gives 400, raised to 1000, and exactly 1000. The frame deadline is the larger of t and the
// second argument, so only 900000 exceeds 600000.
TEST(VxFrame, WaitRules) {
    struct Row {
        int t, step, raw;
        long long frame;
    } rows[] = {{30000, 6000, 15000, 600000},
                {2000, 1000, 1000, 600000},
                {10000, 2000, 5000, 600000},
                {0, 1000, 1000, 600000},
                {900000, 180000, 450000, 900000}};
    for (const Row& r : rows) {
        EXPECT_EQ(vxframe::stepWait(r.t), r.step) << r.t;
        EXPECT_EQ(vxframe::rawSendWait(r.t), r.raw) << r.t;
        EXPECT_EQ(vxframe::frameDeadline(r.t, 600000), r.frame) << r.t;
    }
}

// A message that carries a password is secret, and framing it leaves nothing of it in
// the thread's kept compressor, whose window holds what it last compressed until the
// thread ends. A message that is not marked secret shows that the window did hold it.
TEST(VxFrame, ASecretMessageLeavesNothingInTheCompressor) {
    const std::string secret = "frame-pw-77a1-never-left-behind";
    VxPassword password;
    password.user(VxString("ana"));
    password.password(VxString(secret.c_str()));
    VxMessage message(1);
    message.content(&password);
    message.pack();
    message.content(nullptr);  // lent: the packed bytes stay the message's
    ASSERT_TRUE(message.packSecret());
    VxMessage plain(1);
    plain.pack();
    EXPECT_FALSE(plain.packSecret());
    // The mark is passed by hand instead of taken from packSecret(), so the same bytes are framed
    // both ways and only the mark differs.
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "framed as secret" : "framed as plain");
        SecretWatch watch(secret);
        // Each pass needs a thread of its own: on the test's thread the compressor would outlive
        // the checks and its memory would not be released in time to be looked at.
        std::thread([&] {
            int size = 0, error = 0;
            char* frame =
                vxframe::buildFrame(message.packContents(), message.packSize(), size, error, marked);
            // A failed ASSERT returns from this lambda only; the checks after the join still run.
            ASSERT_NE(frame, nullptr);
            delete[] frame;
        }).join();  // the thread's compressor is given back as it ends
        // Shows that the watch saw memory being released at all; otherwise a count of 0 below
        // would prove nothing.
        EXPECT_GT(watch.released(), 0);
        if (marked) {
            EXPECT_EQ(watch.holding(), 0);
        } else {
            EXPECT_GT(watch.holding(), 0);
        }
    }
}

}  // namespace
