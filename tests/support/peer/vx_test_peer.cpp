// vx_test_peer: a supervisor, sub-supervisor and worker on 127.0.0.1 for the tests of
// programs that talk to the farm (the Python module's tests run it in a namespace of
// their own). Each request is answered by the first rule that matches it (see
// PeerRules.h), else by the small farm's handlers with --farm, else closed after it is
// read; every request is logged.
//
//   vx_test_peer [--supervisor-port P] [--sub-port P] [--worker-port P] [--log FILE]
//                [--seen FILE] [--lifetime SECONDS] [--farm] [--rule RULE]...
//   vx_test_peer --pack FIXTURE.xml
//
// Ports default to the farm's own (50001, 50002, 50011); 0 picks a free one. Once all
// three are open the program writes "ready SUPERVISOR SUB WORKER" (the port numbers) and
// a line feed on standard output, and serves until SIGTERM or SIGINT, or until its
// lifetime (default 120 s) ends. The log (standard output by default) holds one JSON
// object per request and line: port, service, kind ("tcp", "udp"), error (0 when the
// request was read), and for a request that decodes its tag, version, user, content_type
// and content (the content's XML form, empty when none came). The log follows the
// answers; --seen names a file that takes one byte for each request before it is
// answered, so a reader that waits until the log has as many lines as that file has
// bytes holds every request a client has had an answer to.
//
// --pack writes a fixture's record in its binary form to standard output.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/VxMessage.h"
#include "tests/support/TestPeer.h"
#include "tests/support/peer/Farm.h"
#include "tests/support/peer/PeerFixture.h"
#include "tests/support/peer/PeerRules.h"

namespace {

volatile sig_atomic_t stopping = 0;

void onStop(int) { stopping = 1; }

int usage(const char* why) {
    std::fprintf(
        stderr,
        "vx_test_peer: %s\nusage: vx_test_peer [--supervisor-port P] [--sub-port P] [--worker-port P]"
        " [--log FILE] [--seen FILE] [--lifetime SECONDS] [--farm] [--rule RULE]...\n"
        "       vx_test_peer --pack FIXTURE.xml\n",
        why);
    return 2;
}

// A JSON string of bytes: bytes above 0x7f stand for the characters of the same numbers.
std::string json(const char* p, size_t n) {
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string json(const VxString& s) { return json(s.value(), static_cast<size_t>(s.length())); }

void logRequest(FILE* log, const TestPeer::Request& r, const char* service) {
    std::string line = "{\"port\": " + std::to_string(r.port) + ", \"service\": \"" + service +
                       "\", \"kind\": \"" + (r.kind == 2 ? "udp" : "tcp") +
                       "\", \"error\": " + std::to_string(r.error);
    VxMessage m;
    if (TestPeer::decode(r.payload, m)) {
        std::string content;
        if (m.content() != nullptr) {
            m.content()->packXML();
            content.assign(m.content()->packContents(), static_cast<size_t>(m.content()->packSize()));
        }
        line += ", \"tag\": " + std::to_string(m.tag()) + ", \"version\": " + std::to_string(m.version()) +
                ", \"user\": " + json(m.user()) + ", \"content_type\": " + std::to_string(m.contenttype()) +
                ", \"content\": " + json(content.data(), content.size());
    }
    std::fprintf(log, "%s}\n", line.c_str());
    std::fflush(log);
}

int pack(const char* path) {
    std::string why;
    VxPack* record = peerfixture::load(path, why);
    if (record == nullptr) {
        std::fprintf(stderr, "vx_test_peer: %s\n", why.c_str());
        return 1;
    }
    record->pack();
    const size_t n = static_cast<size_t>(record->packSize());
    const bool written = std::fwrite(record->packContents(), 1, n, stdout) == n && std::fflush(stdout) == 0;
    delete record;
    return written ? 0 : 1;
}

bool port(const char* text, int& out) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || n < 0 || n > 65535) return false;
    out = static_cast<int>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> ports{50001, 50002, 50011};
    const char* logPath = nullptr;
    const char* seenPath = nullptr;
    int lifetime = 120;
    bool farmMode = false;
    PeerRules rules;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--farm") {
            farmMode = true;
            continue;
        }
        if (value == nullptr) return usage(("missing value of " + option).c_str());
        ++i;
        std::string why;
        if (option == "--pack") return pack(value);
        if (option == "--supervisor-port" || option == "--sub-port" || option == "--worker-port") {
            const size_t at = option == "--supervisor-port" ? 0 : option == "--sub-port" ? 1 : 2;
            if (!port(value, ports[at])) return usage("bad port");
        } else if (option == "--log") {
            logPath = value;
        } else if (option == "--seen") {
            seenPath = value;
        } else if (option == "--lifetime") {
            lifetime = std::atoi(value);
        } else if (option == "--rule") {
            if (!rules.add(value, why)) return usage(why.c_str());
        } else {
            return usage(("unknown option " + option).c_str());
        }
    }
    if (*Farm::duplicate() != '\0') {
        std::fprintf(stderr, "vx_test_peer: two farm handlers for %s\n", Farm::duplicate());
        return 1;
    }
    FILE* log = logPath != nullptr ? std::fopen(logPath, "w") : stdout;
    if (log == nullptr) {
        std::perror(logPath);
        return 1;
    }

    const int seen =
        seenPath != nullptr ? open(seenPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644) : -1;
    if (seenPath != nullptr && seen < 0) {
        std::perror(seenPath);
        return 1;
    }

    TestPeer peer(ports);
    if (!peer.ok()) {
        std::fprintf(stderr, "vx_test_peer: cannot open the ports %d, %d and %d on 127.0.0.1\n", ports[0],
                     ports[1], ports[2]);
        return 1;
    }
    ports = peer.ports();
    auto serviceOf = [ports](int port) {
        for (size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == port) return static_cast<PeerService>(i);
        return PeerService::Count;
    };
    if (seen >= 0)
        peer.onRequest(
            [seen](const TestPeer::Request&) {
                while (write(seen, "r", 1) < 0 && errno == EINTR) {}
            },
            seen);
    Farm farm;
    peer.respond([&rules, &farm, farmMode, serviceOf](const PeerRequest& r) {
        const PeerService service = serviceOf(r.port);
        PeerAction action;
        PeerRules::Shape shape;
        if (rules.answer(service, r.message, action, shape) ||
            (farmMode && r.message != nullptr && farm.answer(service, *r.message, action))) {
            shape.apply(action);
            return action;
        }
        return PeerAction::closeNow();
    });
    peer.lifetime(lifetime);

    signal(SIGPIPE, SIG_IGN);
    peer.start();
    signal(SIGTERM, onStop);
    signal(SIGINT, onStop);
    std::printf("ready %d %d %d\n", ports[0], ports[1], ports[2]);
    std::fflush(stdout);

    size_t logged = 0;
    auto logNew = [&](const std::vector<TestPeer::Request>& seen) {
        for (; logged < seen.size(); ++logged)
            logRequest(log, seen[logged], peerServiceName(serviceOf(seen[logged].port)));
    };
    while (!stopping && peer.serving())
        logNew(peer.requests(logged + 1, 100));
    peer.stop();
    logNew(peer.requests(0, 0));
    if (log != stdout) std::fclose(log);
    if (seen >= 0) close(seen);
    return 0;
}
