#ifndef VX_TESTS_SUPPORT_TESTPEER_H
#define VX_TESTS_SUPPORT_TESTPEER_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VxPack.h"
#include "net/VxMessage.h"

class VxPost;
class VxServer;

// One scripted answer of the loopback test peer to one TCP connection (in arrival order)
// or one datagram. Every action but closeNow first reads the request. A TCP connection is
// "closed" by ending the peer's writing side and held until the peer ends, so that the
// client's send always completes and its receive meets the close cleanly (error 16).
struct PeerAction {
    enum Kind { Reply, Raw, CloseNow, CloseAfter, Stall, Silent };

    // A VxMessage with this tag and version, and the content (owned by the action; it is
    // packed at once and deleted), sent with the connection's own framing.
    static PeerAction reply(int tag, VxPack* content = nullptr, int version = VxMessage::Version);
    // These bytes as they stand (garbage, a 1 GiB header, a cut frame), then the
    // connection is held open until the peer ends; on UDP, one datagram of these bytes.
    static PeerAction raw(const std::string& bytes);
    // TCP: accept and close at once, reading nothing. UDP: no answer.
    static PeerAction closeNow();
    // The first k bytes (as raw), then close; on UDP one datagram of those k bytes.
    static PeerAction closeAfter(const std::string& bytes, int k);
    // No answer for ms milliseconds (at most the peer's lifetime), then close; on UDP no
    // answer.
    static PeerAction stall(int ms);
    // No answer; the connection stays open until the peer ends.
    static PeerAction silent();

    // TCP replies: the frame written as its first `at` bytes, a pause of pauseMs, then the
    // rest. The default cuts the compressed length in two, which the receiver may not
    // wait for.
    PeerAction& splitHeader(int at = 3, int pauseMs = 100);
    // UDP answers: sent from a second UDP socket instead of the listening one.
    PeerAction& fromSecondSocket();
    // The answer is written twice.
    PeerAction& twice();
    // Replies: the message bytes have a format word the decoder refuses (the frame or
    // datagram around them is sound), so nothing of the message can be read.
    PeerAction& malformed();
    // TCP replies to a wait's registration (tag 1100): after the reply, a datagram of
    // tag 1101 carrying post to 127.0.0.1 at the port the request's first post names.
    PeerAction& pushPost(const VxPost& post);
    // TCP replies: held back for ms milliseconds after the request was read, then sent
    // whole (a supervisor that answers late).
    PeerAction& delayed(int ms);
    // TCP replies: the frame written in pieces of bytes each, ms milliseconds apart (a
    // supervisor whose answer trickles in); the writing stops once the client has gone.
    PeerAction& paced(int bytes, int ms);

    Kind kind = Silent;
    std::string bytes;  // Reply: the packed message; Raw, CloseAfter: the bytes to write
    int count = 0;      // CloseAfter: bytes written; Stall: milliseconds
    int split = 0;      // 0: the frame in one write
    int splitPauseMs = 0;
    int delayMs = 0;     // delayed: the pause before a reply
    int pieceBytes = 0;  // paced: the size of each piece; 0: the frame in one write
    int pieceMs = 0;     // paced: the pause after each piece
    bool second = false;
    int times = 1;
    bool broken = false;
    std::string push;  // pushPost: the message sent after the reply; empty: none
};

// What a responder sees of one request: the local port it came in on, its kind (1 tcp,
// 2 udp), its arrival order within its kind, and the message (null when the bytes did not
// decode).
struct PeerRequest {
    int port;
    int kind;
    int index;
    const VxMessage* message;
};
// Chooses the answer to a request that the script does not cover. It runs in the peer's
// child, so what it keeps between calls lives there.
using PeerResponder = std::function<PeerAction(const PeerRequest&)>;

// A stand-in for a supervisor, sub-supervisor or worker on 127.0.0.1: TCP and UDP on one
// port number (or on each of several), served by a forked child process from a script and
// a responder fixed before the fork, so that what the client process holds (ids, the log,
// rand(), the network set-up) is its own. The child reports every request it reads through a pipe; it ends by
// its own alarm at the latest, and stop() (also the destructor) kills it and waits for it.
//
//   TestPeer peer;
//   peer.onConnection(PeerAction::reply(1)).onConnection(PeerAction::stall(1500));
//   peer.start();
//   ... a client talks to 127.0.0.1 at peer.port() ...
//   auto seen = peer.requests(2);
class TestPeer {
public:
    // Picks a free port (bind port 0, read, close) and opens a TCP and a UDP row on it with
    // one VxServer::openport(); another port when that fails. ok() tells whether it worked.
    TestPeer();
    // TCP and UDP on each of these ports, in order; a 0 picks a free port. ok() is false
    // when one of them cannot be had (busy, or not allowed).
    explicit TestPeer(const std::vector<int>& ports);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    bool ok() const { return _port > 0; }
    int port() const { return _port; }
    // The ports served, in the order given.
    const std::vector<int>& ports() const { return _ports; }
    static const char* host() { return "127.0.0.1"; }

    // The script of the next TCP connection, and of the next datagram. What comes beyond
    // the script is read and reported but not answered (a connection is held open).
    TestPeer& onConnection(PeerAction a);
    TestPeer& onDatagram(PeerAction a);
    // The answer to every request beyond the script; without one such a request is read,
    // reported and held unanswered. An action that reads nothing (closeNow) reads it all
    // the same and then closes.
    TestPeer& respond(PeerResponder responder);
    // Seconds the child lives at most (its alarm); 60 unless set before start().
    TestPeer& lifetime(int seconds);

    // Forks: the child serves the script; the parent closes its copies of the sockets.
    void start();

    struct Request {
        int index;            // arrival order within its kind, from 0
        int kind;             // 1 tcp, 2 udp
        int port;             // the local port it came in on
        std::string payload;  // the message bytes as received (unframed); empty when none
        int error;            // 0 read; else the connection's error number (-1: not read)
    };
    // Runs in the serving child with each request as the child reports it, before any
    // answer to it goes out: what it records holds every request a client has had an
    // answer to. Set before start(). descriptor is one the hook writes to, which the child
    // keeps open (-1: none).
    TestPeer& onRequest(std::function<void(const Request&)> hook, int descriptor = -1);
    // Every request the child has reported so far, after waiting up to waitMs for at least
    // atLeast of them.
    std::vector<Request> requests(size_t atLeast, int waitMs = 2000);
    // Unpacks a request's bytes; false when they do not decode.
    static bool decode(const std::string& payload, VxMessage& out);

    // Whether the child may still serve: started, and not known to have ended.
    bool serving() const { return _pipe >= 0 && !_childGone; }

    // Kills the child by its id and waits for it; reads what it reported before.
    void stop();

private:
    void _drain(int waitMs);

    bool _open(const std::vector<int>& ports);

    std::unique_ptr<VxServer> _server;
    int _port = 0;
    std::vector<int> _ports;
    PeerResponder _responder;
    int _lifetime = 60;
    std::vector<PeerAction> _connections;
    std::vector<PeerAction> _datagrams;
    std::function<void(const Request&)> _onRequest;
    int _hookDescriptor = -1;
    pid_t _child = -1;
    int _pipe = -1;
    bool _childGone = false;  // the pipe reached its end: nothing more will come
    std::string _unread;
    std::vector<Request> _requests;
};

#endif
