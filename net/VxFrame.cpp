/*
 * Builds and parses TCP frames and UDP datagrams in memory, and works out destinations, socket
 * addresses and connect results. A send gets its bytes from buildFrame or buildDatagram. A
 * received frame goes through VxFrameReader, which calls checkLengths once both lengths are in,
 * bodyCapacity as its buffer grows and restoreBody when the body is complete. Buffers returned
 * come from new[] and belong to the caller; a null result comes with an error number. No state is
 * kept between calls.
 */
#include "net/VxFrame.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <new>

#include <zlib.h>

#include "core/VxCompress.h"
#include "core/VxLimits.h"
#include "core/VxPack.h"
#include "core/VxWait.h"
#include "net/VxFrameReader.h"

namespace vxframe {

// The larger value wins: with frameMs 60000, a t of 5000 gives 60000 and a t of 90000 gives 90000.
long long frameDeadline(int t, long long frameMs) { return t > frameMs ? t : frameMs; }

// With z = 300 and l = 1000 the nine bytes are 02, 00 00 01 2C, 00 00 03 E8.
void writeHeader(char* out, int z, int l) {
    out[0] = static_cast<char>(Version);
    _wc_int32(out + 1, static_cast<uint32_t>(z));
    _wc_int32(out + 5, static_cast<uint32_t>(l));
}

int checkLengths(int z, int l) {
    // Must come first: the unsigned casts below would turn a negative length into a huge one.
    if (z <= 0 || l <= 0) return NoData;
    if (l > vxlimit::UncompactedBytes) return NoMemory;
    if (static_cast<unsigned long>(z) > compressBound(static_cast<uLong>(l))) return UncompressFailed;
    // Multiplied as long long, since the ratio times a large z can exceed an int.
    if (static_cast<long long>(l) > static_cast<long long>(VxCompress::MAX_RATIO) * z)
        return UncompressFailed;
    return None;
}

size_t bodyCapacity(size_t capacity, size_t z) {
    // For z = 200000 the successive capacities are 65536, 131072 and 200000.
    size_t next = capacity == 0 ? BodyChunkBytes : 2 * capacity;
    return next < z ? next : z;
}

char* restoreBody(char* body, int z, int l, int& error) {
    char* out = nullptr;
    try {
        out = VxCompress::uncompact(l, body, z);
    } catch (const std::bad_alloc&) {
        out = nullptr;  // no memory for the body: the frame cannot be restored
    }
    error = out == nullptr ? UncompressFailed : None;
    return out;
}

char* buildFrame(char* data, int l, int& size, int& error, bool secret) {
    size = 0;
    // Preset so that each early return below reports it; only the end of the function clears it.
    error = CompressFailed;
    if (l < 0 || (data == nullptr && l > 0)) return nullptr;
    // The body is compressed straight behind the header, so a send writes one buffer.
    const uLong bound = compressBound(static_cast<uLong>(l));
    char* out = new (std::nothrow) char[HeaderBytes + bound];
    if (out == nullptr) return nullptr;
    // Goes in as the room behind the header and comes back as the compressed size, which is what
    // the header must carry. The limit checked with it keeps header plus body within the int size.
    size_t z = bound;
    if (!VxCompress::deflateInto(out + HeaderBytes, z, data, static_cast<size_t>(l), secret) ||
        z > static_cast<size_t>(INT32_MAX - HeaderBytes)) {
        delete[] out;
        return nullptr;
    }
    writeHeader(out, static_cast<int>(z), l);
    size = HeaderBytes + static_cast<int>(z);
    error = None;
    return out;
}

char* readFrame(const char* data, size_t n, int& length, int& error, int& version) {
    VxFrameReader reader;
    // The bytes come as one read, and nothing comes after them: a peer that closed.
    if (reader.feed(data, n) == VxFrameReader::NeedMore) reader.feed(nullptr, 0);
    error = reader.error();
    version = reader.version();
    // The message leaves the reader here, so the reader's destructor does not free it. After a
    // failure this is null with length 0.
    return reader.take(length);
}

// The largest payload that passes is 65502 bytes: 65507 less the 5 header bytes.
char* buildDatagram(const char* data, int n, size_t& size, int& error) {
    size = 0;
    // Reckoned in size_t: a length near INT_MAX must not wrap into a small datagram.
    if (n < 0 || static_cast<size_t>(n) + DatagramHeaderBytes > DatagramSendBytes) {
        error = UdpSendFailed;
        return nullptr;
    }
    const size_t total = static_cast<size_t>(n) + DatagramHeaderBytes;
    char* out = new (std::nothrow) char[total];
    if (out == nullptr) {
        error = NoMemory;
        return nullptr;
    }
    out[0] = static_cast<char>(Version);
    _wc_int32(out + 1, static_cast<uint32_t>(n));
    if (n > 0) std::memcpy(out + DatagramHeaderBytes, data, static_cast<size_t>(n));
    size = total;
    error = None;
    return out;
}

char* readDatagram(const char* data, size_t n, int& length, int& error, int& version) {
    length = 0;
    version = 0;
    // A bare header counts as blank too. Past this check n is at least 6, so the header can be
    // read and the subtraction below cannot wrap.
    if (n <= static_cast<size_t>(DatagramHeaderBytes)) {
        error = UdpBlank;
        return nullptr;
    }
    // Reported as a signed value, so a byte of 0xFF gives -1; the comparison below uses the
    // unsigned byte.
    version = static_cast<signed char>(data[0]);
    if (static_cast<unsigned char>(data[0]) != Version) {
        error = UdpBadVersion;
        return nullptr;
    }
    // A length with its top bit set reads as negative and ends as UdpBlank.
    const int declared = _rc_int32(data + 1);
    if (declared > DatagramPayloadBytes) {
        length = -1;
        error = UdpReceiveFailed;
        return nullptr;
    }
    // A length past the bytes that came would hand out bytes of no datagram.
    if (declared <= 0 || static_cast<size_t>(declared) > n - DatagramHeaderBytes) {
        error = UdpBlank;
        return nullptr;
    }
    char* out = new (std::nothrow) char[static_cast<size_t>(declared)];
    if (out == nullptr) {
        error = NoMemory;
        return nullptr;
    }
    // Bytes beyond the declared length are ignored: of 20 received bytes declaring 10, the 10
    // after the header are copied and the last 5 dropped.
    std::memcpy(out, data + DatagramHeaderBytes, static_cast<size_t>(declared));
    length = declared;
    error = None;
    return out;
}

bool resolve(const VxString& host, VxAddress& out) {
    if (host.length() == 0) return false;
    if (VxAddress::isaddress(host)) {
        out.copy(host);
        return true;
    }
    hostent entry;
    hostent* found = nullptr;
    int herr = 0;
    size_t size = 1024;
    for (;;) {
        char* buf = new (std::nothrow) char[size];
        if (buf == nullptr) return false;
        int rc;
        {
            const VxWait wait;  // a name server may take its time
            rc = gethostbyname_r(host.value(), &entry, buf, size, &found, &herr);
        }
        // The buffer was too small for the answer, so try again with four times the room: 1024,
        // 4096 and so on up to 1048576 bytes, where a further ERANGE counts as a failed lookup.
        if (rc == ERANGE && size < (1u << 20)) {
            delete[] buf;
            size *= 4;
            continue;
        }
        bool ok = rc == 0 && found != nullptr && found->h_addrtype == AF_INET && found->h_length == 4 &&
                  found->h_addr_list[0] != nullptr;
        if (ok) {
            // The entry's pointers lead into buf, so the address is taken out before buf is freed.
            // The octets 10, 1, 2, 200 become 0x0A0102C8.
            const unsigned char* a = reinterpret_cast<const unsigned char*>(found->h_addr_list[0]);
            out = VxAddress(static_cast<int>((static_cast<uint32_t>(a[0]) << 24) |
                                             (static_cast<uint32_t>(a[1]) << 16) |
                                             (static_cast<uint32_t>(a[2]) << 8) | a[3]));
        }
        delete[] buf;
        return ok;
    }
}

int udpDestination(const VxString& host, const VxAddress& stored, Resolver resolver,
                   const VxAddress& broadcast, VxAddress& out) {
    if (!stored.blank()) {
        out = stored;
        return None;
    }
    if (host.length() == 0) {
        out = broadcast;
        return None;
    }
    return resolver(host, out) ? None : Unresolved;
}

VxString portOutside(int port) {
    VxString out("port ");
    out += port;
    out += " is outside 0-";
    out += HighestPort;
    return out;
}

bool socketAddress(uint32_t address, int port, sockaddr_in& out) {
    if (!portFits(port)) return false;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    // Port and address are stored in network byte order: port 80 becomes the bytes 00 50.
    out.sin_port = htons(static_cast<uint16_t>(port));
    out.sin_addr.s_addr = htonl(address);
    return true;
}

bool connectStarted(int connectRc, int connectErrno) { return connectRc == 0 || connectErrno == EINPROGRESS; }

ConnectOutcome connectOutcome(int connectRc, int connectErrno, int waitRc, int waitErrno, int soError) {
    // A refusal reads "timed out" whenever it is seen, as callers have always logged it.
    if (!connectStarted(connectRc, connectErrno))
        return {ConnectFailed,
                connectErrno == ECONNREFUSED ? VxString("timed out") : errorText(connectErrno)};
    // Writable alone does not mean connected, because a connect that fails in progress also makes
    // the socket writable; SO_ERROR tells the two apart.
    if (waitRc == 0)
        return soError == 0 ? ConnectOutcome{None, VxString()} : ConnectOutcome{ConnectFailed, "timed out"};
    if (waitRc < 0) return {ConnectFailed, errorText(waitErrno)};
    return {ConnectFailed, VxString("timed out")};
}

VxString errorText(int e) {
    char buf[256];
    // The GNU strerror_r, which returns the text (maybe not in buf).
    const char* text = strerror_r(e, buf, sizeof buf);
    return VxString(text);
}

}  // namespace vxframe
