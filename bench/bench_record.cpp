// Cost of the binary record format on job-like records, measured against zlib on the
// same bytes: 10k and 100k records of about 90 fields each, stored as nested records of
// one wrapper and packed / unpacked as one buffer, as a job list travels.
//
// Targets: unpack no slower than uncompress; pack at most 0.2x of compress; 100k at most
// 11x of 10k. Memory is kept warm (freed memory stays in the process) unless the program
// is started with --default-malloc, which leaves the allocator as it comes.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/VxBaseList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

namespace {

// The one nested record of a job: a small frame range.
class BenchRange : public VxPack {
public:
    int first = 0;
    int last = 0;
    int step = 1;
    VxString text;

    int type() override { return 3001; }
    void encode() override {
        store(1, first);
        store(2, last);
        store(3, step);
        store(4, text);
    }
    void decode() override {
        switch (_field_id) {
        case 1: restore(1, first); break;
        case 2: restore(2, last); break;
        case 3: restore(3, step); break;
        case 4: restore(4, text); break;
        }
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

// A job-like record: 30 ints, 15 int64s, 10 chars, 10 floats, 24 strings and one nested
// record, 90 fields. Field ids by kind: 1-30, 31-45, 46-55, 56-65, 66-89, 90.
class BenchJob : public VxPack {
public:
    static constexpr int Ints = 30, Bigs = 15, Chars = 10, Floats = 10, Texts = 24;
    int ints[Ints] = {};
    long long bigs[Bigs] = {};
    char chars[Chars] = {};
    float floats[Floats] = {};
    VxString texts[Texts];
    BenchRange range;

    int type() override { return 3002; }
    void encode() override {
        short id = 1;
        for (int& v : ints)
            store(id++, v);
        for (long long& v : bigs)
            store(id++, v);
        for (char& v : chars)
            store(id++, v);
        for (float& v : floats)
            store(id++, v);
        for (VxString& v : texts)
            store(id++, v);
        store(id, range);
    }
    // One restore per field id, found by its range (the member arrays stand in for
    // ninety named members).
    void decode() override {
        int id = _field_id;
        if (id >= 1 && id <= 30) return restore(id, ints[id - 1]);
        if (id >= 31 && id <= 45) return restore(id, bigs[id - 31]);
        if (id >= 46 && id <= 55) return restore(id, chars[id - 46]);
        if (id >= 56 && id <= 65) return restore(id, floats[id - 56]);
        if (id >= 66 && id <= 89) return restore(id, texts[id - 66]);
        if (id == 90) return restore(90, range);
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

// Test-only wrapper: every job is a nested record under field 10, in list order.
class BenchWrapper : public VxPack {
public:
    VxBaseList<BenchJob> jobs;

    int type() override { return 3003; }
    void encode() override {
        for (int i = 0; i < jobs.length(); ++i)
            store(10, *jobs.get(i));
    }
    void decode() override {
        if (_field_id != 10) return;
        BenchJob* job = new BenchJob;
        restore(10, *job);
        if (_consumed)
            jobs.push(job);
        else
            delete job;
    }
    void encodeXML() override {}
    void decodeXML() override {}
};

const char* const kWords[] = {
    "shot", "seq",   "render", "comp", "lighting", "beauty", "diffuse", "specular", "shadow",  "final",
    "v",    "layer", "main",   "fx",   "crowd",    "env",    "char",    "hero",     "bg",      "fg",
    "exr",  "png",   "tif",    "show", "proj",     "frames", "cache",   "sim",      "alembic", "usd"};

VxString randomText(std::mt19937& rng, int minLength, int maxLength, const VxString& prefix) {
    std::uniform_int_distribution<int> word(0, static_cast<int>(sizeof kWords / sizeof *kWords) - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    int target = std::uniform_int_distribution<int>(minLength, maxLength)(rng);
    // Texts of one job share a prefix (its show and shot path), as real job fields do.
    VxString s;
    if (digit(rng) < 6) s = prefix;
    while (s.length() < target) {
        s += kWords[word(rng)];
        if (digit(rng) < 3) s += static_cast<char>('0' + digit(rng));
        s += (digit(rng) < 5) ? '/' : '_';
    }
    return s.substr(0, target);
}

void fillJob(BenchJob& job, std::mt19937& rng) {
    std::uniform_int_distribution<int> small(0, 100), mid(0, 100000), coin(0, 3);
    VxString prefix = "/shows/";
    prefix += kWords[small(rng) % 30];
    prefix += "/seq";
    prefix += small(rng) % 10;
    prefix += "/shot";
    prefix += small(rng);
    prefix += '/';
    for (int i = 0; i < BenchJob::Ints; ++i)
        job.ints[i] = coin(rng) ? small(rng) % 4 : (i % 3 == 0) ? mid(rng) : small(rng);
    for (int i = 0; i < BenchJob::Bigs; ++i)
        job.bigs[i] = 1700000000LL + (coin(rng) ? 0 : mid(rng));
    for (int i = 0; i < BenchJob::Chars; ++i)
        job.chars[i] = static_cast<char>('a' + small(rng) % 4);
    for (int i = 0; i < BenchJob::Floats; ++i)
        job.floats[i] = static_cast<float>(small(rng) % 8) / 4;
    for (int i = 0; i < BenchJob::Texts; ++i)
        job.texts[i] = randomText(rng, 5, 60, prefix);
    job.range.first = small(rng);
    job.range.last = job.range.first + mid(rng) % 1000;
    job.range.text = randomText(rng, 5, 20, prefix);
}

struct Data {
    BenchWrapper wrapper;
    std::vector<char> packed;     // the wrapper's bytes
    std::vector<Bytef> deflated;  // compress() of them
};

Data& data(int n) {
    static std::map<int, std::unique_ptr<Data>> cache;
    std::unique_ptr<Data>& slot = cache[n];
    if (!slot) {
        slot.reset(new Data);
        std::mt19937 rng(12345);
        for (int i = 0; i < n; ++i) {
            BenchJob* job = new BenchJob;
            fillJob(*job, rng);
            slot->wrapper.jobs.push(job);
        }
        slot->wrapper.pack();
        slot->packed.assign(slot->wrapper.packContents(),
                            slot->wrapper.packContents() + slot->wrapper.packSize());
        uLongf size = compressBound(slot->packed.size());
        slot->deflated.resize(size);
        compress(slot->deflated.data(), &size, reinterpret_cast<const Bytef*>(slot->packed.data()),
                 slot->packed.size());
        slot->deflated.resize(size);
    }
    return *slot;
}

void setCounters(benchmark::State& state, const Data& d) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.packed.size()));
    state.counters["MB"] = static_cast<double>(d.packed.size()) / 1e6;
    state.counters["zratio"] = static_cast<double>(d.packed.size()) / static_cast<double>(d.deflated.size());
}

void BM_Pack(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        d.wrapper.pack();  // the same wrapper: its buffer is reused
        benchmark::DoNotOptimize(d.wrapper.packContents());
    }
    setCounters(state, d);
}

void BM_Unpack(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    std::vector<char> bytes = d.packed;
    BenchWrapper in;
    in.unpack(bytes.data(), static_cast<int>(bytes.size()));  // warm-up, untimed
    for (auto _ : state) {
        state.PauseTiming();
        in.jobs.clear();
        state.ResumeTiming();
        int rc = in.unpack(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(rc);
    }
    if (in.jobs.length() != state.range(0)) state.SkipWithError("decoded a different number of jobs");
    setCounters(state, d);
}

void BM_Compress(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    std::vector<Bytef> out(compressBound(d.packed.size()));
    for (auto _ : state) {
        uLongf size = out.size();
        int rc =
            compress(out.data(), &size, reinterpret_cast<const Bytef*>(d.packed.data()), d.packed.size());
        benchmark::DoNotOptimize(rc);
    }
    setCounters(state, d);
}

void BM_Uncompress(benchmark::State& state) {
    Data& d = data(static_cast<int>(state.range(0)));
    std::vector<Bytef> out(d.packed.size());
    for (auto _ : state) {
        uLongf size = out.size();
        int rc = uncompress(out.data(), &size, d.deflated.data(), d.deflated.size());
        benchmark::DoNotOptimize(rc);
    }
    setCounters(state, d);
}

BENCHMARK(BM_Pack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Unpack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Compress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Uncompress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    bool warm = true;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--default-malloc") == 0)
            warm = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (warm) {
        // Keep freed memory in the process: no mmap'ed chunks given back, no trimming.
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        // Free small chunks at once instead of parking them in fast bins: otherwise the
        // first large allocation of a decode consolidates every chunk that clearing the
        // previous round's records freed, and that deferred cost of freeing (cache misses
        // over the whole old heap) is charged to the decode.
        mallopt(M_MXFAST, 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
