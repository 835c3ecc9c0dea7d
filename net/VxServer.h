#ifndef VX_NET_VXSERVER_H
#define VX_NET_VXSERVER_H

#include "core/VxBase.h"
#include "core/VxError.h"
#include "core/VxLimits.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"
#include "net/VxConnection.h"

// The listening side of the transport: a table of ports, each opened as a TCP, raw TCP,
// UDP or multicast UDP socket, and a service operation that waits on all of them at once
// and hands out one VxConnection for the first port that has something to offer: a newly
// accepted TCP connection, or the UDP socket itself when a datagram waits. The daemon loop
// is built on it. The server also records the local host name and the machine's MAC
// addresses when it is built.
//
// Row kinds: 1 "tcp", 2 "udp", 4 "raw_tcp", 5 "ssl_tcp", 6 "multicast_udp", 7
// "ssl_raw_tcp". Each row carries a service-class bit mask (1 for rows added through the
// short forms); service(mask) prefers rows without class bit 2, which only serve a call for
// class 2 or, when nothing else is readable, a call sharing a bit with their class.
//
// A server opens its rows with one openport() call and is active from the first row that
// opens; release() (also at destruction) or cleanup() close every row, after which the
// rows can be opened again. Every socket is close-on-exec.
class VxServer : public VxBase {
public:
    // Each constructor sets time-out 30000 ms, backlog 255, no open row, status 0, and
    // records the host name and MAC addresses. Nothing is opened.
    VxServer();
    // One TCP row on any address.
    explicit VxServer(int port);
    // One TCP row on that address (host order).
    VxServer(int address, int port);
    VxServer(const VxServer&) = delete;
    VxServer& operator=(const VxServer&) = delete;
    ~VxServer() override;

    int type() override;

    // Appends a row (not yet opened) whose class is mask. Past vxlimit::ServerPorts rows
    // the row is refused and every later openport() fails.
    VxServer& addport(int address, int group, int port, int kind, int mask);
    // The same with group 0 and class 1.
    VxServer& addport(int address, int port, int kind);
    // The same with class 1.
    VxServer& addport(int address, int group, int port, int kind);

    // Opens every row in table order: 1 when all opened, 0 at the first failure (later
    // rows stay unopened; error() says why). A row already open counts as a failure, so a
    // later openport(...) that adds a row to an open server fails at its first row. Rows of
    // unknown kinds are passed over. A busy port is tried again every 10 seconds for 600
    // seconds; a port outside 0-65535 fails at once, its error naming it.
    int openport();
    // Add one row (TCP where no kind is given), then openport().
    int openport(int port);
    int openport(int address, int port);
    int openport(int address, int port, int kind);
    int openport(int address, int group, int port, int kind);

    // Waits up to timeout() ms for a readable row and returns a new connection the caller
    // deletes: around the row's own socket for UDP rows (the socket stays the row's), else
    // the accepted socket with the peer's address and port. Null when nothing suitable was
    // ready (status -2; a server without rows pauses 1 s first), the wait failed (status -1,
    // error 1039; also for a negative time-out) or the accept failed (error 1040).
    VxConnection* service(int mask);
    // 1 when some row whose class shares a bit with mask is readable now, else 0. Changes
    // neither status nor error.
    int ready(int mask);

    // When active, closes every open row; each failing close logs "ERROR: couldn't close
    // socket." when the information bit of the verbosity is set. Inactive afterwards;
    // returns 1.
    int release();
    // As release(), with a shutdown of both directions before each close (a failure logs
    // "ERROR: couldn't shutdown socket.").
    int cleanup();

    const VxString& host() const { return _host; }
    VxError* error() { return &_error; }
    const VxMacAddress& macaddr() const { return _macaddr; }
    const VxMacAddressList& macaddrs() const { return _macaddrs; }
    int timeout() const { return _timeout; }
    void timeout(int ms) { _timeout = ms; }
    bool active() const { return _active; }
    int length() const { return _length; }
    // Outcome of the last service(): 0 a row was ready, -1 the wait failed, -2 nothing.
    int status() const { return _status; }

    // Row i's port and address (host order) as bound once opened, and its socket (-1
    // when not open); -1 for every one of them when there is no row i.
    int port(int i) const;
    int address(int i) const;
    int sock(int i) const;
    // Row i's kind as text; "unknown" for other kinds and rows that do not exist.
    VxString porttype(int i) const;

    // Kept for the daemons: both -1; nothing printed.
    void process_mem_usage(double& vm, double& resident);
    void printMemUsage() {}

private:
    struct Row {
        int port;
        int address;
        int group;
        int sock;
        int kind;
        int mask;
    };

    void _setup();
    void _readHost();
    int _openTcp(Row& row);
    int _openUdp(Row& row);
    bool _bind(Row& row, int error, const char* what, bool withReason);
    bool _readBack(Row& row);
    int _gather(struct pollfd* fds, int* rowOf) const;
    void _closeRow(Row& row, bool shut);
    void _close(bool shut);

    VxString _host;
    VxError _error;
    VxMacAddress _macaddr;
    VxMacAddressList _macaddrs;
    int _timeout;
    bool _active;
    int _backlog;
    Row _rows[vxlimit::ServerPorts];
    int _length;
    bool _refused;
    int _status;
};

#endif
