// The cost of one client conversation on loopback: VxClient::converse of a 150-byte
// request to a forked responder built on VxServer, with replies of 150 bytes and 1 MB,
// beside a plain socket exchange of the very same frames in the same program (connect,
// write the request frame, read the reply frame, close). Both talk to the same responder,
// which reads the request frame through its connection and writes a reply frame made
// beforehand, so the difference is the client's own work: stamping the sender's identity
// (configuration read, password database, MAC lookup), packing and framing the request,
// and unframing and unpacking the reply. The parts are measured on their own as well.
//
// Latencies are wall times per exchange; each benchmark reports its median and 99th
// percentile (p50_us, p99_us), and main prints the ratios of this one run over all
// repetitions asked for (--benchmark_repetitions). The temporary configuration folder is
// removed at the end.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "config/VxClientConfig.h"
#include "config/VxDefaultsTesting.h"
#include "core/VxStringList.h"
#include "net/VxClient.h"
#include "net/VxConnection.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"
#include "net/VxServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRequestBytes = 150;
constexpr size_t kSmallReply = 150;
constexpr size_t kLargeReply = 1 << 20;

// A message of tag whose packed form is exactly bytes long (when the stamp fits), padded
// with a string-list content of text that compresses about as well as real records.
std::string packedOf(VxMessage& m, size_t bytes) {
    VxStringList* list = new VxStringList;
    m.content(list);
    m.pack();
    const size_t bare = static_cast<size_t>(m.packSize());
    // The text's length is set from the bare size, then corrected by what the pack says.
    size_t want = bytes > bare + 12 ? bytes - bare - 12 : 0;
    std::string text;
    unsigned seed = 12345;
    for (int round = 0; round < 3; ++round) {
        while (text.size() < want) {
            seed = seed * 1103515245u + 12345u;
            static const char* const words[] = {"frame ",  "render ", "/show/sq010/",
                                                "beauty.", "exr ",    "0042 "};
            text += (seed >> 16) % 3 == 0 ? std::to_string(seed % 100000) + " " : words[(seed >> 8) % 6];
        }
        text.resize(want);
        list->clear();
        list->push(new VxString(text.c_str()));
        m.pack();
        const size_t got = static_cast<size_t>(m.packSize());
        if (got == bytes || want + bytes < got) break;
        want = want + bytes - got;
    }
    return std::string(m.packContents(), static_cast<size_t>(m.packSize()));
}

struct Setup {
    std::string configDir;
    std::string request;  // a stamped request, packed
    std::string requestFrame;
    std::string smallPacked, largePacked;
    std::string smallFrame, largeFrame;
    Responder* small = nullptr;
    Responder* large = nullptr;
};

// Per-exchange wall times of each benchmark, for the percentiles and the ratios.
std::map<std::string, std::vector<double>>& samples() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[at];
}

void report(benchmark::State& state, const std::string& name, const std::vector<double>& us) {
    std::vector<double>& all = samples()[name];
    all.insert(all.end(), us.begin(), us.end());
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
}

Setup& setup() {
    static Setup s;
    return s;
}

std::string configPath(const Setup& s) { return s.configDir + "/vx.conf"; }

// The configuration the client reads: a private file, never the machine's. It is left to
// settle for a few seconds, as a site's file has (one changed in the last seconds is read
// anew by every operation).
void writeConfig(Setup& s) {
    char dir[] = "/tmp/vxbench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    s.configDir = dir;
    const std::string path = configPath(s);
    std::ofstream(path) << "supervisor = 127.0.0.1\nvx_domain = studio\nvx_region = east\n"
                        << "supervisor_port = 5560\nworker_port = 5559\n";
    _vx_client_config_set_path(VxString(path.c_str()));
    sleep(3);
}

void removeConfig(const Setup& s) {
    if (s.configDir.empty()) return;
    std::remove(configPath(s).c_str());
    rmdir(s.configDir.c_str());
}

// The identity converse stamps, as it stamps it.
void stamp(VxMessage& m, const VxClient& client) {
    m.user(VxClient::currentuser());
    m.domain(VxClient::currentdomain());
    m.macaddress(VxClient::currentmacaddress());
    m.vexodomain(const_cast<VxClient&>(client).config().vx_domain());
    m.vexoregion(const_cast<VxClient&>(client).config().vx_region());
}

VxMessage& request() {
    static VxMessage m(201);
    return m;
}

void prepare() {
    Setup& s = setup();
    writeConfig(s);
    VxClient client;
    stamp(request(), client);
    s.request = packedOf(request(), kRequestBytes);
    s.requestFrame = frameOf(s.request);
    VxMessage reply(1);
    s.smallPacked = packedOf(reply, kSmallReply);
    s.smallFrame = frameOf(s.smallPacked);
    VxMessage bigReply(1);
    s.largePacked = packedOf(bigReply, kLargeReply);
    s.largeFrame = frameOf(s.largePacked);
    s.small = new Responder(s.smallFrame);
    s.large = new Responder(s.largeFrame);
}

// The plain exchange: connect, write the request frame, read the reply frame, close.
// With split, the frame goes in the four writes a connection makes (version byte, the two
// lengths, the body) instead of one.
bool echoOnce(int port, const std::string& request, std::vector<char>& buf, bool split) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    if (split) {
        ok = ok && writeAll(fd, request.data(), 1) && writeAll(fd, request.data() + 1, 4) &&
             writeAll(fd, request.data() + 5, 4) &&
             writeAll(fd, request.data() + vxframe::HeaderBytes, request.size() - vxframe::HeaderBytes);
    } else {
        ok = ok && writeAll(fd, request.data(), request.size());
    }
    char header[vxframe::HeaderBytes];
    ok = ok && readAll(fd, header, sizeof header);
    if (ok) {
        const uint32_t z = static_cast<uint32_t>(static_cast<unsigned char>(header[1])) << 24 |
                           static_cast<uint32_t>(static_cast<unsigned char>(header[2])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(header[3])) << 8 |
                           static_cast<unsigned char>(header[4]);
        buf.resize(z);
        ok = readAll(fd, buf.data(), z);
    }
    ::close(fd);
    return ok;
}

void echo(benchmark::State& state, bool split) {
    Setup& s = setup();
    const bool large = state.range(0) != 0;
    const int port = large ? s.large->port : s.small->port;
    std::vector<char> buf;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t = Clock::now();
        if (!echoOnce(port, s.requestFrame, buf, split)) {
            state.SkipWithError("echo failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    }
    report(state, std::string(split ? "echo-split/" : "echo/") + (large ? "1MB" : "150B"), us);
}

void BM_Echo(benchmark::State& state) { echo(state, false); }

void BM_EchoSplitHeader(benchmark::State& state) { echo(state, true); }

void BM_Converse(benchmark::State& state) {
    Setup& s = setup();
    const bool large = state.range(0) != 0;
    const int port = large ? s.large->port : s.small->port;
    VxClient client;
    client.conversetimeout(10000);
    const VxString host("127.0.0.1");
    VxMessage reply;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t = Clock::now();
        if (!client.converse(host, port, request(), reply)) {
            state.SkipWithError("converse failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    }
    if (request().packSize() != static_cast<int>(kRequestBytes)) state.SkipWithError("request not 150 bytes");
    report(state, std::string("converse/") + (large ? "1MB" : "150B"), us);
}

// Times fn once per iteration under name.
template <class Fn>
void timed(benchmark::State& state, const std::string& name, Fn fn) {
    std::vector<double> us;
    for (auto _ : state) {
        const auto t = Clock::now();
        fn();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    }
    report(state, name, us);
}

// Stamping's parts: the configuration (the host's domain), the password database (the
// login name) and the MAC lookup, as every message asks for them.
void BM_StampConfig(benchmark::State& state) {
    timed(state, "stamp/config", [] { benchmark::DoNotOptimize(VxClient::currentdomain()); });
}

void BM_StampUser(benchmark::State& state) {
    timed(state, "stamp/user", [] { benchmark::DoNotOptimize(VxClient::currentuser()); });
}

void BM_StampMac(benchmark::State& state) {
    timed(state, "stamp/mac", [] { benchmark::DoNotOptimize(VxClient::currentmacaddress()); });
}

// The whole stamp and the pack of the 150-byte request.
void BM_StampAndPack(benchmark::State& state) {
    VxClient client;
    timed(state, "stamp+pack", [&client] {
        stamp(request(), client);
        request().pack();
    });
}

// Framing: the request's frame (compression and header), and the reply's unframing and
// unpacking into a message.
void BM_FrameRequest(benchmark::State& state) {
    Setup& s = setup();
    timed(state, "frame/request", [&s] {
        int size, err;
        char* f = vxframe::buildFrame(&s.request[0], static_cast<int>(s.request.size()), size, err);
        benchmark::DoNotOptimize(f);
        delete[] f;
    });
}

void BM_UnframeReply(benchmark::State& state) {
    Setup& s = setup();
    const bool large = state.range(0) != 0;
    const std::string& frame = large ? s.largeFrame : s.smallFrame;
    timed(state, std::string("unframe/") + (large ? "1MB" : "150B"), [&frame] {
        int length, err, version;
        char* m = vxframe::readFrame(frame.data(), frame.size(), length, err, version);
        benchmark::DoNotOptimize(m);
        delete[] m;
    });
}

void BM_UnpackReply(benchmark::State& state) {
    Setup& s = setup();
    const bool large = state.range(0) != 0;
    std::string& packed = large ? s.largePacked : s.smallPacked;
    VxMessage reply;
    timed(state, std::string("unpack/") + (large ? "1MB" : "150B"), [&packed, &reply] {
        reply.clear();
        reply.unpack(&packed[0], static_cast<int>(packed.size()));
    });
}

double median(const std::string& name) { return percentile(samples()[name], 0.5); }
double p99(const std::string& name) { return percentile(samples()[name], 0.99); }

void line(const char* what, double a, double b) {
    if (b > 0) std::printf("%-48s %10.1f / %10.1f us = %6.3f\n", what, a, b, a / b);
}

void exchanges(benchmark::internal::Benchmark* b) {
    b->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->UseRealTime();
    b->DisplayAggregatesOnly(true);
}

void parts(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->MinTime(0.3)->UseRealTime();
    b->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_Converse)->Apply(exchanges);
BENCHMARK(BM_Echo)->Apply(exchanges);
BENCHMARK(BM_EchoSplitHeader)->Apply(exchanges);
BENCHMARK(BM_UnframeReply)->Apply(exchanges);
BENCHMARK(BM_UnpackReply)->Apply(exchanges);
BENCHMARK(BM_StampConfig)->Apply(parts);
BENCHMARK(BM_StampUser)->Apply(parts);
BENCHMARK(BM_StampMac)->Apply(parts);
BENCHMARK(BM_StampAndPack)->Apply(parts);
BENCHMARK(BM_FrameRequest)->Apply(parts);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    prepare();
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nSizes: request %zu bytes packed (frame %zu); replies %zu and %zu bytes packed (frames %zu "
        "and %zu)\n",
        setup().request.size(), setup().requestFrame.size(), setup().smallPacked.size(),
        setup().largePacked.size(), setup().smallFrame.size(), setup().largeFrame.size());
    std::printf("Wall times per exchange over all repetitions of this run:\n");
    for (const char* size : {"150B", "1MB"}) {
        const std::string c = std::string("converse/") + size, e = std::string("echo/") + size;
        line(("median converse / echo, reply " + std::string(size)).c_str(), median(c), median(e));
        line(("p99    converse / echo, reply " + std::string(size)).c_str(), p99(c), p99(e));
        const std::string x = std::string("echo-split/") + size;
        line(("median echo, header split / whole, reply " + std::string(size)).c_str(), median(x), median(e));
    }
    std::printf("Share of the median converse (150-byte reply):\n");
    const double conv = median("converse/150B");
    for (const char* part : {"stamp/config", "stamp/user", "stamp/mac", "stamp+pack", "frame/request",
                             "unframe/150B", "unpack/150B"})
        line(part, median(part), conv);
    std::printf("Share of the median converse (1 MB reply):\n");
    line("unframe/1MB", median("unframe/1MB"), median("converse/1MB"));
    line("unpack/1MB", median("unpack/1MB"), median("converse/1MB"));
    line("converse - echo, 1MB", median("converse/1MB") - median("echo/1MB"), median("converse/1MB"));
    benchmark::Shutdown();
    Setup& s = setup();
    delete s.small;
    delete s.large;
    removeConfig(s);
    return 0;
}
