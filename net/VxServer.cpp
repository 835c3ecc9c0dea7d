#include "net/VxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/VxDebug.h"
#include "core/VxInterrupt.h"
#include "core/VxMachineName.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "core/VxWait.h"
#include "net/VxFrame.h"
#include "net/VxNetInit.h"
#include "net/VxServerTesting.h"

namespace {

// Error numbers of the listening server.
enum : int {
    SelectFailed = 1039,
    AcceptFailed = 1040,
    UdpOpenFailed = 1041,
    TcpOpenFailed = 1043,
    SendTimeoutOption = 1044,
    ReceiveTimeoutOption = 1045,
    SocketInfoFailed = 1046,
    ListenFailed = 1047,
    UdpBindFailed = 1048,
    SslBindFailed = 1049,
    TcpBindFailed = 1050,
};

// Row kinds beyond the connection kinds.
constexpr int MulticastUdp = 6;
constexpr char MulticastUdpName[] = "multicast_udp";

// The class bit of rows that serve rejections: such rows only serve a call for it, or one
// sharing a bit with their class when no other row is readable.
constexpr int RejectClass = 2;

// The information bit of the process log's verbosity.
constexpr int InfoVerbosity = 0x100000;

// Bind attempts share a budget of 600 seconds, 10 taken by each failure.
constexpr int BindBudget = 600;
constexpr int BindPause = 10;

constexpr int ConnectionTimeout = 30000;

bool isUdpKind(int kind) { return kind == vxtype::VxConnectionUdp || kind == MulticastUdp; }

bool isSslKind(int kind) {
    return kind == vxtype::VxConnectionSslTcp || kind == vxtype::VxConnectionSslRawTcp;
}

// A process-log line behind the line prefix, written only when the information bit of the
// verbosity is set.
void infoLine(const VxString& text) {
    if ((vx_debug_verb() & InfoVerbosity) != 0) vx_debug_line(true, text);
}

}  // namespace

int _vx_server_choose(int mask, const int* classes, const bool* readable, int n) {
    if (mask == RejectClass) {
        for (int i = 0; i < n; ++i)
            if (readable[i] && (classes[i] & RejectClass) != 0) return i;
        return -1;
    }
    for (int i = 0; i < n; ++i)
        if (readable[i] && (classes[i] & RejectClass) == 0) return i;
    for (int i = 0; i < n; ++i)
        if (readable[i] && (classes[i] & mask) != 0) return i;
    return -1;
}

// ---- construction ----

VxServer::VxServer() { _setup(); }

VxServer::VxServer(int port) : VxServer() { addport(0, port, vxtype::VxConnectionTcp); }

VxServer::VxServer(int address, int port) : VxServer() { addport(address, port, vxtype::VxConnectionTcp); }

VxServer::~VxServer() { release(); }

void VxServer::_setup() {
    _timeout = ConnectionTimeout;
    _backlog = 255;
    _active = false;
    _length = 0;
    _refused = false;
    _status = 0;
    VxNetInit::init();
    _readHost();
    _macaddr = VxConnection::primarymacaddress();
    VxConnection::getAllMacAddresses(_macaddrs);
}

int VxServer::type() { return vxtype::VxServer; }

void VxServer::_readHost() { vx_machine_name(_host); }

void VxServer::process_mem_usage(double& vm, double& resident) {
    vm = -1;
    resident = -1;
}

// ---- rows ----

VxServer& VxServer::addport(int address, int group, int port, int kind, int mask) {
    if (_length >= vxlimit::ServerPorts) {
        _refused = true;
        return *this;
    }
    _rows[_length++] = Row{port, address, group, -1, kind, mask};
    return *this;
}

VxServer& VxServer::addport(int address, int port, int kind) { return addport(address, 0, port, kind, 1); }

VxServer& VxServer::addport(int address, int group, int port, int kind) {
    return addport(address, group, port, kind, 1);
}

int VxServer::port(int i) const { return i >= 0 && i < _length ? _rows[i].port : -1; }

int VxServer::address(int i) const { return i >= 0 && i < _length ? _rows[i].address : -1; }

int VxServer::sock(int i) const { return i >= 0 && i < _length ? _rows[i].sock : -1; }

VxString VxServer::porttype(int i) const {
    if (i < 0 || i >= _length) return VxString("unknown");
    if (_rows[i].kind == MulticastUdp) return VxString(MulticastUdpName);
    const char* name = vxtype::connectionKindName(_rows[i].kind);
    return VxString(name != nullptr ? name : "unknown");
}

// ---- opening ----

int VxServer::openport() {
    // A refused row cannot be opened, so the opening as asked cannot succeed.
    if (_refused) return 0;
    for (int i = 0; i < _length; ++i) {
        Row& row = _rows[i];
        int ok = 1;
        if (vxtype::isStreamKind(row.kind)) {
            ok = _openTcp(row);
        } else if (isUdpKind(row.kind)) {
            ok = _openUdp(row);
        }
        if (!ok) return 0;
    }
    return 1;
}

int VxServer::openport(int port) { return openport(0, port); }

int VxServer::openport(int address, int port) { return openport(address, port, vxtype::VxConnectionTcp); }

int VxServer::openport(int address, int port, int kind) {
    addport(address, port, kind);
    return openport();
}

int VxServer::openport(int address, int group, int port, int kind) {
    addport(address, group, port, kind);
    return openport();
}

// Binds the row's socket to its address and port, trying again every 10 seconds while the
// budget lasts. False when the budget ran out or a pause gave up to a signal (the error
// holds the last failure).
bool VxServer::_bind(Row& row, int error, const char* what, bool withReason) {
    sockaddr_in sa;
    if (!vxframe::socketAddress(static_cast<uint32_t>(row.address), row.port, sa)) {
        // Not a port to wait for: no later try can bind it.
        _error.value(error);
        _error.set(VxString("ERROR"), vxframe::portOutside(row.port));
        return false;
    }
    int budget = BindBudget;
    while (::bind(row.sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        const VxString reason = vxframe::errorText(errno);
        _error.value(error);
        _error.set(VxString("ERROR"), reason);
        budget -= BindPause;
        if (budget < 0) return false;
        VxString line;
        if (withReason) line += reason + ": ";
        line += VxString(what) + VxString(row.port);
        infoLine(line);
        VxTime::sleep_seconds(BindPause);
        if (VxInterrupt::stopped()) return false;  // the pause gave up to a signal
    }
    return true;
}

// Reads back the port and address actually bound.
bool VxServer::_readBack(Row& row) {
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    std::memset(&sa, 0, sizeof sa);
    if (getsockname(row.sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        _error.value(SocketInfoFailed);
        _error.set(VxString("ERROR"), vxframe::errorText(errno));
        return false;
    }
    row.port = ntohs(sa.sin_port);
    row.address = static_cast<int>(ntohl(sa.sin_addr.s_addr));
    return true;
}

int VxServer::_openTcp(Row& row) {
    if (row.sock != -1) return 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        _error.value(TcpOpenFailed);
        return 0;
    }
    row.sock = fd;
    _readHost();
    timeval tv;
    tv.tv_sec = _timeout / 1000;
    tv.tv_usec = (_timeout % 1000) * 1000;
    bool ok = true;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        _error.value(SendTimeoutOption);
        ok = false;
    } else if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        _error.value(ReceiveTimeoutOption);
        ok = false;
    } else if (isSslKind(row.kind)) {
        ok = _bind(row, SslBindFailed, "waiting for tcp socket to open up - port: ", false);
    } else {
        ok = _bind(row, TcpBindFailed, "waiting for tcp socket to open up - port: ", true);
    }
    if (ok) ok = _readBack(row);
    if (ok && ::listen(fd, _backlog) != 0) {
        _error.value(ListenFailed);
        ok = false;
    }
    if (!ok) {
        // The socket of a row that failed to open is nobody's: close it.
        ::close(fd);
        row.sock = -1;
        return 0;
    }
    _active = true;
    return 1;
}

int VxServer::_openUdp(Row& row) {
    if (row.sock != -1) {
        _error.value(UdpOpenFailed);
        return 0;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        _error.value(UdpOpenFailed);
        return 0;
    }
    row.sock = fd;
    if (row.kind == MulticastUdp && row.group != 0) {
        // Without a multicast route the join fails; the row still opens for unicast.
        ip_mreq join;
        std::memset(&join, 0, sizeof join);
        join.imr_multiaddr.s_addr = htonl(static_cast<uint32_t>(row.group));
        join.imr_interface.s_addr = htonl(static_cast<uint32_t>(row.address));
        (void)setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join);
        unsigned char loop = 1;
        (void)setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    }
    _readHost();
    if (!_bind(row, UdpBindFailed, "waiting for udp socket to open up - port: ", false) || !_readBack(row)) {
        ::close(fd);
        row.sock = -1;
        return 0;
    }
    _active = true;
    return 1;
}

// ---- service ----

// The open rows' sockets to wait on; rowOf[k] is the row of fds[k]. Rows without an open
// socket take no part.
int VxServer::_gather(pollfd* fds, int* rowOf) const {
    int n = 0;
    for (int i = 0; i < _length; ++i) {
        if (_rows[i].sock < 0) continue;
        fds[n].fd = _rows[i].sock;
        fds[n].events = POLLIN;
        fds[n].revents = 0;
        rowOf[n++] = i;
    }
    return n;
}

VxConnection* VxServer::service(int mask) {
    if (_length == 0) {
        VxTime::sleep_seconds(1);
        _status = -2;
        return nullptr;
    }
    pollfd fds[vxlimit::ServerPorts];
    int rowOf[vxlimit::ServerPorts];
    const int n = _gather(fds, rowOf);
    // A negative time-out fails as the system's wait would, instead of waiting for ever.
    if (_timeout < 0) {
        _error.value(SelectFailed);
        _error.set(VxString("ERROR"), vxframe::errorText(EINVAL));
        _status = -1;
        return nullptr;
    }
    // A wait a signal interrupts (or that finds one its host noted before it began)
    // resumes with the time left, and a stream of signals neither hides a ready row nor
    // holds it past its time, unless the interruption gives up (VxInterrupt): then, and
    // on a thread that gave up before, it fails as an interrupted wait.
    const VxWait wait;
    const int rc = VxInterrupt::pollWithin(fds, n, _timeout);
    int failure = rc < 0 ? errno : 0;
    bool readable[vxlimit::ServerPorts] = {};
    int classes[vxlimit::ServerPorts];
    for (int i = 0; i < _length; ++i)
        classes[i] = _rows[i].mask;
    for (int k = 0; rc > 0 && k < n; ++k) {
        if (fds[k].revents & POLLNVAL) failure = EBADF;  // a row's socket was closed behind its back
        if (fds[k].revents & (POLLIN | POLLERR | POLLHUP)) readable[rowOf[k]] = true;
    }
    if (failure != 0) {
        _error.value(SelectFailed);
        _error.set(VxString("ERROR"), vxframe::errorText(failure));
        _status = -1;
        return nullptr;
    }
    const int chosen = rc > 0 ? _vx_server_choose(mask, classes, readable, _length) : -1;
    if (chosen < 0) {
        _status = -2;
        return nullptr;
    }
    _status = 0;
    const Row& row = _rows[chosen];
    if (isUdpKind(row.kind)) return new VxConnection(row.sock, vxtype::VxConnectionUdp, ConnectionTimeout);
    sockaddr_in peer;
    socklen_t len;
    int fd;
    do {
        len = sizeof peer;
        std::memset(&peer, 0, sizeof peer);
        fd = ::accept4(row.sock, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        _error.value(AcceptFailed);
        return nullptr;
    }
    const int kind = vxtype::isStreamKind(row.kind) ? row.kind : vxtype::VxConnectionTcp;
    VxConnection* connection = new VxConnection(fd, kind, ConnectionTimeout);
    connection->address(VxAddress(static_cast<int>(ntohl(peer.sin_addr.s_addr))));
    connection->port(ntohs(peer.sin_port));
    return connection;
}

int VxServer::ready(int mask) {
    pollfd fds[vxlimit::ServerPorts];
    int rowOf[vxlimit::ServerPorts];
    const int n = _gather(fds, rowOf);
    int rc;
    do {
        rc = ::poll(fds, static_cast<nfds_t>(n), 0);
    } while (rc < 0 && errno == EINTR);
    for (int k = 0; rc > 0 && k < n; ++k)
        if ((fds[k].revents & (POLLIN | POLLERR | POLLHUP)) != 0 && (_rows[rowOf[k]].mask & mask) != 0)
            return 1;
    return 0;
}

// ---- closing ----

void VxServer::_closeRow(Row& row, bool shut) {
    if (row.sock < 0) return;
    if (shut && ::shutdown(row.sock, SHUT_RDWR) != 0) infoLine(VxString("ERROR: couldn't shutdown socket."));
    if (::close(row.sock) != 0) infoLine(VxString("ERROR: couldn't close socket."));
    // Closed, whatever close said: the number may already belong to another file.
    row.sock = -1;
}

void VxServer::_close(bool shut) {
    if (!_active) return;
    for (int i = 0; i < _length; ++i)
        _closeRow(_rows[i], shut);
    _active = false;
}

int VxServer::release() {
    _close(false);
    return 1;
}

int VxServer::cleanup() {
    _close(true);
    return 1;
}
