// Cost of the binary record format on job-like records: a hand-written record of 90
// fields beside its table-driven twin (the same members, ids and bytes), and both against
// zlib on the same bytes. 10k and 100k records, stored as nested records of one wrapper
// and packed / unpacked as one buffer, as a job list travels. After the runs the program
// prints the ratios of this one run.
//
// Targets: the table-driven record packs and unpacks within 1.1x of the hand-written one;
// its unpack takes at most 0.5x of the inflate (uncompress) of the same bytes, its pack at
// most 0.2x of their deflate; 100k costs at most 11x of 10k. An unpack's time includes
// freeing the records of the round before, as a caller that lists jobs again pays it. The
// allocator is glibc's as it comes unless the program is started with --tuned-malloc
// (freed memory kept in the process).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/VxBaseList.h"
#include "core/VxFieldTable.h"
#include "core/VxPack.h"
#include "core/VxString.h"

namespace {

// The one nested record of a job, a small frame range, written by hand and by table.
class BenchRangeHand : public VxPack {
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
};

class BenchRangeTable : public VxPack {
public:
    int first = 0;
    int last = 0;
    int step = 1;
    VxString text;

    int type() override { return 3001; }

protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
            vxfield<&BenchRangeTable::first>(1, "first"),
            vxfield<&BenchRangeTable::last>(2, "last"),
            vxfield<&BenchRangeTable::step>(3, "step"),
            vxfield<&BenchRangeTable::text>(4, "text"),
        };
        return table;
    }
};

// A job-like record: 30 ints, 15 int64s, 10 chars, 10 floats, 24 strings and one nested
// record, 90 fields, ids 1-90 in that order. The list below spells out each member once
// for both twins, so they cannot drift apart.
#define BENCH_JOB_FIELDS(F) \
    F(int, i01, 1)          \
    F(int, i02, 2)          \
    F(int, i03, 3)          \
    F(int, i04, 4)          \
    F(int, i05, 5)          \
    F(int, i06, 6)          \
    F(int, i07, 7)          \
    F(int, i08, 8)          \
    F(int, i09, 9)          \
    F(int, i10, 10)         \
    F(int, i11, 11)         \
    F(int, i12, 12)         \
    F(int, i13, 13)         \
    F(int, i14, 14)         \
    F(int, i15, 15)         \
    F(int, i16, 16)         \
    F(int, i17, 17)         \
    F(int, i18, 18)         \
    F(int, i19, 19)         \
    F(int, i20, 20)         \
    F(int, i21, 21)         \
    F(int, i22, 22)         \
    F(int, i23, 23)         \
    F(int, i24, 24)         \
    F(int, i25, 25)         \
    F(int, i26, 26)         \
    F(int, i27, 27)         \
    F(int, i28, 28)         \
    F(int, i29, 29)         \
    F(int, i30, 30)         \
    F(long long, b01, 31)   \
    F(long long, b02, 32)   \
    F(long long, b03, 33)   \
    F(long long, b04, 34)   \
    F(long long, b05, 35)   \
    F(long long, b06, 36)   \
    F(long long, b07, 37)   \
    F(long long, b08, 38)   \
    F(long long, b09, 39)   \
    F(long long, b10, 40)   \
    F(long long, b11, 41)   \
    F(long long, b12, 42)   \
    F(long long, b13, 43)   \
    F(long long, b14, 44)   \
    F(long long, b15, 45)   \
    F(char, c01, 46)        \
    F(char, c02, 47)        \
    F(char, c03, 48)        \
    F(char, c04, 49)        \
    F(char, c05, 50)        \
    F(char, c06, 51)        \
    F(char, c07, 52)        \
    F(char, c08, 53)        \
    F(char, c09, 54)        \
    F(char, c10, 55)        \
    F(float, f01, 56)       \
    F(float, f02, 57)       \
    F(float, f03, 58)       \
    F(float, f04, 59)       \
    F(float, f05, 60)       \
    F(float, f06, 61)       \
    F(float, f07, 62)       \
    F(float, f08, 63)       \
    F(float, f09, 64)       \
    F(float, f10, 65)       \
    F(VxString, t01, 66)    \
    F(VxString, t02, 67)    \
    F(VxString, t03, 68)    \
    F(VxString, t04, 69)    \
    F(VxString, t05, 70)    \
    F(VxString, t06, 71)    \
    F(VxString, t07, 72)    \
    F(VxString, t08, 73)    \
    F(VxString, t09, 74)    \
    F(VxString, t10, 75)    \
    F(VxString, t11, 76)    \
    F(VxString, t12, 77)    \
    F(VxString, t13, 78)    \
    F(VxString, t14, 79)    \
    F(VxString, t15, 80)    \
    F(VxString, t16, 81)    \
    F(VxString, t17, 82)    \
    F(VxString, t18, 83)    \
    F(VxString, t19, 84)    \
    F(VxString, t20, 85)    \
    F(VxString, t21, 86)    \
    F(VxString, t22, 87)    \
    F(VxString, t23, 88)    \
    F(VxString, t24, 89)    \
    F(Range, range, 90)

template <class Range>
class BenchJobBase : public VxPack {
public:
#define BENCH_MEMBER(T, name, id) T name{};
    BENCH_JOB_FIELDS(BENCH_MEMBER)
#undef BENCH_MEMBER

    int type() override { return 3002; }
};

// Written by hand: one store per field, and a switch over the field id.
class BenchJobHand : public BenchJobBase<BenchRangeHand> {
public:
    void encode() override {
#define BENCH_STORE(T, name, id) store(id, name);
        BENCH_JOB_FIELDS(BENCH_STORE)
#undef BENCH_STORE
    }
    void decode() override {
        switch (_field_id) {
#define BENCH_RESTORE(T, name, id) \
    case id: restore(id, name); break;
            BENCH_JOB_FIELDS(BENCH_RESTORE)
#undef BENCH_RESTORE
        }
    }
};

// Driven by its field table.
class BenchJobTable : public BenchJobBase<BenchRangeTable> {
protected:
    const VxFieldTable& fieldTable() const override {
        static const VxFieldTable table = {
#define BENCH_ENTRY(T, name, id) vxfield<&BenchJobTable::name>(id, #name),
            BENCH_JOB_FIELDS(BENCH_ENTRY)
#undef BENCH_ENTRY
        };
        return table;
    }
};

// Test-only wrapper: every job is a nested record under field 10, in list order.
template <class Job>
class BenchWrapper : public VxPack {
public:
    VxBaseList<Job> jobs;

    int type() override { return 3003; }
    void encode() override {
        for (int i = 0; i < jobs.length(); ++i)
            store(10, *jobs.get(i));
    }
    void decode() override {
        if (_field_id != 10) return;
        Job* job = new Job;
        restore(10, *job);
        if (_consumed)
            jobs.push(job);
        else
            delete job;
    }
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

// Job-like values: small counts, ids, times near now, a few letters, quarter fractions,
// paths sharing the job's prefix.
struct Filler {
    std::mt19937& rng;
    VxString prefix;
    int index = 0;
    std::uniform_int_distribution<int> small{0, 100}, mid{0, 100000}, coin{0, 3};

    void operator()(int& v) {
        v = coin(rng) ? small(rng) % 4 : (index % 3 == 0) ? mid(rng) : small(rng);
        ++index;
    }
    void operator()(long long& v) { v = 1700000000LL + (coin(rng) ? 0 : mid(rng)); }
    void operator()(char& v) { v = static_cast<char>('a' + small(rng) % 4); }
    void operator()(float& v) { v = static_cast<float>(small(rng) % 8) / 4; }
    void operator()(VxString& v) { v = randomText(rng, 5, 60, prefix); }
    template <class Range>
    void range(Range& r) {
        r.first = small(rng);
        r.last = r.first + mid(rng) % 1000;
        r.text = randomText(rng, 5, 20, prefix);
    }
};

template <class T>
void fillField(Filler& fill, T& v) {
    if constexpr (std::is_base_of_v<VxPack, T>) {
        fill.range(v);
    } else {
        fill(v);
    }
}

template <class Job>
void fillJob(Job& job, std::mt19937& rng) {
    Filler fill{rng, "/shows/"};
    fill.prefix += kWords[fill.small(rng) % 30];
    fill.prefix += "/seq";
    fill.prefix += fill.small(rng) % 10;
    fill.prefix += "/shot";
    fill.prefix += fill.small(rng);
    fill.prefix += '/';
#define BENCH_FILL(T, name, id) fillField(fill, job.name);
    BENCH_JOB_FIELDS(BENCH_FILL)
#undef BENCH_FILL
}

template <class Job>
struct Data {
    BenchWrapper<Job> wrapper;
    std::vector<char> packed;     // the wrapper's bytes
    std::vector<Bytef> deflated;  // compress() of them
};

template <class Job>
Data<Job>& data(int n) {
    static std::map<int, std::unique_ptr<Data<Job>>> cache;
    std::unique_ptr<Data<Job>>& slot = cache[n];
    if (!slot) {
        slot.reset(new Data<Job>);
        std::mt19937 rng(12345);
        for (int i = 0; i < n; ++i) {
            Job* job = new Job;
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

template <class Job>
void setCounters(benchmark::State& state, const Data<Job>& d) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.packed.size()));
    state.counters["MB"] = static_cast<double>(d.packed.size()) / 1e6;
    state.counters["zratio"] = static_cast<double>(d.packed.size()) / static_cast<double>(d.deflated.size());
}

template <class Job>
void BM_Pack(benchmark::State& state) {
    Data<Job>& d = data<Job>(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        d.wrapper.pack();  // the same wrapper: its buffer is reused
        benchmark::DoNotOptimize(d.wrapper.packContents());
    }
    setCounters(state, d);
}

template <class Job>
void BM_Unpack(benchmark::State& state) {
    Data<Job>& d = data<Job>(static_cast<int>(state.range(0)));
    std::vector<char> bytes = d.packed;
    BenchWrapper<Job> in;
    in.unpack(bytes.data(), static_cast<int>(bytes.size()));  // warm-up, untimed
    for (auto _ : state) {
        in.jobs.clear();  // the previous round's records
        int rc = in.unpack(bytes.data(), static_cast<int>(bytes.size()));
        benchmark::DoNotOptimize(rc);
    }
    if (in.jobs.length() != state.range(0)) state.SkipWithError("decoded a different number of jobs");
    setCounters(state, d);
}

// zlib on the table-driven record's bytes (the hand-written record's are the same).
void BM_Compress(benchmark::State& state) {
    Data<BenchJobTable>& d = data<BenchJobTable>(static_cast<int>(state.range(0)));
    benchCompress(state, d.packed.data(), d.packed.size());
    setCounters(state, d);
}

void BM_Uncompress(benchmark::State& state) {
    Data<BenchJobTable>& d = data<BenchJobTable>(static_cast<int>(state.range(0)));
    benchUncompress(state, d.deflated.data(), d.deflated.size(), d.packed.size());
    setCounters(state, d);
}

// The two twins must write the same bytes, or the comparison means nothing.
bool twinsAgree() { return data<BenchJobHand>(10000).packed == data<BenchJobTable>(10000).packed; }

// The twins run in repetitions, interleaved at random with each other (see main), and
// are compared by their medians: a machine shared with other work slows runs unevenly.
void twin(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7);
    b->DisplayAggregatesOnly(true);
}

BENCHMARK_TEMPLATE(BM_Pack, BenchJobHand)->Apply(twin);
BENCHMARK_TEMPLATE(BM_Pack, BenchJobTable)->Apply(twin);
BENCHMARK_TEMPLATE(BM_Unpack, BenchJobHand)->Apply(twin);
BENCHMARK_TEMPLATE(BM_Unpack, BenchJobTable)->Apply(twin);
BENCHMARK(BM_Compress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Uncompress)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    if (!twinsAgree()) {
        std::fprintf(stderr, "the hand-written and table-driven records write different bytes\n");
        return 1;
    }
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of this run:\n");
    for (const char* n : {"10000", "100000"}) {
        const std::string at = std::string("/") + n;
        reporter.ratio(std::string("pack table / hand ") + n, "BM_Pack<BenchJobTable>" + at,
                       "BM_Pack<BenchJobHand>" + at, 1.1);
        reporter.ratio(std::string("unpack table / hand ") + n, "BM_Unpack<BenchJobTable>" + at,
                       "BM_Unpack<BenchJobHand>" + at, 1.1);
        reporter.ratio(std::string("unpack table / uncompress ") + n, "BM_Unpack<BenchJobTable>" + at,
                       "BM_Uncompress" + at, 0.5);
        reporter.ratio(std::string("pack table / compress ") + n, "BM_Pack<BenchJobTable>" + at,
                       "BM_Compress" + at, 0.2);
    }
    reporter.ratio("pack table 100000 / 10000", "BM_Pack<BenchJobTable>/100000",
                   "BM_Pack<BenchJobTable>/10000", 11);
    reporter.ratio("unpack table 100000 / 10000", "BM_Unpack<BenchJobTable>/100000",
                   "BM_Unpack<BenchJobTable>/10000", 11);
    benchmark::Shutdown();
    return 0;
}
