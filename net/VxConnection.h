#ifndef VX_NET_VXCONNECTION_H
#define VX_NET_VXCONNECTION_H

#include <atomic>

#include "core/VxAddress.h"
#include "core/VxBase.h"
#include "core/VxError.h"
#include "core/VxMacAddress.h"
#include "core/VxString.h"

class VxFrameReader;

// One end of one exchange with a peer: a TCP connection opened to a host and port within
// a time-out, a socket the listening server accepted or owns, or UDP datagrams. The caller
// hands it the bytes of one packed message and gets back the bytes of one received
// message; the connection adds and strips the framing of its kind (a compressed frame on
// TCP, a length-prefixed datagram on UDP, nothing on raw TCP; see VxFrame.h). Every wait
// is bounded by a time-out derived from the connection's time-out T (milliseconds), and
// every failure leaves an error number in the connection's own error and returns a
// neutral result. A connection serves one exchange and is then destroyed.
//
// Kinds: 1 "tcp", 2 "udp", 4 "raw_tcp", 5 "ssl_tcp" and 7 "ssl_raw_tcp" (the last two
// connect like TCP but move nothing); any other kind sends and receives nothing.
class VxConnection : public VxBase {
public:
    // Kind 1, time-out 30000 ms, not active, no socket.
    VxConnection();
    // Wraps an open socket, active at once. It is closed on release for kinds 1, 4, 5 and
    // 7; a UDP socket belongs to the server that hands it over.
    VxConnection(int sock, int kind, int timeout);
    // For kinds 1, 4, 5 and 7 connects at once (test active() afterwards); for kind 2
    // nothing is opened until the first send or receive. A port outside 0-65535 is never
    // connected or sent to: the connect or send fails, its error naming the port.
    VxConnection(const VxString& host, int port, int kind, int timeout);
    VxConnection(const VxConnection&) = delete;
    VxConnection& operator=(const VxConnection&) = delete;
    ~VxConnection() override;

    int type() override { return _kind; }
    VxString stringtype() const;

    // The bytes of one message out. TCP: the compressed bytes written, -1 on failure;
    // UDP: the length, 0 on failure; raw TCP: the bytes written (fewer when a write
    // failed), -1 when a wait ran out; kinds 5 and 7 and unknown kinds: 0. A secret
    // message (VxPack::packSecret()) is wiped from every copy the send makes.
    int send(char* data, int length, bool secret = false);
    // The bytes of one message in: a new[] buffer the caller releases, with its length;
    // null on failure, the reason in error().
    char* receive(int& length);

    int sendTcp(char* data, int length, bool secret = false);
    int sendUdp(char* data, int length, bool secret = false);
    int sendRawTcp(char* data, int length);
    int sendOpenSSLTcp(char* data, int length);
    int sendOpenSSLRawTcp(char* data, int length);
    char* receiveTcp(int& length);
    char* receiveUdp(int& length);
    char* receiveRawTcp(int& length);
    char* receiveOpenSSLTcp(int& length);
    char* receiveOpenSSLRawTcp(int& length);

    // Closes a socket the connection owns; the connection becomes inactive. Returns 1.
    int release();

    bool active() const { return _active; }
    int id() const { return _id; }
    const VxString& host() const { return _host; }
    // Also forgets the peer address, so the next UDP send resolves the new host.
    void host(const VxString& text);
    int port() const { return _port; }
    void port(int p) { _port = p; }
    int timeout() const { return _timeout; }
    void timeout(int ms) { _timeout = ms; }
    VxAddress address() const { return _address; }
    void address(const VxAddress& a) { _address = a; }
    int version() const { return _version; }
    void version(int v) { _version = v; }
    VxError* error() { return &_error; }
    int sock() const { return _sock; }
    int handle() const { return _sock; }
    // Payload bytes moved so far (clamped at INT_MAX).
    int handled() const { return _handled; }

    // The process's network set-up, once: protocol numbers, broken-pipe signals ignored.
    static void init();
    // Blank: a UDP socket a connection creates is bound to any local address.
    static VxAddress primaryaddress();
    // The machine's MAC addresses (see VxMacLookup): the primary interface's, blank when
    // there is none, and every interface's (1, or 0 when there is none).
    static VxMacAddress primarymacaddress();
    static int getAllMacAddresses(VxMacAddressList& list);

private:
    int _connect();
    void _disconnect();
    void _fail(int number);
    void _failText(int number, const char* name, const VxString& text);
    void _failFrame(const VxFrameReader& reader);
    void _count(long long n);
    bool _udpSocket();
    void _closeSocket();

    int _id;
    bool _active;
    int _kind;
    VxString _host;
    int _port;
    int _timeout;
    VxAddress _address;
    int _version;
    VxError _error;
    int _sock;
    bool _owns;
    int _handled;

    static int _udpid;
    static int _tcpid;
    // The next connection's id. Connections are made on several threads at once (a
    // listener that holds no lock beside other calls), and only uniqueness matters.
    static std::atomic<unsigned> _assignid;
};

// Waits until sock is readable (mode 1) or writable (any other mode) for at most ms
// milliseconds: 0 when it is, 1 when the time ran out or the wait failed (a failure is
// printed with perror). A negative time fails at once.
int checkpoint(int sock, int ms, int mode);

// Called when a transfer loop ends; does nothing.
void finished();

#endif
