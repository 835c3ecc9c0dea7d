// Writes the input into one end of a socket pair, shuts that end down, and receives from
// the other end wrapped as a TCP connection and as a raw TCP connection, as from a peer
// that sends those bytes and closes. A receive never waits on a closed peer.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/VxConnection.h"

namespace {

void receiveAs(int kind, const uint8_t* data, size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    // The input is smaller than the pair's buffer, so the write never blocks.
    if (size > 0 && ::send(fds[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) std::abort();
    shutdown(fds[1], SHUT_WR);
    {
        VxConnection c(fds[0], kind, 1000);
        int length = -5;
        char* out = c.receive(length);
        if (kind == 4) {
            if (out == nullptr || static_cast<size_t>(length) != size ||
                (size > 0 && std::memcmp(out, data, size) != 0))
                std::abort();
        } else if (out == nullptr && c.error()->integervalue() == -1) {
            std::abort();  // a failure always says why
        }
        delete[] out;
    }
    close(fds[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    receiveAs(1, data, size);
    receiveAs(4, data, size);
    return 0;
}
