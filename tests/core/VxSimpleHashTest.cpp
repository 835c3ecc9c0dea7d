/*
 * Drives a string-keyed hash table of ints through colliding keys, growth and overflow, checking
 * slot positions as well as values. A struct derived from the table exposes its inner layout,
 * since get() alone cannot tell a probe from an overflow entry. Keys are worked out to share one
 * hash, which forces those paths. Stored values are not 0, because get() answers 0 for an absent
 * key.
 */
#include "core/VxSimpleHash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Exposes the slot layout that callers cannot see.
struct Hash : VxSimpleHash<int> {
    int capacity() const { return _capacity; }
    int overflow() const { return _overflow.length(); }
    // An empty table is answered here, so _find runs with at least one key stored.
    int slotOf(const VxString& key) const { return _count > 0 ? _find(key) : -1; }
    const VxString* slotKey(int i) const { return _live(i) ? _keys[i] : nullptr; }
};

VxString S(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

std::vector<std::string> order(const Hash& h) {
    std::vector<std::string> out;
    h.forEach([&out](const VxString* k, int) { out.push_back(str(*k)); });
    return out;
}

// Keys of one 32-bit hash: four byte pairs (s0, s1) with s0 + 7*s1 = 520.
std::string sameHashKey(int i) {
    // i is written as four base-36 digits, one per pair, so 36^4 = 1,679,616 indexes give distinct
    // keys. Digit 0 gives s1 = 57 and s0 = 121, digit 35 gives 92 and -124, so s0 fits a signed
    // char.
    std::string k;
    for (int j = 0; j < 4; ++j, i /= 36) {
        const int s1 = 57 + i % 36;
        k += static_cast<char>(static_cast<signed char>(520 - 7 * s1));
        k += static_cast<char>(s1);
    }
    return k;
}

class VxSimpleHashTest : public ::testing::Test {
protected:
    void SetUp() override { std::srand(4242); }
};

TEST_F(VxSimpleHashTest, WorkedSlotsValuesAndOverwrite) {
    Hash h;
    EXPECT_EQ(0, h.get(S("a")));  // absent: 0
    ASSERT_EQ(1, h.set(1, S("a")));
    ASSERT_EQ(1, h.set(2, S("ba")));
    ASSERT_EQ(1, h.set(3, S("ab")));
    EXPECT_EQ(0, h.set(4, static_cast<VxString*>(nullptr)));
    // With 17 slots and a hash of s0 + 7*s1, "a" is 97 and "ba" is 777, both 12 modulo 17, so the
    // later "ba" moves on to 16; "ab" is 783, slot 1.
    const struct {
        const char* key;
        int slot;
        int value;
    } rows[] = {
        {"a", 12, 1},
        {"ba", 16, 2},
        {"ab", 1, 3},
        {"b", -1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.slot, h.slotOf(S(r.key)));
        EXPECT_EQ(r.value, h.get(S(r.key)));
    }
    EXPECT_EQ((std::vector<std::string>{"ab", "a", "ba"}), order(h));

    // An equal key overwrites the value and its key string takes the old one's place.
    VxString* key = new VxString("ba");
    ASSERT_EQ(1, h.set(20, key));
    EXPECT_EQ(3, h.length());
    EXPECT_EQ(20, h.get(S("ba")));
    EXPECT_EQ(key, h.slotKey(16));
    ASSERT_EQ(1, h.set(21, key));  // the same key object again stays alive
    EXPECT_EQ(21, h.get(S("ba")));

    h.clear();
    EXPECT_EQ(0, h.length());
    EXPECT_EQ(0, h.get(S("a")));
    EXPECT_EQ(17, h.capacity());
}

TEST_F(VxSimpleHashTest, FullPathGrowsTheTable) {
    Hash h;
    // Each key hashes to 97, for example 'S' (83) + 7*2, so nine keys compete for one path.
    const std::string keys[] = {"a", "Z\x01", "S\x02", "L\x03", "E\x04", ">\x05", "7\x06", "0\x07", ")\x08"};
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(1, h.set(100 + i, S(keys[i])));
    EXPECT_GE(h.capacity(), 69);
    EXPECT_LE(h.capacity(), 168);
    EXPECT_EQ(0, h.overflow());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(100 + i, h.get(S(keys[i]))) << i;
}

TEST_F(VxSimpleHashTest, ManyKeysOfOneHash) {
    for (int n : {40, 100000}) {
        SCOPED_TRACE(n);
        Hash h;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(1, h.set(i + 1, S(sameHashKey(i))));
        EXPECT_EQ(n, h.length());
        EXPECT_GT(h.overflow(), 0);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(i + 1, h.get(S(sameHashKey(i)))) << i;
        // Key n shares the hash but was not stored, so a miss must compare keys and not just
        // hashes.
        EXPECT_EQ(0, h.get(S(sameHashKey(n))));

        ASSERT_EQ(1, h.set(-7, S(sameHashKey(n - 1))));  // overwrite an overflow entry
        EXPECT_EQ(n, h.length());
        EXPECT_EQ(-7, h.get(S(sameHashKey(n - 1))));

        const std::vector<std::string> keys = order(h);
        EXPECT_EQ(static_cast<size_t>(n), std::set<std::string>(keys.begin(), keys.end()).size());
        h.clear();
        EXPECT_EQ(0, h.length());
        EXPECT_EQ(0, h.get(S(sameHashKey(0))));
    }
}

}  // namespace
