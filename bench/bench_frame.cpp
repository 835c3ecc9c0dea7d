// Framing cost: packed messages of about 1 KB, 64 KB and 16 MB (a work list of realistic
// items) framed and read back by the connection's pure frame functions, and bodies of
// 1 MB and 10 MB restored, beside zlib's compress() and uncompress() of the same bytes
// into buffers made beforehand. Framing is
// compression plus a nine-byte header and one buffer, so the frame functions should cost
// no more than zlib itself; main prints the ratios of this one run.

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "BenchSupport.h"
#include "core/VxAddress.h"
#include "core/VxCompress.h"
#include "core/VxTime.h"
#include "job/VxStatus.h"
#include "job/VxWork.h"
#include "job/VxWorkList.h"
#include "net/VxFrame.h"
#include "net/VxMessage.h"

namespace {

const char* const hosts[] = {"render001", "render017", "render042", "gpu-07", "farm-east-113", "blade22"};
const char* const shots[] = {"sq010_sh0040", "sq020_sh0110", "sq110_sh0020", "sq300_sh1200"};

// A reply carrying a work list grown until its packed form reaches about bytes.
std::string packedMessage(size_t bytes) {
    VxMessage m(1);
    m.user(VxString("wrangler"));
    m.domain(VxString("studio.example.com"));
    m.vexodomain(VxString("farm"));
    VxWorkList* list = new VxWorkList;
    m.content(list);
    // Items are added in batches of an eighth of those held, so the size lands within an
    // eighth of the target without packing the list once per item.
    for (int i = 0;;) {
        m.pack();
        if (static_cast<size_t>(m.packSize()) >= bytes) break;
        const int batch = list->length() / 8 > 1 ? list->length() / 8 : 1;
        for (int k = 0; k < batch; ++k, ++i) {
            VxWork* w = new VxWork;
            w->pid(100000 + i / 240);
            w->id(i % 240);
            w->subid(i % 7);
            w->seq(i);
            w->name(VxString(i % 240 + 1001));
            w->host(VxString(hosts[i % 6]));
            w->status(VxStatus(i % 3 == 0 ? 16 : 336));
            std::string data = std::string("/show/") + shots[i % 4] + "/render/v0" + std::to_string(i % 9) +
                               "/beauty." + std::to_string(1001 + i % 240) + ".exr";
            w->data(VxString(data.c_str()));
            w->result(VxString(i % 5 == 0 ? "exit 0; 312.4s; peak 11.2 GB" : ""));
            w->address(VxAddress(static_cast<int>(0x0A000000u + static_cast<unsigned>(i % 200))));
            w->timestart(VxTime(850000000 + i * 37));
            w->timecomplete(VxTime(850000000 + i * 37 + 300 + i % 90));
            w->timecumulative(300 + i % 90);
            list->push(w);
        }
    }
    return std::string(m.packContents(), static_cast<size_t>(m.packSize()));
}

struct Data {
    std::string packed;
    std::string frame;
};

Data& data(int kb) {
    static std::map<int, Data> all;
    Data& d = all[kb];
    if (d.packed.empty()) {
        d.packed = packedMessage(static_cast<size_t>(kb) * 1024);
        int size, err;
        char* f = vxframe::buildFrame(&d.packed[0], static_cast<int>(d.packed.size()), size, err);
        d.frame.assign(f, static_cast<size_t>(size));
        delete[] f;
    }
    return d;
}

void setCounters(benchmark::State& state, const Data& d) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.packed.size()));
    state.counters["zratio"] =
        static_cast<double>(d.packed.size()) / static_cast<double>(d.frame.size() - vxframe::HeaderBytes);
}

void BM_Frame(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int size, err;
        char* f = vxframe::buildFrame(&d.packed[0], static_cast<int>(d.packed.size()), size, err);
        benchmark::DoNotOptimize(f);
        delete[] f;
    }
    setCounters(state, d);
}

void BM_Compress(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    benchCompress(state, d.packed.data(), d.packed.size());
    setCounters(state, d);
}

void BM_Unframe(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int length, err, version;
        char* m = vxframe::readFrame(d.frame.data(), d.frame.size(), length, err, version);
        benchmark::DoNotOptimize(m);
        delete[] m;
    }
    setCounters(state, d);
}

void BM_Uncompress(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    benchUncompress(state, d.frame.data() + vxframe::HeaderBytes, d.frame.size() - vxframe::HeaderBytes,
                    d.packed.size());
    setCounters(state, d);
}

// The restore alone, as a receive does it into a buffer that grows with the output, beside
// uncompress() into a buffer of the right size made beforehand (BM_Uncompress).
void BM_Restore(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    char* body = &d.frame[vxframe::HeaderBytes];
    const int z = static_cast<int>(d.frame.size()) - vxframe::HeaderBytes;
    for (auto _ : state) {
        int l = static_cast<int>(d.packed.size());
        char* m = VxCompress::uncompact(l, body, z);
        benchmark::DoNotOptimize(m);
        delete[] m;
    }
    setCounters(state, d);
}

// Each pair runs in repetitions, interleaved at random (see main), and is compared by
// medians: a machine shared with other work slows runs unevenly.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(64)->Arg(16384)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(5);
    b->DisplayAggregatesOnly(true);
}

BENCHMARK(BM_Frame)->Apply(sizes);
BENCHMARK(BM_Compress)->Apply(sizes);
BENCHMARK(BM_Unframe)->Apply(sizes);
BENCHMARK(BM_Uncompress)->Apply(sizes)->Arg(1024)->Arg(10240);
BENCHMARK(BM_Restore)
    ->Arg(1024)
    ->Arg(10240)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMessage sizes: ");
    for (int kb : {1, 64, 1024, 10240, 16384})
        std::printf("%zu ", data(kb).packed.size());
    std::printf("bytes\nRatios of this run:\n");
    for (const char* n : {"1", "64", "16384"}) {
        const std::string at = std::string("/") + n;
        reporter.ratio(std::string("frame / compress ") + n + " KB", "BM_Frame" + at, "BM_Compress" + at,
                       1.05);
        reporter.ratio(std::string("unframe / uncompress ") + n + " KB", "BM_Unframe" + at,
                       "BM_Uncompress" + at, 1.1);
    }
    for (const char* n : {"1024", "10240"}) {
        const std::string at = std::string("/") + n;
        reporter.ratio(std::string("restore / uncompress ") + n + " KB", "BM_Restore" + at,
                       "BM_Uncompress" + at, 1.1);
    }
    benchmark::Shutdown();
    return 0;
}
