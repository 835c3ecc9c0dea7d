#include "core/VxBlockCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Block = std::pair<void*, size_t>;

void giveAll(std::vector<Block>& blocks) {
    for (const Block& b : blocks)
        VxBlockCache::give(b.first, b.second);
    blocks.clear();
}

}  // namespace

// A block given back is taken again only by a request its size class holds whole: a
// 40-byte block serves 33 to 48 bytes, never 49.
TEST(VxBlockCache, BlockServesOnlyRequestsOfItsClass) {
    if (!VxBlockCache::caching()) GTEST_SKIP() << "nothing is kept in a memory-checked build";
    struct Case {
        size_t given, asked;
        bool same;
    };
    const Case cases[] = {
        {40, 48, true}, {40, 33, true},  {40, 49, false},    {40, 32, false},
        {1, 16, true},  {16, 17, false}, {1024, 1009, true}, {1024, 1025, false},
    };
    for (const Case& c : cases) {
        void* p = VxBlockCache::take(c.given);
        ASSERT_NE(p, nullptr);
        VxBlockCache::give(p, c.given);
        void* q = VxBlockCache::take(c.asked);
        ASSERT_NE(q, nullptr);
        std::memset(q, 0x5a, c.asked);  // the whole request is the caller's
        EXPECT_EQ(q == p, c.same) << c.given << " given, " << c.asked << " asked";
        VxBlockCache::give(q, c.asked);  // p, when not taken, stays on its list
    }
}

// Every size up to past the largest class, given back in one order and taken in the
// other, is usable over its whole length (a checker build sees any overrun).
TEST(VxBlockCache, EverySizeIsUsableWhole) {
    std::vector<Block> blocks;
    for (int round = 0; round < 2; ++round) {
        for (size_t size = 0; size <= VxBlockCache::MaxBlock + 48; ++size) {
            size_t n = round == 0 ? size : VxBlockCache::MaxBlock + 48 - size;
            void* p = VxBlockCache::take(n);
            ASSERT_NE(p, nullptr);
            std::memset(p, 0x5a, n);
            blocks.emplace_back(p, n);
        }
        giveAll(blocks);
    }
    VxBlockCache::give(nullptr, 16);  // ignored
}

// A thread keeps at most HeldBytes; the rest goes back to the allocator, and another
// thread's blocks are its own.
TEST(VxBlockCache, KeepsAtMostItsShareAndEachThreadItsOwn) {
    if (!VxBlockCache::caching()) GTEST_SKIP() << "nothing is kept in a memory-checked build";
    std::vector<Block> blocks;
    const size_t count = 2 * VxBlockCache::HeldBytes / 512;
    for (size_t i = 0; i < count; ++i)
        blocks.emplace_back(VxBlockCache::take(512), 512);
    giveAll(blocks);
    EXPECT_LE(VxBlockCache::held(), VxBlockCache::HeldBytes);
    EXPECT_GE(VxBlockCache::held(), VxBlockCache::HeldBytes - 512);

    size_t other = 1;
    std::thread([&] {
        VxBlockCache::give(VxBlockCache::take(64), 64);
        other = VxBlockCache::held();
    }).join();
    EXPECT_EQ(other, 64u);
    EXPECT_LE(VxBlockCache::held(), VxBlockCache::HeldBytes);
}
