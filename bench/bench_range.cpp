// Frame ranges at 100k and 1M frames: reading, compacting and chunking must stay
// linear (the sort in value() and chunk() adds its log factor).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxRange.h"

namespace {

// "1-N" as a range text.
VxString rangeText(int frames) { return VxString(("1-" + std::to_string(frames)).c_str()); }

// The frames 1..N in a fixed shuffled order, as a comma list.
VxString commaList(int frames) {
    std::vector<int> order(frames);
    for (int i = 0; i < frames; ++i)
        order[i] = i + 1;
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    std::string text;
    text.reserve(static_cast<size_t>(frames) * 8);
    for (int i = 0; i < frames; ++i) {
        if (i) text += ',';
        text += std::to_string(order[i]);
    }
    return VxString(text.data(), static_cast<int>(text.size()));
}

VxString input(const benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    return state.range(1) == 0 ? rangeText(frames) : commaList(frames);
}

void BM_Parse(benchmark::State& state) {
    const VxString text = input(state);
    for (auto _ : state) {
        VxRange r(text);
        benchmark::DoNotOptimize(r.length());
    }
}

void BM_Value(benchmark::State& state) {
    const VxString text = input(state);
    VxRange r;
    for (auto _ : state) {
        state.PauseTiming();
        r.parse(text);
        state.ResumeTiming();
        VxString v = r.value();
        benchmark::DoNotOptimize(v.length());
    }
}

void BM_Chunk(benchmark::State& state) {
    const VxString text = input(state);
    VxRange r;
    for (auto _ : state) {
        state.PauseTiming();
        r.parse(text);
        state.ResumeTiming();
        VxStringList chunks;  // freed within the timing, as a caller's list is
        r.chunk(100, chunks);
        benchmark::DoNotOptimize(chunks.length());
    }
}

// Second argument: 0 for the range text "1-N", 1 for a shuffled comma list.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1}) {
        for (int frames : {100000, 1000000})
            b->Args({frames, kind});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Parse)->Apply(Sizes);
BENCHMARK(BM_Value)->Apply(Sizes);
BENCHMARK(BM_Chunk)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
