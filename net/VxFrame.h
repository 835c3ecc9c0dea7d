#ifndef VX_NET_VXFRAME_H
#define VX_NET_VXFRAME_H

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

#include "core/VxAddress.h"
#include "core/VxString.h"

// The byte work of the connections, as pure functions over buffers: frames, datagrams,
// the UDP destination and the outcome of a connect. VxConnection only waits, reads and
// writes around them; tests, benchmarks and fuzz targets call them on bytes directly.
// Internal to the library (not part of the client interface).
//
// TCP frame (kind 1):
//   offset 0   1 byte   version, always 2
//   offset 1   4 bytes  compressed length Z, big-endian
//   offset 5   4 bytes  uncompressed length L, big-endian
//   offset 9   Z bytes  the L message bytes compressed by zlib's compress()
//
// UDP datagram (kind 2):
//   offset 0   1 byte   version, always 2
//   offset 1   4 bytes  payload length N, big-endian
//   offset 5   N bytes  the message bytes, not compressed
//
// Raw TCP (kind 4) carries the bytes alone.
namespace vxframe {

inline constexpr int Version = 2;
inline constexpr int HeaderBytes = 9;
inline constexpr int DatagramHeaderBytes = 5;
// A datagram is received into a buffer of this size.
inline constexpr int DatagramBufferBytes = 65535;
// Largest payload a receiver accepts: the header and the payload fit in 65534 bytes.
inline constexpr int DatagramPayloadBytes = 65529;
// Largest datagram that can be sent at all: an IPv4 packet holds 65535 bytes, less
// 20 for the IP header and 8 for the UDP header.
inline constexpr size_t DatagramSendBytes = 65507;
// The body buffer of a received frame starts at this size and doubles as the bytes
// arrive, so a header that announces a large body costs nothing until the body comes.
inline constexpr size_t BodyChunkBytes = 64 << 10;
// Where a UDP send with an empty host goes: the broadcast address 255.255.255.255.
inline constexpr uint32_t BroadcastAddress = 0xFFFFFFFFu;
// A raw read takes at most this many bytes per read.
inline constexpr int RawChunkBytes = 256;

// Error numbers of a connection (rows of VxError's table).
enum Error {
    None = 0,
    NotActive = 3,
    CompressFailed = 4,
    SendTimeout = 5,
    VersionNotWritten = 6,
    CompressedLengthNotWritten = 7,
    LengthNotWritten = 8,
    RawSendTimeout = 9,
    UdpSocketFailed = 10,
    UdpBindFailed = 11,
    Unresolved = 12,
    UdpSendFailed = 13,
    NoMemory = 14,
    ReceiveTimeout = 15,
    BlankMessage = 16,
    ReceiveFailed = 17,
    BadVersion = 18,
    LengthNotRead = 19,
    NoData = 20,
    UncompressFailed = 21,
    UdpNoMemory = 27,
    UdpTimeout = 28,
    UdpReceiveFailed = 29,
    UdpBlank = 30,
    UdpBadVersion = 31,
    NoHost = 32,
    SendTimeoutOption = 33,
    ReceiveTimeoutOption = 34,
    ConnectFailed = 35,
    ConnectReason = 37,  // "unable to connect to host: " and the reason in ERROR
    TcpSocketFailed = 38,
    BodyShort = 41,
};

// ---- waits (milliseconds, from the connection's time-out t) ----

// Each step of a TCP send or receive: the version byte, each length, each body write or read.
inline int stepWait(int t) { return t / 5 > 1000 ? t / 5 : 1000; }
// Each write of a raw send.
inline int rawSendWait(int t) { return t / 2 > 1000 ? t / 2 : 1000; }
// Longest a whole frame send or receive, or a raw send, may take: at least the time-out,
// at least the frame limit (frameMs), so that a peer moving a byte per step cannot hold
// the connection for ever.
long long frameDeadline(int t, long long frameMs);

// ---- TCP frames ----

// Writes the nine header bytes of a frame of z compressed bytes restoring to l.
void writeHeader(char* out, int z, int l);
// 0 when b is the version byte, else BadVersion.
inline int checkVersion(unsigned char b) { return b == Version ? None : BadVersion; }
// The error of the lengths a header announces, checked before anything is allocated:
// NoData for a length of 0 or less, NoMemory for an uncompressed length above what any
// peer may send, UncompressFailed for a pair zlib can never produce (more compressed
// bytes than the worst case of l bytes, or more restored bytes than z can hold).
int checkLengths(int z, int l);
// Capacity of a growing body buffer that holds filled of z bytes and is full: doubles,
// never past z. The first capacity (capacity 0) is BodyChunkBytes or z when smaller.
size_t bodyCapacity(size_t capacity, size_t z);
// Restores a frame body of z bytes announced as l: a new[] buffer of at least l bytes, or
// null with error UncompressFailed (corrupt, short, or no memory for it).
char* restoreBody(char* body, int z, int l, int& error);

// A whole frame (header and body) in one new[] buffer of size bytes, or null with
// the error. The bytes a send writes, in one piece. A secret message (one holding a
// password) leaves nothing of itself in the compressor.
char* buildFrame(char* data, int l, int& size, int& error, bool secret = false);
// Reads one frame from the n bytes at data as a receive reads them from a peer in one
// read before it closes (see VxFrameReader): a new[] buffer of length (L) message bytes,
// or null with the error and, once it came, the version byte in version.
char* readFrame(const char* data, size_t n, int& length, int& error, int& version);

// ---- UDP datagrams ----

// The datagram of n payload bytes in a new[] buffer of size bytes, or null with
// UdpSendFailed (too large for any datagram; checked before allocating) or NoMemory.
char* buildDatagram(const char* data, int n, size_t& size, int& error);
// Reads the payload of a datagram of n received bytes: a new[] buffer of length bytes,
// or null with the error (and, for UdpBadVersion, the byte in version). A declared length
// above DatagramPayloadBytes sets length to -1; one past the bytes received is refused.
char* readDatagram(const char* data, size_t n, int& length, int& error, int& version);

// ---- addresses ----

// Resolves a host name: dotted text that VxAddress::isaddress accepts is the address
// itself, anything else is looked up (the first address of the answer). False when
// neither gives an address; an empty name never reaches the resolver.
typedef bool (*Resolver)(const VxString& host, VxAddress& out);
bool resolve(const VxString& host, VxAddress& out);
// The destination of a UDP send: the stored peer address when it is not blank, else
// the host resolved, else (empty host) the broadcast address. 0, or Unresolved.
int udpDestination(const VxString& host, const VxAddress& stored, Resolver resolver,
                   const VxAddress& broadcast, VxAddress& out);

// ---- ports ----

// A port has 16 bits. A number outside 0-65535 names no port and is refused: cut to its
// low 16 bits it would reach a port nobody wrote (70000 would reach 4464, -1 would reach
// 65535).
inline constexpr int HighestPort = 65535;
inline bool portFits(int port) { return port >= 0 && port <= HighestPort; }
// The reason such a port is refused, naming it: "port 70000 is outside 0-65535".
VxString portOutside(int port);
// The IPv4 socket address of a host-order address and a port; false, with out left as it
// was, when the port does not fit. Every socket address of the library is built here.
bool socketAddress(uint32_t address, int port, sockaddr_in& out);

// ---- connect ----

// What the connect() call, the wait for the socket and its SO_ERROR came to. connectRc
// and connectErrno are connect()'s result and errno; waitRc is 0 when the socket became
// writable, 1 when the time ran out, -1 when the wait failed (waitErrno); soError is
// read only when the socket became writable.
struct ConnectOutcome {
    int error;        // 0: connected; else ConnectFailed
    VxString reason;  // for the connect log line when failed
};
// Whether a wait is needed at all: a connect() that neither succeeded nor is in progress
// has failed at once (a socket that failed so is writable with SO_ERROR 0).
bool connectStarted(int connectRc, int connectErrno);
ConnectOutcome connectOutcome(int connectRc, int connectErrno, int waitRc, int waitErrno, int soError);

// The system's text for errno e (thread-safe).
VxString errorText(int e);

}  // namespace vxframe

#endif
