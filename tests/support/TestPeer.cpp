#include "tests/support/TestPeer.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "job/VxPost.h"
#include "net/VxConnection.h"
#include "net/VxFrame.h"
#include "net/VxServer.h"
#include "net/VxTags.h"
#include "tests/support/FrameBytes.h"
#include "tests/support/Loopback.h"

namespace {

const int LoopbackHostOrder = 0x7F000001;
const int KindTcp = 1, KindUdp = 2;
// The child reads each request with this time-out, so a client may pause a fifth of it
// (12 s) between two parts of its request. On a busy machine a client may pause seconds
// while it packs a large request (100,000 agenda items took 16 s in all on a core shared
// with two busy loops; a 1 s pause cut it short). A client that closes without sending
// ends the read at once.
const int ReadTimeoutMs = 60000;
// Longest the child's wait for the next connection or datagram lasts, so that stalls end
// and reports go out on time.
const int ServiceSliceMs = 50;
// A report on the pipe: index, kind, error, local port, payload length (native ints), then
// the payload.
const size_t ReportHeaderBytes = 5 * sizeof(int32_t);

long long monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void pauseMs(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// Writes bytes in pieces of at most piece bytes, pausing ms after each but the last; stops
// at the first write that fails (the client closed the connection).
void writePaced(int fd, const std::string& bytes, int piece, int ms) {
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(piece)) {
        if (at > 0) pauseMs(ms);
        if (!writeAll(fd, bytes.substr(at, static_cast<size_t>(piece)))) return;
    }
}

// Whether both a TCP and a UDP socket can be bound to the port on 127.0.0.1 now.
bool portFree(int port) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_in sa = loopbackAddress(port);
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        close(fd);
        if (!bound) return false;
    }
    return true;
}

// The message bytes of a reply as the action sends them: a format word the decoder
// refuses replaces the real one when the action is malformed.
std::string replyBytes(const PeerAction& a) {
    std::string b = a.bytes;
    if (a.broken && b.size() >= 4) b.replace(0, 4, std::string("\x7f\x7f\x7f\x7f", 4));
    return b;
}

// The child: serves the script until its lifetime ends, then _exits.
class PeerChild {
public:
    PeerChild(VxServer& server, int pipe, const std::vector<PeerAction>& connections,
              const std::vector<PeerAction>& datagrams, const PeerResponder& responder,
              const std::function<void(const TestPeer::Request&)>& onRequest)
        : _server(server),
          _pipe(pipe),
          _connections(connections),
          _datagrams(datagrams),
          _responder(responder),
          _onRequest(onRequest) {}

    [[noreturn]] void run(int lifetimeSeconds) {
        const long long end = monotonicMs() + static_cast<long long>(lifetimeSeconds) * 1000;
        for (long long now = monotonicMs(); now < end; now = monotonicMs()) {
            _flush();
            long long wait = std::min<long long>(ServiceSliceMs, end - now);
            for (const Held& h : _held)
                if (h.closeAt >= 0) wait = std::min(wait, std::max(0LL, h.closeAt - now));
            if (!_pending.empty()) wait = std::min(wait, 5LL);
            _server.timeout(static_cast<int>(wait));
            std::unique_ptr<VxConnection> c(_server.service(-1));
            if (c != nullptr) {
                if (c->type() == KindUdp) {
                    _serveDatagram(*c);
                } else {
                    _serveConnection(std::move(c));
                }
            } else if (_server.status() == -1) {
                pauseMs(5);
            }
            _closeDue();
        }
        _flush();
        _exit(0);
    }

private:
    struct Held {
        std::unique_ptr<VxConnection> conn;
        long long closeAt;   // when its writing side ends; -1: not before the child ends
        bool ended = false;  // its writing side has ended
    };

    // Reads one request from c, reports it and returns its bytes.
    std::string _read(VxConnection& c, int index, int kind) {
        int length = 0;
        char* p = c.receive(length);
        std::string payload = p != nullptr ? std::string(p, static_cast<size_t>(length)) : std::string();
        delete[] p;
        _report(index, kind, localPort(c.sock()), p != nullptr ? 0 : c.error()->integervalue(), payload);
        return payload;
    }

    // Sends message as a datagram to the port a wait's registration names in its first post.
    static void _push(const std::string& request, std::string message) {
        VxMessage m;
        if (!TestPeer::decode(request, m) || m.tag() != vxtag::SubmitPost) return;
        const VxPostList* posts = dynamic_cast<const VxPostList*>(m.content());
        if (posts == nullptr || posts->length() == 0) return;
        VxConnection to(VxString(TestPeer::host()), posts->get(0)->port(), KindUdp, ReadTimeoutMs);
        to.send(&message[0], static_cast<int>(message.size()));
    }

    // The responder's answer to a request beyond the script; silence without one.
    PeerAction _answer(int index, int kind, int port, const std::string& payload) {
        if (!_responder) return PeerAction::silent();
        VxMessage message;
        const bool decoded = TestPeer::decode(payload, message);
        PeerAction a = _responder(PeerRequest{port, kind, index, decoded ? &message : nullptr});
        if (a.kind == PeerAction::CloseNow) a = PeerAction::closeAfter(std::string(), 0);
        return a;
    }

    void _report(int index, int kind, int port, int error, const std::string& payload) {
        if (_onRequest) _onRequest(TestPeer::Request{index, kind, port, payload, error});
        int32_t head[5] = {index, kind, error, port, static_cast<int32_t>(payload.size())};
        _pending.append(reinterpret_cast<const char*>(head), ReportHeaderBytes);
        _pending += payload;
        _flush();
    }

    // Writes what the pipe takes now; the rest waits for the next turn of the loop.
    void _flush() {
        while (!_pending.empty()) {
            ssize_t n = write(_pipe, _pending.data(), _pending.size());
            if (n <= 0) return;
            _pending.erase(0, static_cast<size_t>(n));
        }
    }

    void _hold(std::unique_ptr<VxConnection> c, long long closeAt) {
        _held.push_back(Held{std::move(c), closeAt});
    }

    // Ends the writing side of the held connections whose time has come, and lets go of
    // those ended whose client has closed its side too: a farm serves tens of thousands of
    // conversations in a run, and a descriptor kept for each would reach the process's
    // limit (and every turn of the loop would walk them all).
    void _closeDue() {
        const long long now = monotonicMs();
        for (Held& h : _held) {
            if (h.closeAt < 0 || h.closeAt > now) continue;
            shutdown(h.conn->sock(), SHUT_WR);
            h.closeAt = -1;
            h.ended = true;
        }
        _held.erase(std::remove_if(_held.begin(), _held.end(),
                                   [](const Held& h) { return h.ended && clientClosed(h.conn->sock()); }),
                    _held.end());
    }

    // Whether the client has closed the connection (or it failed), reading away, without
    // waiting, what it sent after the request; nobody reads that any more.
    static bool clientClosed(int fd) {
        char discard[4096];
        for (int i = 0; i < 16; ++i) {
            const ssize_t n = recv(fd, discard, sizeof discard, MSG_DONTWAIT);
            if (n == 0) return true;
            if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
        return false;
    }

    void _serveConnection(std::unique_ptr<VxConnection> c) {
        const int index = _tcpCount++;
        c->timeout(ReadTimeoutMs);
        if (static_cast<size_t>(index) >= _connections.size()) {
            const std::string payload = _read(*c, index, KindTcp);
            const PeerAction answer = _answer(index, KindTcp, localPort(c->sock()), payload);
            _act(std::move(c), answer, payload);
            return;
        }
        const PeerAction& a = _connections[static_cast<size_t>(index)];
        if (a.kind == PeerAction::CloseNow) {
            _report(index, KindTcp, localPort(c->sock()), -1, std::string());
            _hold(std::move(c), 0);
            return;
        }
        const std::string payload = _read(*c, index, KindTcp);
        _act(std::move(c), a, payload);
    }

    // Answers a TCP request that has been read.
    void _act(std::unique_ptr<VxConnection> c, const PeerAction& a, const std::string& request) {
        const long long now = monotonicMs();
        switch (a.kind) {
        case PeerAction::Reply: {
            std::string message = replyBytes(a);
            if (a.delayMs > 0) pauseMs(a.delayMs);
            for (int i = 0; i < a.times; ++i) {
                if (a.pieceBytes > 0) {
                    writePaced(c->sock(), frameOf(message), a.pieceBytes, a.pieceMs);
                } else if (a.split > 0) {
                    const std::string frame = frameOf(message);
                    const size_t at = std::min(frame.size(), static_cast<size_t>(a.split));
                    writeAll(c->sock(), frame.substr(0, at));
                    pauseMs(a.splitPauseMs);
                    writeAll(c->sock(), frame.substr(at));
                } else {
                    c->send(message.empty() ? nullptr : &message[0], static_cast<int>(message.size()));
                }
            }
            if (!a.push.empty()) _push(request, a.push);
            _hold(std::move(c), now);
            return;
        }
        case PeerAction::Raw:
            for (int i = 0; i < a.times; ++i)
                writeAll(c->sock(), a.bytes);
            _hold(std::move(c), -1);
            return;
        case PeerAction::CloseAfter:
            writeAll(c->sock(), a.bytes.substr(0, static_cast<size_t>(std::max(a.count, 0))));
            _hold(std::move(c), now);
            return;
        case PeerAction::Stall: _hold(std::move(c), now + std::max(a.count, 0)); return;
        default: _hold(std::move(c), -1); return;
        }
    }

    void _serveDatagram(VxConnection& c) {
        const int index = _udpCount++;
        c.timeout(ReadTimeoutMs);
        const std::string payload = _read(c, index, KindUdp);
        const PeerAction a = static_cast<size_t>(index) < _datagrams.size()
                                 ? _datagrams[static_cast<size_t>(index)]
                                 : _answer(index, KindUdp, localPort(c.sock()), payload);
        std::unique_ptr<VxConnection> second;
        if (a.second) {
            second.reset(new VxConnection(VxString(), c.port(), KindUdp, ReadTimeoutMs));
            second->address(c.address());
        }
        VxConnection& out = second != nullptr ? *second : c;
        if (a.kind == PeerAction::Reply) {
            std::string message = replyBytes(a);
            for (int i = 0; i < a.times; ++i)
                out.send(message.empty() ? nullptr : &message[0], static_cast<int>(message.size()));
            return;
        }
        if (a.kind != PeerAction::Raw && a.kind != PeerAction::CloseAfter) return;
        const std::string bytes = a.kind == PeerAction::Raw
                                      ? a.bytes
                                      : a.bytes.substr(0, static_cast<size_t>(std::max(a.count, 0)));
        int fd = c.sock();
        if (second != nullptr) {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
        }
        sockaddr_in to = loopbackAddress(c.port());
        to.sin_addr.s_addr = htonl(static_cast<uint32_t>(c.address().value()));
        for (int i = 0; i < a.times; ++i)
            sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (second != nullptr) close(fd);
    }

    VxServer& _server;
    int _pipe;
    const std::vector<PeerAction>& _connections;
    const std::vector<PeerAction>& _datagrams;
    const PeerResponder& _responder;
    const std::function<void(const TestPeer::Request&)>& _onRequest;
    int _tcpCount = 0;
    int _udpCount = 0;
    std::vector<Held> _held;
    std::string _pending;
};

// In the child: closes every descriptor but the standard ones and those in keep, so that
// the child holds no copy of a socket or pipe of the test process (another peer's, a
// client's) whose closing the test relies on.
void closeOthers(const std::vector<int>& keep) {
    std::vector<int> open;
    if (DIR* d = opendir("/proc/self/fd")) {
        const int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            const int fd = atoi(e->d_name);
            if (fd > 2 && fd != own && std::find(keep.begin(), keep.end(), fd) == keep.end())
                open.push_back(fd);
        }
        closedir(d);
    }
    for (int fd : open)
        close(fd);
}

}  // namespace

PeerAction PeerAction::reply(int tag, VxPack* content, int version) {
    VxMessage m(tag);
    m.version(version);
    if (content != nullptr) m.content(content);
    m.pack();
    PeerAction a;
    a.kind = Reply;
    a.bytes.assign(m.packContents(), static_cast<size_t>(m.packSize()));
    return a;  // m deletes the content
}

PeerAction PeerAction::raw(const std::string& bytes) {
    PeerAction a;
    a.kind = Raw;
    a.bytes = bytes;
    return a;
}

PeerAction PeerAction::closeNow() {
    PeerAction a;
    a.kind = CloseNow;
    return a;
}

PeerAction PeerAction::closeAfter(const std::string& bytes, int k) {
    PeerAction a;
    a.kind = CloseAfter;
    a.bytes = bytes;
    a.count = k;
    return a;
}

PeerAction PeerAction::stall(int ms) {
    PeerAction a;
    a.kind = Stall;
    a.count = ms;
    return a;
}

PeerAction PeerAction::silent() { return PeerAction(); }

PeerAction& PeerAction::splitHeader(int at, int pauseMs) {
    split = at;
    splitPauseMs = pauseMs;
    return *this;
}

PeerAction& PeerAction::fromSecondSocket() {
    second = true;
    return *this;
}

PeerAction& PeerAction::delayed(int ms) {
    delayMs = ms;
    return *this;
}

PeerAction& PeerAction::paced(int bytes, int ms) {
    pieceBytes = bytes;
    pieceMs = ms;
    return *this;
}

PeerAction& PeerAction::twice() {
    times = 2;
    return *this;
}

PeerAction& PeerAction::malformed() {
    broken = true;
    return *this;
}

PeerAction& PeerAction::pushPost(const VxPost& post) {
    push = reply(vxtag::PushPost, new VxPost(post)).bytes;
    return *this;
}

TestPeer::TestPeer() : TestPeer(std::vector<int>{0}) {}

TestPeer::TestPeer(const std::vector<int>& ports) {
    const bool pick = std::find(ports.begin(), ports.end(), 0) != ports.end();
    for (int attempt = 0; attempt < (pick ? 20 : 1) && _port == 0; ++attempt)
        _open(ports);
}

bool TestPeer::_open(const std::vector<int>& wanted) {
    std::vector<int> ports;
    for (int port : wanted) {
        if (port == 0) {
            const int fd = boundSocket(SOCK_STREAM, port);
            if (fd < 0) return false;
            close(fd);
        }
        // Checked first: the server tries a busy port again for minutes.
        if (!portFree(port) || std::find(ports.begin(), ports.end(), port) != ports.end()) return false;
        ports.push_back(port);
    }
    if (ports.empty()) return false;
    std::unique_ptr<VxServer> server(new VxServer());
    for (int port : ports) {
        server->addport(LoopbackHostOrder, port, KindTcp);
        server->addport(LoopbackHostOrder, port, KindUdp);
    }
    if (server->openport() != 1) return false;
    _server = std::move(server);
    _ports = ports;
    _port = ports.front();
    return true;
}

TestPeer::~TestPeer() { stop(); }

TestPeer& TestPeer::onConnection(PeerAction a) {
    _connections.push_back(std::move(a));
    return *this;
}

TestPeer& TestPeer::onDatagram(PeerAction a) {
    _datagrams.push_back(std::move(a));
    return *this;
}

TestPeer& TestPeer::respond(PeerResponder responder) {
    _responder = std::move(responder);
    return *this;
}

TestPeer& TestPeer::onRequest(std::function<void(const Request&)> hook, int descriptor) {
    _onRequest = std::move(hook);
    _hookDescriptor = descriptor;
    return *this;
}

TestPeer& TestPeer::lifetime(int seconds) {
    _lifetime = std::max(1, seconds);
    return *this;
}

void TestPeer::start() {
    if (_server == nullptr || _child > 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child also ends with the test process, should that be killed first.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        signal(SIGALRM, SIG_DFL);
        alarm(static_cast<unsigned>(_lifetime + 1));
        close(fds[0]);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // best effort: fewer reports wait in the child
        std::vector<int> keep{fds[1]};
        if (_hookDescriptor >= 0) keep.push_back(_hookDescriptor);
        for (size_t i = 0; i < 2 * _ports.size(); ++i)
            keep.push_back(_server->sock(static_cast<int>(i)));
        closeOthers(keep);
        PeerChild(*_server, fds[1], _connections, _datagrams, _responder, _onRequest).run(_lifetime);
    }
    close(fds[1]);
    _server->release();
    _server.reset();
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    _child = pid;
    _pipe = fds[0];
    _childGone = false;
    fcntl(_pipe, F_SETFL, O_NONBLOCK);
}

void TestPeer::_drain(int waitMs) {
    if (_pipe < 0) return;
    if (waitMs > 0) {
        pollfd p{_pipe, POLLIN, 0};
        poll(&p, 1, waitMs);
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(_pipe, buf, sizeof buf);
        if (n == 0) _childGone = true;
        if (n <= 0) break;
        _unread.append(buf, static_cast<size_t>(n));
    }
    while (_unread.size() >= ReportHeaderBytes) {
        int32_t head[5];
        std::memcpy(head, _unread.data(), ReportHeaderBytes);
        const size_t length = static_cast<size_t>(head[4]);
        if (_unread.size() - ReportHeaderBytes < length) break;
        _requests.push_back(
            Request{head[0], head[1], head[3], _unread.substr(ReportHeaderBytes, length), head[2]});
        _unread.erase(0, ReportHeaderBytes + length);
    }
}

std::vector<TestPeer::Request> TestPeer::requests(size_t atLeast, int waitMs) {
    const long long end = monotonicMs() + std::max(waitMs, 0);
    _drain(0);
    for (long long now = monotonicMs(); _requests.size() < atLeast && _pipe >= 0 && !_childGone && now < end;
         now = monotonicMs())
        _drain(static_cast<int>(end - now));
    return _requests;
}

bool TestPeer::decode(const std::string& payload, VxMessage& out) {
    if (payload.empty()) return false;
    std::string copy = payload;
    return out.unpack(&copy[0], static_cast<int>(copy.size())) == VxPack::Unpacked;
}

void TestPeer::stop() {
    if (_child > 0) {
        kill(_child, SIGKILL);
        int status;
        while (waitpid(_child, &status, 0) < 0 && errno == EINTR) {}
        _child = -1;
    }
    if (_pipe >= 0) {
        _drain(0);
        close(_pipe);
        _pipe = -1;
    }
    _server.reset();
}
