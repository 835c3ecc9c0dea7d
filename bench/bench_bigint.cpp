// Password encryption against GMP: modular powers of one 16-byte block, and the
// encryption of a 64-byte password (four blocks), under the built-in password key (even
// 254-bit modulus, 31-bit exponent) and under a
// created 256-bit key (odd modulus), with its own exponent and with a 256-bit one. After
// the run, each case's time (its median when repeated) is printed as a ratio to GMP's,
// against the target of 3.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "crypto/VxRsaPrivateKey.h"
#include "crypto/monty.h"

namespace {

const char kPasswordModulus[] = "3b81f4c6a2d09e57c3f6a1b8d4e2095c7a6f3e1d8b4c2a90f5e7d3c1b9a8f064";
const char kPasswordExponent[] = "5354f7e4";
const char kBlock[] = "70617373776f72642d70617373776f72";  // "password-passwor"
const char kPassword[] = "correct horse battery staple; a 64-byte password for the bench!!";
const char kWideExponent[] = "c5a3f1e9d7b5c3a1f0e2d4c6b8a0f9e7d5c3b1a09f8e7d6c5b4a39281706f5e3";

struct Key {
    VxLong n, e;
};

// The three keys: 0 the password key, 1 a created key, 2 the created key's modulus with
// a 256-bit exponent.
const Key& key(int which) {
    static std::vector<Key> keys;
    if (keys.empty()) {
        Key password;
        password.n.hex(kPasswordModulus);
        password.e.hex(kPasswordExponent);
        VxRsaPrivateKey created;
        created.create("0123456789abcdef", "fedcba9876543210");
        Key wide{created.n, VxLong()};
        wide.e.hex(kWideExponent);
        keys = {password, Key{created.n, created.e}, wide};
    }
    return keys[size_t(which)];
}

// One of the keys in GMP's numbers, with a block m and a result c.
struct GmpKey {
    explicit GmpKey(int which) {
        mpz_inits(n, e, m, c, nullptr);
        mpz_set_str(n, key(which).n.stringvalue().value(), 16);
        mpz_set_str(e, key(which).e.stringvalue().value(), 16);
    }
    ~GmpKey() { mpz_clears(n, e, m, c, nullptr); }
    GmpKey(const GmpKey&) = delete;
    GmpKey& operator=(const GmpKey&) = delete;
    mpz_t n, e, m, c;
};

void VxModexp(benchmark::State& state) {
    const Key& k = key(int(state.range(0)));
    VxLong block;
    block.hex(kBlock);
    for (auto _ : state) {
        VxLong c = modexp(block, k.e, k.n);
        benchmark::DoNotOptimize(c);
    }
}

void GmpModexp(benchmark::State& state) {
    GmpKey k(int(state.range(0)));
    mpz_set_str(k.m, kBlock, 16);
    for (auto _ : state) {
        mpz_powm(k.c, k.m, k.e, k.n);
        benchmark::DoNotOptimize(k.c);
    }
}

void VxEncrypt(benchmark::State& state) {
    const Key& k = key(int(state.range(0)));
    VxRsaPublicKey pub;
    pub.n = k.n;
    pub.e = k.e;
    const VxString password(kPassword);
    for (auto _ : state) {
        VxString text = pub.encrypt(password);
        benchmark::DoNotOptimize(text);
    }
}

// The same four blocks: bytes in, a power each, 64 digits out.
void GmpEncrypt(benchmark::State& state) {
    GmpKey k(int(state.range(0)));
    char out[4 * 64 + 1];
    for (auto _ : state) {
        for (int b = 0; b < 4; ++b) {
            mpz_import(k.m, 16, 1, 1, 1, 0, kPassword + 16 * b);
            mpz_powm(k.c, k.m, k.e, k.n);
            gmp_snprintf(out + 64 * b, 65, "%064Zx", k.c);
        }
        benchmark::DoNotOptimize(out);
    }
}

void keys(benchmark::internal::Benchmark* b) {
    b->ArgName("key")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(VxModexp)->Apply(keys);
BENCHMARK(GmpModexp)->Apply(keys);
BENCHMARK(VxEncrypt)->Apply(keys);
BENCHMARK(GmpEncrypt)->Apply(keys);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    BenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    static const char* const kKeys[] = {"password key (even modulus, 31-bit exponent)",
                                        "created key (its exponent)", "created key (256-bit exponent)"};
    std::printf("\nlibrary time / GMP time (medians when repeated):\n");
    for (const char* what : {"Modexp", "Encrypt"})
        for (int k = 0; k < 3; ++k) {
            const std::string arg = "/key:" + std::to_string(k);
            reporter.ratio(std::string(what) + " " + kKeys[k], "Vx" + std::string(what) + arg,
                           "Gmp" + std::string(what) + arg, 3.0);
        }
    benchmark::Shutdown();
    return 0;
}
