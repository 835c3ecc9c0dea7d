#ifndef VX_BENCH_BENCHSUPPORT_H
#define VX_BENCH_BENCHSUPPORT_H

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/VxConnection.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"
#include "net/VxServer.h"

// What the benchmarks share: their command line and allocator settings, the report of the
// ratios of one run, and the decode of a reply frame.

// Takes the program's own option out of the command line (argv then points into args)
// and sets the allocator up. Runs are interleaved at random unless the command line says
// otherwise. The allocator is left as it comes, as every user of the library has it,
// unless the program is started with --tuned-malloc, which keeps freed memory in the
// process: a figure to compare against, never the one a target is judged by.
inline void benchSetup(int& argc, char**& argv, std::vector<char*>& args) {
    bool tuned = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tuned-malloc") == 0)
            tuned = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);  // given first: the command line may override it
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::AddCustomContext("malloc", tuned ? "tuned (--tuned-malloc)" : "glibc default");
    if (tuned) {
        // Keep freed memory in the process: no mmap'ed chunks given back, no trimming.
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        // Free small chunks at once instead of parking them in fast bins: otherwise the
        // first large allocation of a decode consolidates every chunk that clearing the
        // previous round's records freed.
        mallopt(M_MXFAST, 0);
    }
}

// benchSetup, then Google Benchmark's own options. False when the command line holds an
// option that neither knows (reported).
inline bool benchInit(int& argc, char**& argv, std::vector<char*>& args) {
    benchSetup(argc, argv, args);
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

// The console report, keeping each benchmark's CPU time per iteration for the ratios of
// one run (the CPU time, not the wall time: a machine shared with other work stretches
// the latter; the median when the runs are repeated). A benchmark is named by its
// function name, "/" and its arguments: "BM_Pack<Job>/10000", "BM_Unpack/".
class BenchRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || run.aggregate_name == "median")
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints the ratio of a's time to b's, against the target when there is one (> 0).
    void ratio(const std::string& what, const std::string& a, const std::string& b, double target) const {
        auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0) return;
        const double r = x->second / y->second;
        if (target > 0)
            std::printf("%-44s %6.3f  (target %s %.2f)%s\n", what.c_str(), r, "<=", target,
                        r <= target ? "" : "  MISSED");
        else
            std::printf("%-44s %6.3f\n", what.c_str(), r);
    }
    std::map<std::string, double> times;
};

// zlib's one-call compress() of the n bytes at p once per iteration, into a buffer made
// beforehand: the cost that record and frame work is weighed against.
inline void benchCompress(benchmark::State& state, const void* p, size_t n) {
    std::vector<Bytef> out(compressBound(n));
    for (auto _ : state) {
        uLongf size = out.size();
        int rc = compress(out.data(), &size, static_cast<const Bytef*>(p), n);
        benchmark::DoNotOptimize(rc);
    }
}

// zlib's uncompress() of the zn compressed bytes at z, restoring n bytes, once per
// iteration into a buffer made beforehand.
inline void benchUncompress(benchmark::State& state, const void* z, size_t zn, size_t n) {
    std::vector<Bytef> out(n);
    for (auto _ : state) {
        uLongf size = out.size();
        int rc = uncompress(out.data(), &size, static_cast<const Bytef*>(z), zn);
        benchmark::DoNotOptimize(rc);
    }
}

// ---- loopback exchanges ----

// The frame a send writes for the packed message bytes.
inline std::string frameOf(std::string packed) {
    int size, err;
    char* f = vxframe::buildFrame(&packed[0], static_cast<int>(packed.size()), size, err);
    std::string out(f, static_cast<size_t>(size));
    delete[] f;
    return out;
}

// The bare decode of a reply frame, the floor a client's receive is weighed against: the
// body inflated in one call into a buffer of the announced length (left unfilled, as a
// receive leaves it), then unpacked into a message. Null when the body does not inflate.
inline std::unique_ptr<VxMessage> decodeFrame(const std::string& frame) {
    const unsigned char* h = reinterpret_cast<const unsigned char*>(frame.data());
    const uLongf plain = static_cast<uLongf>(h[5]) << 24 | static_cast<uLongf>(h[6]) << 16 |
                         static_cast<uLongf>(h[7]) << 8 | h[8];
    std::unique_ptr<char[]> bytes(new char[plain]);
    uLongf size = plain;
    if (uncompress(reinterpret_cast<Bytef*>(bytes.get()), &size,
                   reinterpret_cast<const Bytef*>(frame.data() + vxframe::HeaderBytes),
                   frame.size() - vxframe::HeaderBytes) != Z_OK)
        return nullptr;
    std::unique_ptr<VxMessage> reply(new VxMessage());
    reply->unpack(bytes.get(), static_cast<int>(size));
    return reply;
}

inline bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

inline bool readAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::recv(fd, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// A child process serving one TCP row on 127.0.0.1: each connection's request frame is
// read through the accepted connection, the reply frame written as it stands, so the
// benchmark's process does only the client's side of the work.
struct Responder {
    pid_t pid = -1;
    int port = 0;

    explicit Responder(const std::string& reply) {
        VxServer server;
        server.timeout(1000);
        if (server.openport(0x7F000001, 0, 1) != 1) return;
        port = server.port(0);
        pid = fork();
        if (pid != 0) return;  // the parent's copy closes with the server
        alarm(3600);
        for (;;) {
            VxConnection* c = server.service(-1);
            if (c == nullptr) continue;
            int length = 0;
            char* request = c->receive(length);
            if (request != nullptr) writeAll(c->sock(), reply.data(), reply.size());
            delete[] request;
            delete c;
        }
    }
    ~Responder() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
};

#endif
