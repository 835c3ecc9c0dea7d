#include "core/VxHashOverflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/CpuTime.h"

namespace {

// The standard library's string hash as GNU's library makes it on 64-bit machines: a
// fixed seed, and per eight bytes a step that can be run backwards.
constexpr uint64_t kMul = 0xc6a4a7935bd1e995ull;
constexpr uint64_t kSeed = 0xc70f6907ull;

uint64_t shiftMix(uint64_t v) { return v ^ (v >> 47); }  // its own inverse

uint64_t inverse(uint64_t odd) {
    uint64_t x = odd;
    for (int i = 0; i < 6; ++i)
        x *= 2 - odd * x;
    return x;
}

uint64_t load(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The hash of a text of whole eight-byte words.
uint64_t stdHash(const std::string& s) {
    uint64_t h = kSeed ^ (s.size() * kMul);
    for (size_t i = 0; i < s.size(); i += 8)
        h = (h ^ (shiftMix(load(&s[i]) * kMul) * kMul)) * kMul;
    return shiftMix(shiftMix(h) * kMul);
}

// count distinct keys of sixteen bytes sharing one such hash: each is a word of its own
// and a second word worked out backwards from the state all of them end in.
std::vector<std::string> oneStdHash(int count) {
    const uint64_t inv = inverse(kMul);
    const uint64_t end = 0x5eed5eed5eed5eedull;
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char first[9];
        std::snprintf(first, sizeof first, "K%07d", i);
        const uint64_t after = ((kSeed ^ (16 * kMul)) ^ (shiftMix(load(first) * kMul) * kMul)) * kMul;
        const uint64_t second = shiftMix(((end * inv) ^ after) * inv) * inv;
        std::string key(first, 8);
        key.append(reinterpret_cast<const char*>(&second), 8);
        out.push_back(key);
    }
    return out;
}

// The processor time of filling a list with the first count keys and finding each. It is
// the time of one list, measured over so many filled side by side that they hold all
// the keys in all: both sizes keep as much memory in use at once, and the ratio shows
// the work of the index rather than how much of it the processor's caches hold.
double fillSeconds(const std::vector<std::unique_ptr<VxString>>& keys, int count) {
    const int side = static_cast<int>(keys.size()) / count;
    std::vector<std::unique_ptr<VxHashOverflow<int>>> lists;
    for (int l = 0; l < side; ++l)
        lists.emplace_back(new VxHashOverflow<int>);
    bool right = true;
    const double t = cpuSecondsOf([&] {
        for (int i = 0; i < count; ++i)
            for (auto& list : lists)
                list->append(keys[static_cast<size_t>(i)].get(), i);
        for (int i = 0; i < count; ++i)
            for (auto& list : lists) {
                const auto* e = list->find(*keys[static_cast<size_t>(i)]);
                right = right && e != nullptr && e->value == i;
            }
    });
    EXPECT_TRUE(right);
    for (auto& list : lists)
        list->detach();  // the keys are the test's
    return t / side;
}

// Keys reach the overflow list by sharing their table hash, which a sender makes at
// will; should they share the hash of its index as well, every key would be compared
// with all before it, and 80,000 of them would cost a hundred times 8,000. The index's
// hash is keyed, so keys made to share the library's fixed string hash cost as any
// others: about ten times, a little more for the index's nodes strewn over more memory
// than the processor's caches hold; the bound leaves room for that. Best of five.
TEST(VxHashOverflow, KeysSharingTheStandardStringHashStayLinear) {
    const std::vector<std::string> keys = oneStdHash(80000);
    if (stdHash(keys[0]) != std::hash<std::string_view>()(keys[0]) ||
        stdHash(keys[1]) != std::hash<std::string_view>()(keys[1]))
        GTEST_SKIP() << "the standard library hashes strings otherwise";
    std::vector<std::unique_ptr<VxString>> vx;
    for (const std::string& k : keys)
        vx.emplace_back(new VxString(k.data(), static_cast<int>(k.size())));
    double small = 1e9, large = 1e9;
    for (int round = 0; round < 5; ++round) {
        small = std::min(small, fillSeconds(vx, 8000));
        large = std::min(large, fillSeconds(vx, 80000));
    }
    EXPECT_LT(large, 25 * small) << "8,000: " << small << " s, 80,000: " << large << " s";
}

}  // namespace
