#ifndef VX_TESTS_SUPPORT_LOOPBACK_H
#define VX_TESTS_SUPPORT_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

// Sockets for network tests: everything stays on 127.0.0.1 or in socket pairs.

// Both ends of a connected stream socket pair; each end is closed by the pair unless
// taken (set to -1).
struct SocketPair {
    int a = -1, b = -1;
    SocketPair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
            a = fds[0];
            b = fds[1];
        }
    }
    ~SocketPair() {
        if (a >= 0) close(a);
        if (b >= 0) close(b);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;
    int takeA() {
        int fd = a;
        a = -1;
        return fd;
    }
};

inline sockaddr_in loopbackAddress(int port) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

// A socket of the type bound to 127.0.0.1 on a port the system chooses; -1 on failure.
inline int boundSocket(int type, int& port) {
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in sa = loopbackAddress(0);
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(sa.sin_port);
    return fd;
}

// The local port of a socket, 0 when unknown.
inline int localPort(int fd) {
    sockaddr_in sa;
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

// A port on 127.0.0.1 where a TCP connect is refused at once: bound, never listening.
// Loops that must exhaust their tries run against it without waiting on a peer.
struct RefusingPort {
    int port = 0;
    int fd;
    RefusingPort() : fd(boundSocket(SOCK_STREAM, port)) {}
    ~RefusingPort() {
        if (fd >= 0) close(fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
};

// A listener on 127.0.0.1 whose accept queue is full: a connect to it gets no answer and
// runs into its time-out. Connects are queued until one does not complete within 200 ms;
// full tells whether that happened.
struct FullListener {
    int fd = -1;
    int port = 0;
    bool full = false;
    std::vector<int> pending;
    FullListener() {
        fd = boundSocket(SOCK_STREAM, port);
        if (fd < 0 || listen(fd, 0) != 0) return;
        for (int i = 0; i < 8 && !full; ++i) {
            int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (c < 0) return;
            sockaddr_in sa = loopbackAddress(port);
            connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            pending.push_back(c);
            pollfd p{c, POLLOUT, 0};
            full = poll(&p, 1, 200) == 0;
        }
    }
    ~FullListener() {
        for (int c : pending)
            close(c);
        if (fd >= 0) close(fd);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
};

inline bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

#endif
