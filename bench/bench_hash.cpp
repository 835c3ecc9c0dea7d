// Hash tables of the library against std::unordered_map on the same string keys:
// storing, hits, misses and removal, for 1k and 100k keys; beside them an environment's
// variables, found through its index of names. Times are per key.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/VxEnv.h"
#include "core/VxBaseHash.h"
#include "core/VxSimpleHash.h"

namespace {

// The same keys twice over: as std::string for the standard maps and as VxString for the library's
// tables, so that neither side converts a key inside its timing. Each miss key is a hit key with
// one letter more, such as job/7919/frames beside job/7919/frame, so an absent key shares its
// whole beginning with a stored one.
struct Keys {
    std::vector<std::string> hit, miss;
    std::vector<std::unique_ptr<VxString>> vhit, vmiss;
};

// Builds the keys of a size on the first call for it and returns the same ones afterwards. The
// benchmarks call this ahead of their timed loops, so building is not measured. The products stay
// within int at the sizes registered below: for n = 100000 the largest is 99999 * 7919 =
// 791892081.
const Keys& keys(int n) {
    static std::unordered_map<int, std::unique_ptr<Keys>> cache;
    auto& k = cache[n];
    if (!k) {
        k.reset(new Keys);
        for (int i = 0; i < n; ++i) {
            k->hit.push_back("job/" + std::to_string(i * 7919) + "/frame");
            k->miss.push_back("job/" + std::to_string(i * 7919) + "/frames");
        }
        for (auto& s : k->hit)
            k->vhit.emplace_back(new VxString(s.data(), static_cast<int>(s.size())));
        for (auto& s : k->miss)
            k->vmiss.emplace_back(new VxString(s.data(), static_cast<int>(s.size())));
    }
    // The set lives on the heap behind a unique_ptr, so this reference stays good when the cache
    // later rehashes for another n.
    return *k;
}

// Counts n keys for each iteration, since one iteration is a whole pass over the keys.
// items_per_second is therefore a rate per key, while the time column shows the pass. It must run
// after the loop, when iterations() is final.
void perKey(benchmark::State& state, int n) { state.SetItemsProcessed(state.iterations() * n); }

// VxBaseHash<VxString> against unordered_map<std::string, VxString>.

void BaseHashSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    // Restarts the std::rand sequence, so that whatever the table may draw from it is the same in
    // each run.
    std::srand(1);
    for (auto _ : state) {
        // The table is made and destroyed inside the iteration, so growth from empty and the final
        // teardown count towards storing. The standard version below does the same.
        VxBaseHash<VxString> h;
        for (int i = 0; i < n; ++i)
            h.set(new VxString("v"), *k.vhit[i]);
        benchmark::DoNotOptimize(h.length());
    }
    perKey(state, n);
}

void StdStringSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    for (auto _ : state) {
        std::unordered_map<std::string, VxString> m;
        // The indexing copies the key into the map and default-constructs a value, which is then
        // assigned; that is part of the measured cost.
        for (int i = 0; i < n; ++i)
            m[k.hit[i]] = VxString("v");
        benchmark::DoNotOptimize(m.size());
    }
    perKey(state, n);
}

// Fills the table once, outside the timing, and then measures lookups alone. The contents do not
// change between iterations, so each pass does the same work.
void BaseHashGet(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::srand(1);
    VxBaseHash<VxString> h;
    for (int i = 0; i < n; ++i)
        h.set(new VxString("v"), *k.vhit[i]);
    // Both vectors have the same type, so this binds to one of them without copying its keys.
    const auto& q = hit ? k.vhit : k.vmiss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(h.get(*q[i]));
    perKey(state, n);
}
// BENCHMARK registers functions that take just the state, so the choice of hit or miss is fixed in
// thin wrappers like these.
void BaseHashGetHit(benchmark::State& s) { BaseHashGet(s, true); }
void BaseHashGetMiss(benchmark::State& s) { BaseHashGet(s, false); }

void StdStringGet(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::unordered_map<std::string, VxString> m;
    for (int i = 0; i < n; ++i)
        m[k.hit[i]] = VxString("v");
    const auto& q = hit ? k.hit : k.miss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i) {
            // Looks up with find, because indexing would insert the missing keys and turn the
            // misses into hits from the second pass on.
            auto it = m.find(q[i]);
            benchmark::DoNotOptimize(it == m.end() ? nullptr : &it->second);
        }
    perKey(state, n);
}
void StdStringGetHit(benchmark::State& s) { StdStringGet(s, true); }
void StdStringGetMiss(benchmark::State& s) { StdStringGet(s, false); }

// Removal empties the table, so each iteration needs a freshly filled one. Filling it and
// destroying the empty shell happen while the timer is paused, which leaves the n removals as the
// measured part.
void BaseHashRemove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::srand(1);
    for (auto _ : state) {
        state.PauseTiming();
        auto* h = new VxBaseHash<VxString>;
        for (int i = 0; i < n; ++i)
            h->set(new VxString("v"), *k.vhit[i]);
        state.ResumeTiming();
        // remove hands the stored value back and the caller deletes it. The delete is timed on
        // purpose of comparison, as erase in the standard version also destroys the value.
        for (int i = 0; i < n; ++i)
            delete h->remove(*k.vhit[i]);
        state.PauseTiming();
        delete h;
        // The timer has to be running again when the iteration ends, because the benchmark loop
        // stops it itself after the last one.
        state.ResumeTiming();
    }
    perKey(state, n);
}

void StdStringRemove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    for (auto _ : state) {
        state.PauseTiming();
        // Allocated with new so that its destruction can be placed inside the paused span rather
        // than at the end of a scope.
        auto* m = new std::unordered_map<std::string, VxString>;
        for (int i = 0; i < n; ++i)
            (*m)[k.hit[i]] = VxString("v");
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            m->erase(k.hit[i]);
        state.PauseTiming();
        delete m;
        state.ResumeTiming();
    }
    perKey(state, n);
}

// VxSimpleHash<int> against unordered_map<std::string, int>.

void SimpleHashSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::srand(1);
    for (auto _ : state) {
        VxSimpleHash<int> h;
        // The values are plain ints, so unlike BaseHashSet the loop allocates no value object of
        // its own per key.
        for (int i = 0; i < n; ++i)
            h.set(i, *k.vhit[i]);
        benchmark::DoNotOptimize(h.length());
    }
    perKey(state, n);
}

void StdIntSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    for (auto _ : state) {
        std::unordered_map<std::string, int> m;
        for (int i = 0; i < n; ++i)
            m[k.hit[i]] = i;
        benchmark::DoNotOptimize(m.size());
    }
    perKey(state, n);
}

void SimpleHashGet(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::srand(1);
    VxSimpleHash<int> h;
    for (int i = 0; i < n; ++i)
        h.set(i, *k.vhit[i]);
    const auto& q = hit ? k.vhit : k.vmiss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(h.get(*q[i]));
    perKey(state, n);
}
void SimpleHashGetHit(benchmark::State& s) { SimpleHashGet(s, true); }
void SimpleHashGetMiss(benchmark::State& s) { SimpleHashGet(s, false); }

void StdIntGet(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::unordered_map<std::string, int> m;
    for (int i = 0; i < n; ++i)
        m[k.hit[i]] = i;
    const auto& q = hit ? k.hit : k.miss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i) {
            auto it = m.find(q[i]);
            // An absent key yields 0, which is also the value stored for the first key. That does
            // no harm here, as the result is merely kept from being optimized away.
            benchmark::DoNotOptimize(it == m.end() ? 0 : it->second);
        }
    perKey(state, n);
}
void StdIntGetHit(benchmark::State& s) { StdIntGet(s, true); }
void StdIntGetMiss(benchmark::State& s) { StdIntGet(s, false); }

// VxEnv (its index of names) against unordered_map<std::string, std::string>: setting
// every name, then testing names present and absent.

void EnvSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    // Made once before the loop, so the cost of building the value stays out of the timing.
    const VxString value("v");
    for (auto _ : state) {
        VxEnv e;
        for (int i = 0; i < n; ++i)
            e.set(*k.vhit[i], value);
        // keys() is called once per iteration within the timing, so its cost is spread over the n
        // names set.
        benchmark::DoNotOptimize(e.keys().length());
    }
    perKey(state, n);
}

void StdEnvSet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    for (auto _ : state) {
        std::unordered_map<std::string, std::string> m;
        for (int i = 0; i < n; ++i)
            m[k.hit[i]] = "v";
        benchmark::DoNotOptimize(m.size());
    }
    perKey(state, n);
}

// The environment is filled before the loop and then just queried, so the timing covers n calls of
// exists per pass.
void EnvExists(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    VxEnv e;
    for (int i = 0; i < n; ++i)
        e.set(*k.vhit[i], VxString("v"));
    const auto& q = hit ? k.vhit : k.vmiss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(e.exists(*q[i]));
    perKey(state, n);
}
void EnvExistsHit(benchmark::State& s) { EnvExists(s, true); }
void EnvExistsMiss(benchmark::State& s) { EnvExists(s, false); }

void StdEnvExists(benchmark::State& state, bool hit) {
    const int n = static_cast<int>(state.range(0));
    const Keys& k = keys(n);
    std::unordered_map<std::string, std::string> m;
    for (int i = 0; i < n; ++i)
        m[k.hit[i]] = "v";
    const auto& q = hit ? k.hit : k.miss;
    for (auto _ : state)
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(m.count(q[i]));
    perKey(state, n);
}
void StdEnvExistsHit(benchmark::State& s) { StdEnvExists(s, true); }
void StdEnvExistsMiss(benchmark::State& s) { StdEnvExists(s, false); }

}  // namespace

// Expands to calls chained onto what BENCHMARK returns, so each benchmark runs with state.range(0)
// at 1000 and then at 100000. Library and standard versions are registered in turn, which puts
// each pair side by side in the output.
#define SIZES ->Arg(1000)->Arg(100000)
BENCHMARK(BaseHashSet) SIZES;
BENCHMARK(StdStringSet) SIZES;
BENCHMARK(BaseHashGetHit) SIZES;
BENCHMARK(StdStringGetHit) SIZES;
BENCHMARK(BaseHashGetMiss) SIZES;
BENCHMARK(StdStringGetMiss) SIZES;
BENCHMARK(BaseHashRemove) SIZES;
BENCHMARK(StdStringRemove) SIZES;
BENCHMARK(SimpleHashSet) SIZES;
BENCHMARK(StdIntSet) SIZES;
BENCHMARK(SimpleHashGetHit) SIZES;
BENCHMARK(StdIntGetHit) SIZES;
BENCHMARK(SimpleHashGetMiss) SIZES;
BENCHMARK(StdIntGetMiss) SIZES;
BENCHMARK(EnvSet) SIZES;
BENCHMARK(StdEnvSet) SIZES;
BENCHMARK(EnvExistsHit) SIZES;
BENCHMARK(StdEnvExistsHit) SIZES;
BENCHMARK(EnvExistsMiss) SIZES;
BENCHMARK(StdEnvExistsMiss) SIZES;

BENCHMARK_MAIN();
