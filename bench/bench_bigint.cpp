// Password encryption against GMP: modular powers of one 16-byte block, and the
// encryption of a 64-byte password (four blocks), under the built-in password key (even
// 254-bit modulus, 31-bit exponent) and under a created 256-bit key (odd modulus), with
// its own exponent and with a 256-bit one. The encryption is timed as users call it:
// under the password key through vxencryptpassword, which reads its key from its digits
// and prepares the modulus on every call, and under the created keys the same way (a key
// read from its digits per call). GMP holds its numbers across calls, its best case. The
// same encryption with one key kept across calls (its modulus prepared once) is reported
// beside it. After the run, each case's time (its median when repeated) is printed as a
// ratio to GMP's, against the target of 3.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "api/VxApi.h"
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
    VxString nhex, ehex;  // their digits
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
        Key own;
        own.n = created.n;
        own.e = created.e;
        Key wide;
        wide.n = created.n;
        wide.e.hex(kWideExponent);
        keys = {password, own, wide};
        for (Key& k : keys) {
            k.nhex = k.n.stringvalue();
            k.ehex = k.e.stringvalue();
        }
    }
    return keys[size_t(which)];
}

// One of the keys in GMP's numbers, with a block m and a result c.
struct GmpKey {
    explicit GmpKey(int which) {
        mpz_inits(n, e, m, c, nullptr);
        mpz_set_str(n, key(which).nhex.value(), 16);
        mpz_set_str(e, key(which).ehex.value(), 16);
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

// The encryption of the password as a user's call makes it: a key read from its digits,
// used once.
VxString encryptAsCalled(int which, const VxString& password) {
    if (which == 0) return vxencryptpassword(password);
    VxRsaPublicKey pub;
    pub.n.hex(key(which).nhex.value());
    pub.e.hex(key(which).ehex.value());
    return pub.encrypt(password);
}

void VxEncrypt(benchmark::State& state) {
    const int which = int(state.range(0));
    const VxString password(kPassword);
    for (auto _ : state) {
        VxString text = encryptAsCalled(which, password);
        benchmark::DoNotOptimize(text);
    }
}

// One key for every call: its modulus is prepared on the first.
void VxEncryptKeptKey(benchmark::State& state) {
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

// The same four blocks: bytes in, a power each, 64 digits out (4 * 64 digits and a zero
// into out).
void gmpEncrypt(GmpKey& k, char* out) {
    for (int b = 0; b < 4; ++b) {
        mpz_import(k.m, 16, 1, 1, 1, 0, kPassword + 16 * b);
        mpz_powm(k.c, k.m, k.e, k.n);
        gmp_snprintf(out + 64 * b, 65, "%064Zx", k.c);
    }
}

void GmpEncrypt(benchmark::State& state) {
    GmpKey k(int(state.range(0)));
    char out[4 * 64 + 1];
    for (auto _ : state) {
        gmpEncrypt(k, out);
        benchmark::DoNotOptimize(out);
    }
}

// Both sides must write the same text under every key, or the comparison means nothing.
bool encryptionsAgree() {
    for (int which = 0; which < 3; ++which) {
        GmpKey k(which);
        char out[4 * 64 + 1];
        gmpEncrypt(k, out);
        if (encryptAsCalled(which, VxString(kPassword)) != VxString(out)) return false;
    }
    return true;
}

void keys(benchmark::internal::Benchmark* b) {
    b->ArgName("key")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(VxModexp)->Apply(keys);
BENCHMARK(GmpModexp)->Apply(keys);
BENCHMARK(VxEncrypt)->Apply(keys);
BENCHMARK(VxEncryptKeptKey)->Apply(keys);
BENCHMARK(GmpEncrypt)->Apply(keys);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    if (!benchInit(argc, argv, args)) return 1;
    if (!encryptionsAgree()) {
        std::fprintf(stderr, "the library and GMP encrypt the password differently\n");
        return 1;
    }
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
    for (int k = 0; k < 3; ++k) {
        const std::string arg = "/key:" + std::to_string(k);
        reporter.ratio(std::string("Encrypt, one key kept, ") + kKeys[k], "VxEncryptKeptKey" + arg,
                       "GmpEncrypt" + arg, 0);
    }
    benchmark::Shutdown();
    return 0;
}
