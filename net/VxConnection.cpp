#include "net/VxConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "core/VxDebug.h"
#include "core/VxInterrupt.h"
#include "core/VxLimits.h"
#include "core/VxNeverDestroyed.h"
#include "core/VxRegrow.h"
#include "core/VxTypeCodes.h"
#include "core/VxWait.h"
#include "net/VxConnectionTesting.h"
#include "net/VxFrame.h"
#include "net/VxFrameReader.h"
#include "net/VxMacLookup.h"

int VxConnection::_udpid = 17;
int VxConnection::_tcpid = 6;
std::atomic<unsigned> VxConnection::_assignid{1};

namespace {

using Clock = std::chrono::steady_clock;

VxNeverDestroyed<VxAddress> g_broadcast(static_cast<int>(vxframe::BroadcastAddress));
long long g_frameMs = -1;
long long g_rawCap = -1;
long long g_stepCap = -1;
void (*g_stepDone)(long long bytes) = nullptr;

long long frameMs() { return g_frameMs >= 0 ? g_frameMs : vxlimit::FrameSeconds * 1000LL; }
long long rawCap() { return g_rawCap >= 0 ? g_rawCap : vxlimit::RawReadBytes; }

// What one frame write or read may move: all it asks for, unless a test caps it.
size_t stepBytes(size_t n) {
    return g_stepCap >= 0 && static_cast<long long>(n) > g_stepCap ? static_cast<size_t>(g_stepCap) : n;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Waits as checkpoint does: 0 ready, 1 time ran out, -1 the wait failed (err holds
// errno). Interrupted waits resume with the time left, unless the interruption gives up
// (VxInterrupt): that reads as the time running out, and so does any wait of a thread
// that gave up. A signal its host noted before the wait began counts as one that
// interrupts it (VxInterrupt::poll). After each interruption the socket is looked at
// before the wait goes on, and a wait whose time ran out meanwhile (a signal handler
// that ran longer than the time left) reports the time out only then: what came is not
// lost, and signals whose handlers outlast their period neither hide a ready socket nor
// hold the wait past its time (VxInterrupt::pollWithin). poll has no limit on descriptor
// numbers, unlike a select set.
int waitFor(int sock, int ms, int mode, int& err) {
    err = 0;
    if (ms < 0 || VxInterrupt::stopped()) return 1;
    pollfd p;
    p.fd = sock;
    p.events = mode == 1 ? POLLIN : POLLOUT;
    p.revents = 0;
    const VxWait wait;
    const int rc = VxInterrupt::pollWithin(&p, 1, ms);
    if (rc > 0) {
        if (p.revents & POLLNVAL) {
            err = EBADF;
            errno = EBADF;
            return -1;
        }
        return 0;  // readable, writable, or an error or hang-up the next call reports
    }
    if (rc == 0 || errno == EINTR) return 1;  // the time ran out, or the wait gave up
    err = errno;
    return -1;
}

// A frame step: waits at most step milliseconds, never past the frame's deadline; once
// the deadline has passed it only looks. True when the socket is ready.
bool stepReady(int sock, int step, long long deadline, int mode) {
    long long left = deadline - nowMs();
    if (left < 0) left = 0;
    return checkpoint(sock, static_cast<int>(left < step ? left : step), mode) == 0;
}

// One send or recv, resumed after a signal. Writes never raise SIGPIPE, whatever the
// host program did with the signal; both leave the socket in blocking mode.
ssize_t writeSome(int sock, const char* p, size_t n) {
    for (;;) {
        ssize_t rc = ::send(sock, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (rc >= 0 || errno != EINTR) return rc;
    }
}

ssize_t readSome(int sock, char* p, size_t n) {
    for (;;) {
        ssize_t rc = ::recv(sock, p, n, MSG_DONTWAIT);
        if (rc >= 0 || errno != EINTR) return rc;
    }
}

bool wouldBlock(ssize_t rc) { return rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); }

// The longest a thread whose frames find the socket ready at every write or read goes
// without looking for a signal its host noted (VxInterrupt::watched). Only a wait watches
// for one, and such a frame never waits: a reply that comes faster than the caller reads
// it, from a peer that keeps sending, would hear Ctrl-C only at its end. A look lets the
// caller's locks go and polls, some microseconds; once in this time it costs nothing next
// to the transfers, a clock read each, and a signal still ends the call well within a
// second.
constexpr long long LookEveryMs = 20;

// When this thread last watched for a noted signal: its last look, or the end of its last
// frame wait, which watched all along.
thread_local long long t_lookedMs = LLONG_MIN / 2;

// A look without waiting for a signal the host noted, through the same machinery as a
// wait, the caller's locks let go around it as for any wait (the question may run the
// host's handlers, which may call the library again): one that came asks interrupted(),
// and a handler that does not give up leaves the frame going on. True when it gave up.
bool gaveUpAtLook(int sock, int mode) {
    int err;
    waitFor(sock, 0, mode, err);
    t_lookedMs = nowMs();
    return VxInterrupt::stopped();
}

// One write or read of a frame: tried at once, and waited for (each wait at most step
// milliseconds, never past the frame's deadline) only while the socket is not ready, so
// a socket that is ready costs no wait call; while it stays ready, it looks for a noted
// signal every LookEveryMs. timedOut is set when the frame ran out of time, which it has
// only once the socket is not ready at the deadline: bytes that came while the thread was
// not looking (a signal handler that outlasted the time left) are still taken, and a peer
// that has stopped sending is not waited for past the deadline. The result is then -1; on
// a thread that gave up a wait or a look at once.
template <class Transfer>
ssize_t frameStep(int sock, int step, long long deadline, int mode, const Transfer& transfer,
                  bool& timedOut) {
    if (VxInterrupt::stopped() || (nowMs() - t_lookedMs >= LookEveryMs && gaveUpAtLook(sock, mode))) {
        timedOut = true;
        return -1;
    }
    for (;;) {
        const ssize_t n = transfer();
        if (!wouldBlock(n)) {
            if (n > 0 && g_stepDone != nullptr) g_stepDone(static_cast<long long>(n));
            return n;
        }
        const bool ready = stepReady(sock, step, deadline, mode);
        t_lookedMs = nowMs();
        if (!ready) {
            timedOut = true;
            return -1;
        }
    }
}

// A datagram goes; one that carried a secret message is wiped first.
void dropDatagram(char* datagram, size_t size, bool secret) {
    if (secret) explicit_bzero(datagram, size);
    delete[] datagram;
}

}  // namespace

void _vx_connection_broadcast(const VxAddress* address) {
    *g_broadcast = address != nullptr ? *address : VxAddress(static_cast<int>(vxframe::BroadcastAddress));
}

void _vx_connection_frame_ms(long long ms) { g_frameMs = ms; }

void _vx_connection_raw_cap(long long bytes) { g_rawCap = bytes; }

void _vx_connection_step_cap(long long bytes) { g_stepCap = bytes; }

void _vx_connection_step_done(void (*hook)(long long bytes)) { g_stepDone = hook; }

int checkpoint(int sock, int ms, int mode) {
    int err;
    int rc = waitFor(sock, ms, mode, err);
    if (rc < 0) {
        errno = err;
        std::perror("select() in checkpoint()");
    }
    return rc == 0 ? 0 : 1;
}

void finished() {}

// ---- construction ----

void VxConnection::init() {
    static std::once_flag once;
    std::call_once(once, [] {
        protoent* udp = getprotobyname("udp");
        _udpid = udp != nullptr ? udp->p_proto : 17;
        protoent* tcp = getprotobyname("tcp");
        _tcpid = tcp != nullptr ? tcp->p_proto : 6;
        std::signal(SIGPIPE, SIG_IGN);
    });
}

VxAddress VxConnection::primaryaddress() { return VxAddress(); }

VxMacAddress VxConnection::primarymacaddress() { return VxMacLookup::primarymacaddress(); }

int VxConnection::getAllMacAddresses(VxMacAddressList& list) { return VxMacLookup::getAllMacAddresses(list); }

VxConnection::VxConnection()
    : _id(0),
      _active(false),
      _kind(vxtype::VxConnectionTcp),
      _port(0),
      _timeout(30000),
      _version(0),
      _sock(-1),
      _owns(false),
      _handled(0) {
    init();
    _id = static_cast<int>(_assignid.fetch_add(1, std::memory_order_relaxed));  // wraps as unsigned
}

VxConnection::VxConnection(int sock, int kind, int timeout) : VxConnection() {
    _sock = sock;
    _kind = kind;
    _timeout = timeout;
    _active = true;
    // Any other wrapped socket stays its owner's: a server's UDP socket, or one of a
    // kind nothing sends on, which its owner closes in its own time.
    _owns = vxtype::isStreamKind(kind);
}

VxConnection::VxConnection(const VxString& host, int port, int kind, int timeout) : VxConnection() {
    _host = host;
    _port = port;
    _kind = kind;
    _timeout = timeout;
    if (vxtype::isStreamKind(kind)) _connect();
}

VxConnection::~VxConnection() { _disconnect(); }

void VxConnection::_disconnect() { release(); }

int VxConnection::release() {
    if (_active && _owns) _closeSocket();
    _active = false;
    return 1;
}

void VxConnection::_closeSocket() {
    if (_sock >= 0) ::close(_sock);
    _sock = -1;
    _active = false;
}

VxString VxConnection::stringtype() const {
    const char* name = vxtype::connectionKindName(_kind);
    return VxString(name != nullptr ? name : "unknown");
}

void VxConnection::host(const VxString& text) {
    _host = text;
    _address.wipe();
}

void VxConnection::_fail(int number) { _error.value(number); }

void VxConnection::_failText(int number, const char* name, const VxString& text) {
    _error.value(number);
    _error.set(VxString(name), text);
}

void VxConnection::_failFrame(const VxFrameReader& reader) {
    const int number = reader.error();
    if (number == vxframe::BadVersion) {
        _failText(number, "VERSION", VxString(reader.version()));
        return;
    }
    // A text stands behind the error only when something does: a read that failed, or a
    // length field that did not come (the peer closed, or sent part of it).
    const VxString reason = reader.reason();
    if (reason.length() > 0) {
        _failText(number, "ERROR", reason);
    } else {
        _fail(number);
    }
}

void VxConnection::_count(long long n) {
    long long sum = static_cast<long long>(_handled) + n;
    _handled = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

int VxConnection::_connect() {
    _active = false;
    _owns = true;
    if (_host.length() == 0) {
        _fail(vxframe::NoHost);
        return 0;
    }
    // A thread that gave up a wait makes no new connection: it fails as one timed out.
    if (VxInterrupt::stopped()) {
        _fail(vxframe::ConnectFailed);
        return 0;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, _tcpid);
    if (fd < 0) {
        _fail(vxframe::TcpSocketFailed);
        return 0;
    }
    _sock = fd;
    VxAddress peer;
    if (!vxframe::resolve(_host, peer)) {
        _fail(vxframe::NoHost);
        _closeSocket();
        return 0;
    }
    _address = peer;
    timeval tv;
    tv.tv_sec = _timeout / 1000;
    tv.tv_usec = (_timeout % 1000) * 1000;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        _fail(vxframe::SendTimeoutOption);
        _closeSocket();
        return 0;
    }
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        _fail(vxframe::ReceiveTimeoutOption);
        _closeSocket();
        return 0;
    }
    sockaddr_in sa;
    if (!vxframe::socketAddress(static_cast<uint32_t>(peer.value()), _port, sa)) {
        _failText(vxframe::ConnectReason, "ERROR", vxframe::portOutside(_port));
        vx_debug_line(true, "connect() host[", _host, "] port[", _port, "] outside 0-", vxframe::HighestPort);
        _closeSocket();
        return 0;
    }
    fcntl(fd, F_SETFL, O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    int connectErrno = rc == 0 ? 0 : errno;
    fcntl(fd, F_SETFL, 0);
    int waitRc = 1, waitErrno = 0, soError = 0;
    if (vxframe::connectStarted(rc, connectErrno)) {
        waitRc = waitFor(fd, _timeout, 0, waitErrno);
        if (waitRc < 0) {
            errno = waitErrno;
            std::perror("select() in checkpoint()");
        }
        if (waitRc == 0) {
            socklen_t len = sizeof soError;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        }
    }
    vxframe::ConnectOutcome outcome = vxframe::connectOutcome(rc, connectErrno, waitRc, waitErrno, soError);
    if (outcome.error == vxframe::None) {
        _active = true;
        return 1;
    }
    _fail(outcome.error);
    vx_debug_line(true, "connect() host[", _host, "] port[", _port, "] ", outcome.reason);
    _closeSocket();
    return 0;
}

// ---- dispatch ----

int VxConnection::send(char* data, int length, bool secret) {
    switch (_kind) {
    case vxtype::VxConnectionTcp: return sendTcp(data, length, secret);
    case vxtype::VxConnectionUdp: return sendUdp(data, length, secret);
    case vxtype::VxConnectionRawTcp: return sendRawTcp(data, length);
    case vxtype::VxConnectionSslTcp: return sendOpenSSLTcp(data, length);
    case vxtype::VxConnectionSslRawTcp: return sendOpenSSLRawTcp(data, length);
    default: return 0;
    }
}

char* VxConnection::receive(int& length) {
    switch (_kind) {
    case vxtype::VxConnectionTcp: return receiveTcp(length);
    case vxtype::VxConnectionUdp: return receiveUdp(length);
    case vxtype::VxConnectionRawTcp: return receiveRawTcp(length);
    case vxtype::VxConnectionSslTcp: return receiveOpenSSLTcp(length);
    case vxtype::VxConnectionSslRawTcp: return receiveOpenSSLRawTcp(length);
    default: return nullptr;
    }
}

// ---- TCP frames ----

int VxConnection::sendTcp(char* data, int length, bool secret) {
    if (!_active) {
        _fail(vxframe::NotActive);
        return -1;
    }
    int size, err;
    char* frame = vxframe::buildFrame(data, length, size, err, secret);
    if (frame == nullptr) {
        _fail(err);
        return -1;
    }
    const int step = vxframe::stepWait(_timeout);
    const long long deadline = nowMs() + vxframe::frameDeadline(_timeout, frameMs());
    // The whole frame in one write, continued where a partial write stopped. A failure
    // is named after the piece the frame stopped in: version byte, compressed length,
    // length or body.
    int done = 0;
    bool timedOut = false;
    while (done < size) {
        const ssize_t n = frameStep(
            _sock, step, deadline, 0,
            [&] { return writeSome(_sock, frame + done, stepBytes(static_cast<size_t>(size - done))); },
            timedOut);
        if (n < 0) break;
        done += static_cast<int>(n);
    }
    finished();
    if (secret) explicit_bzero(frame, static_cast<size_t>(size));
    delete[] frame;
    if (timedOut) {
        _fail(vxframe::SendTimeout);
        return -1;
    }
    if (done < size) {
        _fail(done < 1                      ? vxframe::VersionNotWritten
              : done < 5                    ? vxframe::CompressedLengthNotWritten
              : done < vxframe::HeaderBytes ? vxframe::LengthNotWritten
                                            : vxframe::BodyShort);  // the peer cannot read the frame
        return -1;
    }
    const int z = size - vxframe::HeaderBytes;
    _count(z);
    return z;
}

char* VxConnection::receiveTcp(int& length) {
    if (!_active) {
        _fail(vxframe::NotActive);
        return nullptr;
    }
    const int step = vxframe::stepWait(_timeout);
    const long long deadline = nowMs() + vxframe::frameDeadline(_timeout, frameMs());
    // Each read waits only while nothing has come, and takes at most what the reader asks
    // for: one header field at a time, then the body as it comes.
    VxFrameReader reader;
    bool timedOut = false;
    while (reader.status() == VxFrameReader::NeedMore) {
        size_t room;
        char* p = reader.space(room);
        if (p == nullptr) break;
        const ssize_t n = frameStep(
            _sock, step, deadline, 1, [&] { return readSome(_sock, p, stepBytes(room)); }, timedOut);
        if (timedOut) break;
        if (n < 0) {
            reader.fail(errno);
        } else {
            reader.commit(static_cast<size_t>(n));
        }
    }
    finished();
    if (timedOut) {
        _fail(vxframe::ReceiveTimeout);
        return nullptr;
    }
    char* out = reader.take(length);
    if (out == nullptr) {
        _failFrame(reader);
        return nullptr;
    }
    _count(length);
    return out;
}

// ---- raw TCP ----

int VxConnection::sendRawTcp(char* data, int length) {
    if (!_active) {
        _fail(vxframe::NotActive);
        return -1;
    }
    const int step = vxframe::rawSendWait(_timeout);
    const long long deadline = nowMs() + vxframe::frameDeadline(_timeout, frameMs());
    int done = 0;
    while (done < length) {
        if (!stepReady(_sock, step, deadline, 0)) {
            _fail(vxframe::RawSendTimeout);
            return -1;
        }
        ssize_t n = writeSome(_sock, data + done, static_cast<size_t>(length - done));
        if (wouldBlock(n)) continue;
        if (n < 0) break;
        done += static_cast<int>(n);
    }
    finished();
    _count(done);
    return done;
}

char* VxConnection::receiveRawTcp(int& length) {
    if (!_active) {
        _fail(vxframe::NotActive);
        return nullptr;
    }
    size_t capacity = vxframe::RawChunkBytes;
    char* buf = new (std::nothrow) char[capacity];
    if (buf == nullptr) {
        _fail(vxframe::NoMemory);
        return nullptr;
    }
    const size_t cap = static_cast<size_t>(rawCap());
    size_t filled = 0;
    int wait = _timeout;  // the first wait; later ones only look
    for (;;) {
        int err;
        int w = waitFor(_sock, wait, 1, err);
        if (w < 0) {
            errno = err;
            std::perror("VxConnection::receiveRawTcp(): select()");
        }
        if (w != 0) break;
        wait = 0;
        if (filled >= cap) {
            // Full: more bytes waiting means a read without end.
            char c;
            ssize_t more = ::recv(_sock, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (more > 0) {
                delete[] buf;
                _fail(vxframe::NoMemory);
                return nullptr;
            }
            break;
        }
        size_t want = cap - filled < static_cast<size_t>(vxframe::RawChunkBytes) ? cap - filled
                                                                                 : vxframe::RawChunkBytes;
        if (capacity - filled < want) {
            capacity = 2 * capacity < cap ? 2 * capacity : cap;
            if (!vx_regrow(buf, filled, capacity)) {
                _fail(vxframe::NoMemory);
                return nullptr;
            }
        }
        ssize_t n = readSome(_sock, buf + filled, want);
        if (wouldBlock(n)) continue;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
    }
    finished();
    length = static_cast<int>(filled);
    _count(static_cast<long long>(filled));
    return buf;
}

// ---- UDP ----

bool VxConnection::_udpSocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, _udpid);
    if (fd < 0) {
        _fail(vxframe::UdpSocketFailed);
        return false;
    }
    _sock = fd;
    _active = true;
    _owns = true;
    return true;
}

int VxConnection::sendUdp(char* data, int length, bool secret) {
    // A thread that gave up a wait sends nothing more.
    if (VxInterrupt::stopped()) {
        _failText(vxframe::UdpSendFailed, "ERROR", vxframe::errorText(EINTR));
        return 0;
    }
    size_t size;
    int err;
    char* datagram = vxframe::buildDatagram(data, length, size, err);
    if (datagram == nullptr) {
        if (err == vxframe::UdpSendFailed) {
            _failText(err, "ERROR", vxframe::errorText(EMSGSIZE));
        } else {
            _fail(err);
        }
        return 0;
    }
    if (_sock < 0) {
        if (!_udpSocket()) {
            dropDatagram(datagram, size, secret);
            return 0;
        }
        if (_host.length() == 0) {
            int on = 1;
            setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        }
        sockaddr_in any;
        vxframe::socketAddress(0, 0, any);
        if (::bind(_sock, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
            _failText(vxframe::UdpBindFailed, "ERROR", vxframe::errorText(errno));
    }
    VxAddress dest;
    err = vxframe::udpDestination(_host, _address, vxframe::resolve, *g_broadcast, dest);
    if (err != vxframe::None) {
        dropDatagram(datagram, size, secret);
        _fail(err);
        if (_owns) _closeSocket();
        return 0;
    }
    _address = dest;
    sockaddr_in to;
    if (!vxframe::socketAddress(static_cast<uint32_t>(dest.value()), _port, to)) {
        dropDatagram(datagram, size, secret);
        _failText(vxframe::UdpSendFailed, "ERROR", vxframe::portOutside(_port));
        return 0;
    }
    ssize_t sent;
    do {
        sent = ::sendto(_sock, datagram, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    dropDatagram(datagram, size, secret);
    if (sent < 0) {
        _failText(vxframe::UdpSendFailed, "ERROR", vxframe::errorText(errno));
        return 0;
    }
    _count(length);
    return length;
}

char* VxConnection::receiveUdp(int& length) {
    char* buf = new (std::nothrow) char[vxframe::DatagramBufferBytes];
    if (buf == nullptr) {
        _fail(vxframe::UdpNoMemory);
        return nullptr;
    }
    if (_sock < 0 && !_udpSocket()) {
        delete[] buf;
        return nullptr;
    }
    if (checkpoint(_sock, _timeout, 1) != 0) {
        delete[] buf;
        _fail(vxframe::UdpTimeout);
        return nullptr;
    }
    sockaddr_in from;
    socklen_t fromLen;
    ssize_t n;
    do {
        fromLen = sizeof from;
        std::memset(&from, 0, sizeof from);
        n = ::recvfrom(_sock, buf, vxframe::DatagramBufferBytes, 0, reinterpret_cast<sockaddr*>(&from),
                       &fromLen);
    } while (n < 0 && errno == EINTR);
    if (_owns) finished();
    if (n < 0) {
        delete[] buf;
        _fail(vxframe::UdpReceiveFailed);
        return nullptr;
    }
    int err, version;
    char* out = vxframe::readDatagram(buf, static_cast<size_t>(n), length, err, version);
    delete[] buf;
    if (out == nullptr) {
        if (err == vxframe::UdpBadVersion) {
            _failText(err, "VERSION", VxString(version));
        } else {
            _fail(err);
        }
        return nullptr;
    }
    // A reply sent through this connection goes back to the sender.
    _address = VxAddress(static_cast<int>(ntohl(from.sin_addr.s_addr)));
    _port = ntohs(from.sin_port);
    _count(length);
    return out;
}

// ---- kinds without a transfer of their own ----

int VxConnection::sendOpenSSLTcp(char*, int) { return 0; }

int VxConnection::sendOpenSSLRawTcp(char*, int) { return 0; }

char* VxConnection::receiveOpenSSLTcp(int&) {
    if (!_active) _fail(vxframe::NotActive);
    return nullptr;
}

char* VxConnection::receiveOpenSSLRawTcp(int&) {
    if (!_active) _fail(vxframe::NotActive);
    return nullptr;
}
