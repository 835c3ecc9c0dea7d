#ifndef VX_TESTS_SUPPORT_DAEMONFIXTURES_H
#define VX_TESTS_SUPPORT_DAEMONFIXTURES_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/VxPack.h"
#include "core/VxString.h"
#include "net/VxConnection.h"
#include "net/VxDaemon.h"
#include "net/VxMessage.h"

// Pieces shared by the daemon and mediator tests: messages as bytes, datagrams queued on
// a loopback port, and a daemon run in a child process.

constexpr int LoopbackHostOrder = 0x7F000001;  // 127.0.0.1

// A message packed as the binary record format. The content, when given, is the message's
// (deleted with it).
inline std::string packedMessage(int tag, const char* mac = "", const char* farmDomain = "",
                                 VxPack* content = nullptr, int version = VxMessage::Version) {
    VxMessage m(tag);
    m.macaddress(VxMacAddress(VxString(mac)));
    m.vexodomain(VxString(farmDomain));
    m.version(version);
    if (content != nullptr) m.content(content);
    m.pack();
    return std::string(m.packContents(), static_cast<size_t>(m.packSize()));
}

// Sends the bytes as one framed datagram to 127.0.0.1:port; true when it went.
inline bool sendDatagram(int port, std::string bytes) {
    VxConnection out(VxString("127.0.0.1"), port, 2, 5000);
    return out.send(&bytes[0], static_cast<int>(bytes.size())) > 0;
}

inline void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True when fd turns readable within ms milliseconds.
inline bool readableWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

// Clears the process-wide size limit of the daemons when the test ends.
struct SizeLimitGuard {
    explicit SizeLimitGuard(int limit) { VxDaemon::setSizeLimit(limit); }
    ~SizeLimitGuard() { VxDaemon::setSizeLimit(-1); }
};

// A pipe whose read end stays with the test and whose write end a child writes lines to.
struct LinePipe {
    int read = -1, write = -1;
    LinePipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~LinePipe() {
        closeWrite();
        if (read >= 0) ::close(read);
    }
    LinePipe(const LinePipe&) = delete;
    LinePipe& operator=(const LinePipe&) = delete;
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    void line(const std::string& text) const {
        std::string l = text + "\n";
        if (::write(write, l.data(), l.size()) < 0) return;
    }
    // Everything written, once every writer has closed its end (bounded by ms).
    std::string drain(int ms = 5000) {
        closeWrite();
        std::string all;
        char buffer[4096];
        while (readableWithin(read, ms)) {
            const ssize_t n = ::read(read, buffer, sizeof buffer);
            if (n <= 0) break;
            all.append(buffer, static_cast<size_t>(n));
        }
        return all;
    }
};

// Runs body in a forked child that ends with its result as the exit status; wait()
// gives that status, or -1 when the child had to be killed after the bound.
class ChildProcess {
public:
    template <class Body>
    explicit ChildProcess(Body body) {
        // Output still buffered here would otherwise be written twice.
        std::fflush(nullptr);
        _pid = ::fork();
        if (_pid == 0) ::_exit(body());
    }
    ~ChildProcess() { wait(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    int wait(int seconds = 30) {
        if (_pid <= 0) return _status;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &status, 0);
                _pid = -1;
                return _status = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        _pid = -1;
        return _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    int _status = -1;
};

#endif
