#include "core/VxBaseHash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// An element that counts the live instances, so tests see what the hash deleted.
struct Item {
    static int live;
    int v = 0;
    Item() { ++live; }
    explicit Item(int x) : v(x) { ++live; }
    virtual ~Item() { --live; }
    void copy(const Item& other) { v = other.v; }
};
int Item::live = 0;

// Exposes the slot layout that callers cannot see.
struct Hash : VxBaseHash<Item> {
    int capacity() const { return _capacity; }
    int count() const { return _count; }
    int overflow() const { return _overflow.length(); }
    bool allocated() const { return _keys != nullptr; }
    int slotOf(const VxString& key) const { return _count > 0 ? _find(key) : -1; }
    const VxString* slotKey(int i) const { return _live(i) ? _keys[i] : nullptr; }
    bool removed(int i) const { return _keys[i] == &_marker; }
    // Takes a fresh entry out of slot i again, leaving the slot as it was before.
    void undoInsert(int i, bool wasRemoved) {
        delete _keys[i];
        delete _values[i];
        _keys[i] = wasRemoved ? &_marker : nullptr;
        _values[i] = nullptr;
        --_count;
    }
};

VxString S(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

std::string str(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

std::vector<std::string> listKeys(const Hash& h) {
    VxBaseList<VxString> list;
    h.keys(list);
    std::vector<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(*list.get(i)));
    list.release();
    return out;
}

// Keys of one 32-bit hash: four byte pairs (s0, s1) with s0 + 7*s1 = 520 + 7*family, so
// each pair adds the same amount whatever the member; 36 choices per pair, no NUL byte.
// Families 0 to 35 have distinct hashes.
std::string sameHashKey(int family, int i) {
    std::string k;
    for (int j = 0; j < 4; ++j, i /= 36) {
        const int s1 = 57 + family + i % 36;
        const int s0 = 520 + 7 * family - 7 * s1;
        k += static_cast<char>(static_cast<signed char>(s0));
        k += static_cast<char>(s1);
    }
    return k;
}

// The rule as first written: a walk of N/2 probes, hash and offsets computed afresh.
uint32_t plainHash(const std::string& k) {
    uint32_t h = 0, p = 1;
    for (char c : k) {
        h += static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(c))) * p;
        p *= 7;
    }
    return h;
}
uint32_t plainProbe(uint32_t h, uint32_t n, int k) {
    const uint32_t offset = k == 0 ? 0 : static_cast<uint32_t>(2ull << (k % 32));
    return (h + offset) % n;
}
// Slot holding key, or -1.
int plainFind(const Hash& h, const std::string& key) {
    const uint32_t hv = plainHash(key);
    const uint32_t n = static_cast<uint32_t>(h.capacity());
    for (int k = 0; k < h.capacity() / 2; ++k) {
        const int i = static_cast<int>(plainProbe(hv, n, k));
        if (h.removed(i)) continue;
        if (h.slotKey(i) == nullptr) return -1;
        if (str(*h.slotKey(i)) == key) return i;
    }
    return -1;
}
// Slot an insertion attempt of key uses, or -1 when it fails.
int plainTarget(const Hash& h, const std::string& key) {
    const uint32_t hv = plainHash(key);
    const uint32_t n = static_cast<uint32_t>(h.capacity());
    int removed = -1;
    for (int k = 0; k < h.capacity() / 2; ++k) {
        const int i = static_cast<int>(plainProbe(hv, n, k));
        if (h.removed(i)) {
            if (removed < 0) removed = i;
        } else if (h.slotKey(i) == nullptr) {
            return removed >= 0 ? removed : i;
        } else if (str(*h.slotKey(i)) == key) {
            return i;
        }
    }
    return removed;
}

class VxBaseHashTest : public ::testing::Test {
protected:
    void SetUp() override {
        Item::live = 0;
        std::srand(12345);
    }
    void TearDown() override { EXPECT_EQ(Item::live, 0) << "elements leaked or deleted twice"; }
};

TEST_F(VxBaseHashTest, KeyHashAndProbePath) {
    const struct {
        std::string key;
        uint32_t hash;
        std::vector<uint32_t> path;  // capacity 17, 8 probes
    } rows[] = {
        {"a", 97, {12, 16, 3, 11, 10, 8, 4, 13}},
        {"ba", 777, {12, 16, 3, 11, 10, 8, 4, 13}},
        {"ab", 783, {1, 5, 9, 0, 16, 14, 10, 2}},
        {"", 0, {0, 4, 8, 16, 15, 13, 9, 1}},
        {"\xFF", 0xFFFFFFFFu, {0, 3, 7, 15, 14, 12, 8, 0}},  // the byte counts as -1
        {std::string("a\0b", 3), 97 + 98 * 49, {}},          // embedded NULs count
        {"abcde", 97 + 98 * 7 + 99 * 49 + 100 * 343 + 101 * 2401, {}},
    };
    Hash h;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(r.hash, h._key(S(r.key)));
        EXPECT_EQ(r.hash, plainHash(r.key));
        for (size_t k = 0; k < r.path.size(); ++k)
            EXPECT_EQ(r.path[k], VxHashProbe::slot(r.hash, 17, static_cast<int>(k))) << "probe " << k;
    }
    // Keys of every length up to 40, of bytes of both signs, against the plain sum.
    for (int len = 0; len <= 40; ++len) {
        std::string key;
        for (int i = 0; i < len; ++i)
            key += static_cast<char>(std::rand() & 0xFF);
        ASSERT_EQ(plainHash(key), h._key(S(key))) << len;
    }
    EXPECT_EQ(8, VxHashProbe::probes(17));
    // Probe 31 has offset 0 and revisits probe 0; probe 32 has offset 2.
    EXPECT_EQ(VxHashProbe::slot(97, 1000, 0), VxHashProbe::slot(97, 1000, 31));
    EXPECT_EQ(99u, VxHashProbe::slot(97, 1000, 32));
    EXPECT_EQ(VxHashProbe::slot(97, 1000, 1), VxHashProbe::slot(97, 1000, 33));
}

TEST_F(VxBaseHashTest, WorkedSlotsAndListingOrder) {
    Hash h;
    EXPECT_FALSE(h.allocated());  // slot arrays come with the first entry
    EXPECT_EQ(17, h.capacity());
    ASSERT_EQ(1, h.set(new Item(1), S("a")));
    ASSERT_EQ(1, h.set(new Item(2), S("ba")));
    ASSERT_EQ(1, h.set(new Item(3), S("ab")));
    EXPECT_TRUE(h.allocated());
    EXPECT_EQ(12, h.slotOf(S("a")));
    EXPECT_EQ(16, h.slotOf(S("ba")));
    EXPECT_EQ(1, h.slotOf(S("ab")));
    EXPECT_EQ((std::vector<std::string>{"ab", "a", "ba"}), listKeys(h));
    EXPECT_EQ(3, h.length());
    EXPECT_EQ(17, h.capacity());

    VxBaseList<Item> values;
    h.values(values);
    ASSERT_EQ(3, values.length());
    EXPECT_EQ(3, values.get(0)->v);
    EXPECT_EQ(1, values.get(1)->v);
    EXPECT_EQ(2, values.get(2)->v);
    values.release();

    VxBaseList<VxString> copies;
    h.copykeys(copies);
    ASSERT_EQ(3, copies.length());
    EXPECT_EQ(S("ab"), *copies.get(0));
    VxBaseList<VxString> lent;
    h.keys(lent);
    EXPECT_NE(lent.get(0), copies.get(0));  // copies, not the hash's own strings
    lent.release();
}

TEST_F(VxBaseHashTest, ListingsEmptyTheOutputListFirst) {
    Hash h;
    h.set(new Item(1), S("k"));
    VxBaseList<VxString> keys;
    keys.pushOwned(new VxString("stale"));
    h.copykeys(keys);
    ASSERT_EQ(1, keys.length());
    EXPECT_EQ(S("k"), *keys.get(0));

    VxBaseList<Item> values;
    values.pushOwned(new Item(99));  // owned by the list: clearing deletes it
    h.values(values);
    ASSERT_EQ(1, values.length());
    EXPECT_EQ(1, values.get(0)->v);
    values.release();
    EXPECT_EQ(1, Item::live);
}

TEST_F(VxBaseHashTest, FullPathGrowsTheTable) {
    Hash h;
    // 'a' and eight two-byte keys with x + 7y = 97 share the path of 'a'; the first
    // eight fill its eight slots at capacity 17 and the ninth makes the table grow.
    const std::string keys[] = {"a", "Z\x01", "S\x02", "L\x03", "E\x04", ">\x05", "7\x06", "0\x07", ")\x08"};
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(97u, plainHash(keys[i]));
        ASSERT_EQ(1, h.set(new Item(i), S(keys[i])));
        if (i < 8) {
            EXPECT_EQ(17, h.capacity());
        }
    }
    EXPECT_GE(h.capacity(), 69);
    EXPECT_LE(h.capacity(), 168);
    EXPECT_EQ(9, h.count());
    EXPECT_EQ(0, h.overflow());
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(nullptr, h.get(S(keys[i])));
        EXPECT_EQ(i, h.get(S(keys[i]))->v);
    }
}

TEST_F(VxBaseHashTest, EqualKeyReplacesInPlace) {
    Hash h;
    h.set(new Item(1), S("a"));
    h.set(new Item(2), S("ba"));  // behind 'a', in slot 16
    Item* a = h.remove(S("a"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1, a->v);
    delete a;
    EXPECT_TRUE(h.removed(12));
    EXPECT_EQ(nullptr, h.remove(S("a")));

    // Storing 'ba' again finds it past the removed slot instead of reusing that slot.
    VxString* key = new VxString("ba");
    ASSERT_EQ(1, h.set(new Item(3), key));
    EXPECT_EQ(1, h.length());
    EXPECT_EQ(1, Item::live);  // the old element was deleted
    EXPECT_TRUE(h.removed(12));
    EXPECT_EQ(key, h.slotKey(16));  // the new key string is the one kept
    EXPECT_EQ(3, h.get(S("ba"))->v);

    Hash c;
    c.copy(h);
    EXPECT_EQ(16, c.slotOf(S("ba")));
    EXPECT_EQ(3, c.get(S("ba"))->v);

    // Storing the very objects that are already there keeps them alive.
    Item* same = h.get(S("ba"));
    EXPECT_EQ(1, h.set(same, key));
    EXPECT_EQ(same, h.get(S("ba")));
}

TEST_F(VxBaseHashTest, AbsentKeysNullKeysAndNullElements) {
    Hash h;
    EXPECT_EQ(nullptr, h.get(S("x")));
    EXPECT_EQ(nullptr, h.remove(S("x")));
    Item* it = new Item(1);
    EXPECT_EQ(0, h.set(it, static_cast<VxString*>(nullptr)));
    delete it;
    EXPECT_EQ(0, h.length());

    EXPECT_EQ(1, h.set(nullptr, S("null")));
    EXPECT_EQ(1, h.length());
    EXPECT_EQ(nullptr, h.get(S("null")));
    VxBaseList<Item> values;
    h.values(values);
    EXPECT_EQ(1, values.length());
    values.release();
    Hash c;
    c = h;
    EXPECT_EQ(1, c.length());
    EXPECT_EQ(nullptr, c.remove(S("null")));
    EXPECT_EQ(0, c.length());
}

TEST_F(VxBaseHashTest, ClearKeepsCapacityReleaseKeepsElements) {
    Hash h;
    for (int i = 0; i < 200; ++i)
        h.set(new Item(i), S("key" + std::to_string(i)));
    const int grown = h.capacity();
    EXPECT_GT(grown, 17);

    VxBaseList<Item> taken;
    h.values(taken);
    h.release();
    EXPECT_EQ(0, h.length());
    EXPECT_EQ(200, Item::live);
    EXPECT_EQ(grown, h.capacity());
    taken.clear();  // the elements now belong to the list
    EXPECT_EQ(0, Item::live);

    for (int i = 0; i < 50; ++i)
        h.set(new Item(i), S("key" + std::to_string(i)));
    h.clear();
    EXPECT_EQ(0, h.length());
    EXPECT_EQ(0, Item::live);
    EXPECT_EQ(grown, h.capacity());
    EXPECT_EQ(nullptr, h.get(S("key1")));
}

TEST_F(VxBaseHashTest, CopyReproducesLayout) {
    Hash h;
    for (int i = 0; i < 100; ++i)
        h.set(new Item(i), S("k" + std::to_string(i)));
    for (int i = 0; i < 100; i += 3)
        delete h.remove(S("k" + std::to_string(i)));
    for (int i = 0; i < 40; ++i)
        h.set(new Item(1000 + i), S(sameHashKey(0, i)));  // some overflow
    ASSERT_GT(h.overflow(), 0);

    Hash c;
    c.set(new Item(-1), S("old"));
    c.copy(h);
    EXPECT_EQ(h.capacity(), c.capacity());
    EXPECT_EQ(h.length(), c.length());
    EXPECT_EQ(listKeys(h), listKeys(c));
    for (int i = 0; i < h.capacity(); ++i) {
        EXPECT_EQ(h.removed(i), c.removed(i)) << i;
        if (h.slotKey(i) != nullptr) {
            ASSERT_NE(nullptr, c.slotKey(i));
            EXPECT_NE(h.slotKey(i), c.slotKey(i));  // deep: no shared objects
        }
    }
    EXPECT_EQ(nullptr, c.get(S("old")));
    Item* ci = c.get(S(sameHashKey(0, 39)));
    ASSERT_NE(nullptr, ci);
    EXPECT_EQ(1039, ci->v);
    EXPECT_NE(h.get(S(sameHashKey(0, 39))), ci);

    const int live = Item::live;
    c.copy(c);  // self-copy leaves the hash as it was
    EXPECT_EQ(live, Item::live);
    EXPECT_EQ(listKeys(h), listKeys(c));

    Hash fresh;
    c.copy(fresh);  // copying an empty hash empties this one
    EXPECT_EQ(0, c.length());
    EXPECT_EQ(17, c.capacity());
    EXPECT_EQ(nullptr, c.get(S("k1")));
}

// The walk stops after min(N/2, 33) probes. On tables whose paths are full (families of
// keys sharing one hash) and hold removed slots, it must find the same slots as a walk
// of N/2 probes, for lookups and for insertions.
TEST_F(VxBaseHashTest, CappedWalkMatchesFullWalk) {
    int walks = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        Hash h;
        std::vector<std::string> keys;
        size_t firstFamily = 0;
        for (int f = 0; f < 3; ++f) {
            const int members = 36 + std::rand() % 8;
            for (int i = 0; i < members; ++i)
                keys.push_back(sameHashKey(f + trial * 3, i));
            if (f == 0) firstFamily = keys.size();
        }
        for (int i = 0; i < 300; ++i)
            keys.push_back("r" + std::to_string(std::rand()));
        for (const auto& k : keys)
            h.set(new Item(0), S(k));
        // The first family keeps its whole path occupied; elsewhere removals leave marks.
        for (size_t i = firstFamily; i < keys.size(); ++i)
            if (std::rand() % 4 == 0) delete h.remove(S(keys[i]));
        ASSERT_GT(h.capacity() / 2, 33);

        std::vector<std::string> queries = keys;
        for (int f = 0; f < 3; ++f)
            for (int i = 100; i < 110; ++i)
                queries.push_back(sameHashKey(f + trial * 3, i));
        for (int i = 0; i < 100; ++i)
            queries.push_back("q" + std::to_string(std::rand()));
        for (const auto& q : queries) {
            SCOPED_TRACE(q);
            const int found = plainFind(h, q);
            ASSERT_EQ(found, h.slotOf(S(q)));
            if (found >= 0) continue;
            const int target = plainTarget(h, q);
            const bool wasRemoved = target >= 0 && h.removed(target);
            VxString* key = new VxString(S(q));
            Item* item = new Item(1);
            const int r = h._set(item, key);
            if (target >= 0) {
                ASSERT_EQ(1, r);
                ASSERT_EQ(target, h.slotOf(S(q)));
                h.undoInsert(target, wasRemoved);
            } else {
                ASSERT_EQ(0, r);
                delete key;
                delete item;
                ++walks;
            }
        }
    }
    EXPECT_GT(walks, 0);  // some insertions found their whole path occupied
}

// Keys sharing one 32-bit hash share one path of at most 32 slots. Such keys (a peer can
// send them) must all be stored, found, listed and removed, at no quadratic cost.
TEST_F(VxBaseHashTest, ManyKeysOfOneHash) {
    for (int n : {40, 100000}) {
        SCOPED_TRACE(n);
        Hash h;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(1, h.set(new Item(i), S(sameHashKey(0, i))));
        EXPECT_EQ(n, h.length());
        EXPECT_GT(h.overflow(), 0);
        EXPECT_LE(h.capacity(), 8 * n + 1024);  // growth stopped at the bound
        for (int i = 0; i < n; ++i) {
            Item* it = h.get(S(sameHashKey(0, i)));
            ASSERT_NE(nullptr, it) << i;
            ASSERT_EQ(i, it->v);
        }
        EXPECT_EQ(nullptr, h.get(S(sameHashKey(0, n))));

        // Replacing an overflow entry keeps one entry per key, in its place.
        const std::vector<std::string> before = listKeys(h);
        ASSERT_EQ(1, h.set(new Item(-5), S(sameHashKey(0, n - 1))));
        EXPECT_EQ(n, h.length());
        EXPECT_EQ(-5, h.get(S(sameHashKey(0, n - 1)))->v);
        EXPECT_EQ(before, listKeys(h));
        const std::set<std::string> distinct(before.begin(), before.end());
        EXPECT_EQ(static_cast<size_t>(n), distinct.size());

        // Copies carry the overflow entries along.
        Hash c;
        c.copy(h);
        EXPECT_EQ(before, listKeys(c));

        for (int i = 0; i < n; i += 2)
            delete h.remove(S(sameHashKey(0, i)));
        EXPECT_EQ(n / 2, h.length());
        for (int i = 0; i < n; ++i) {
            Item* it = h.remove(S(sameHashKey(0, i)));
            ASSERT_EQ(i % 2 == 1, it != nullptr) << i;
            delete it;
        }
        EXPECT_EQ(0, h.length());
        EXPECT_TRUE(listKeys(h).empty());
        EXPECT_EQ(n, c.length());
    }
}

// Keys built of the two-byte blocks "AB", ":C" and "HA", which add the same amount to
// the key hash wherever they stand: 3^blocks keys of one hash, spelt after prefix.
std::string blockKey(const std::string& prefix, int blocks, int i) {
    static const char* const parts[] = {"AB", ":C", "HA"};
    std::string k = prefix;
    for (int j = 0; j < blocks; ++j, i /= 3)
        k += parts[i % 3];
    return k;
}

// Inside the table a key is the same key as another only when every byte is: keys that
// VxString equality calls equal because they agree up to a NUL are different entries,
// in the slots and in the overflow list alike.
TEST_F(VxBaseHashTest, KeysAreTheSameOnlyWhenEveryByteIs) {
    const struct {
        std::string a, b;
        bool same;
    } rows[] = {
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
        {std::string("\0]", 2), std::string("\0-", 2), false},
        {std::string("\0", 1), std::string("\0\0", 2), false},
        {"ab", std::string("ab\0", 3), false},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {"ab", "ab", true},
        {"", "", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.a + "|" + r.b);
        Hash h;
        ASSERT_EQ(1, h.set(new Item(1), S(r.a)));
        ASSERT_EQ(1, h.set(new Item(2), S(r.b)));
        EXPECT_EQ(r.same ? 1 : 2, h.length());
        EXPECT_EQ(r.same ? 2 : 1, h.get(S(r.a))->v);
        EXPECT_EQ(2, h.get(S(r.b))->v);
        delete h.remove(S(r.b));
        EXPECT_EQ(r.same ? nullptr : h.get(S(r.a)), h.get(S(r.a)));
        EXPECT_EQ(r.same ? 0 : 1, h.length());
    }

    // Forty keys of one hash and one length that agree up to their leading NUL: 32 fill
    // the path, the rest wait in the overflow list, and each stays an entry of its own.
    for (unsigned seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        Hash h;
        const std::string nul(1, '\0');
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(1, h.set(new Item(i), S(blockKey(nul, 4, i))));
        EXPECT_EQ(40, h.length());
        EXPECT_GE(h.overflow(), 8);
        for (int i = 0; i < 40; ++i) {
            const Item* it = h.get(S(blockKey(nul, 4, i)));
            ASSERT_NE(nullptr, it) << i;
            EXPECT_EQ(i, it->v);
        }
        EXPECT_EQ(nullptr, h.get(S(blockKey(nul, 4, 40))));
    }
}

// Colliding keys make the table grow only within 8 slots per entry plus 1024: forty keys
// of one hash added to 100,000 ordinary ones, which once made the table grow to 64 times
// its entries before the overflow list took them.
TEST_F(VxBaseHashTest, CollidingKeysKeepTheMemoryBound) {
    Hash h;
    std::vector<std::string> keys;
    uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) {
        std::string k;
        for (int j = 0; j < 6; ++j) {
            x = x * 1103515245u + 12345u;
            k += static_cast<char>('a' + (x >> 16) % 26);
        }
        for (int j = 0, v = i; j < 4; ++j, v /= 26)
            k += static_cast<char>('a' + v % 26);  // distinct keys
        keys.push_back(k);
    }
    for (int i = 0; i < 40; ++i)
        keys.push_back(blockKey("job.", 4, i));
    for (size_t i = 0; i < keys.size(); ++i)
        h.set(new Item(static_cast<int>(i)), S(keys[i]));
    ASSERT_EQ(static_cast<int>(keys.size()), h.length());
    EXPECT_LE(h.capacity(), 8 * h.length() + 1024);
    EXPECT_GE(h.overflow(), 8);  // a path holds at most 32 of the forty
    for (size_t i = 0; i < keys.size(); ++i) {
        const Item* it = h.get(S(keys[i]));
        ASSERT_NE(nullptr, it) << keys[i];
        ASSERT_EQ(static_cast<int>(i), it->v);
    }
}

// Entries in the overflow list take part in every listing, in release, clear and growth
// exactly as slot entries do.
TEST_F(VxBaseHashTest, OverflowEntriesInListingsClearingAndGrowth) {
    const int n = 40;
    Hash h;
    for (int i = 0; i < n; ++i)
        h.set(new Item(i), S(sameHashKey(1, i)));
    ASSERT_GT(h.overflow(), 0);
    const std::vector<std::string> keys = listKeys(h);
    ASSERT_EQ(static_cast<size_t>(n), keys.size());

    // values and copykeys walk the entries in the order of keys.
    VxBaseList<Item> values;
    h.values(values);
    VxBaseList<VxString> copies;
    h.copykeys(copies);
    ASSERT_EQ(n, values.length());
    ASSERT_EQ(n, copies.length());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(keys[static_cast<size_t>(i)], sameHashKey(1, values.get(i)->v)) << i;
        EXPECT_EQ(keys[static_cast<size_t>(i)], str(*copies.get(i))) << i;
    }
    values.release();

    // Growth keeps every entry, wherever it lands.
    const int capacity = h.capacity();
    h.resize();
    EXPECT_GT(h.capacity(), capacity);
    EXPECT_EQ(n, h.length());
    for (int i = 0; i < n; ++i) {
        ASSERT_NE(nullptr, h.get(S(sameHashKey(1, i)))) << i;
        EXPECT_EQ(i, h.get(S(sameHashKey(1, i)))->v);
    }

    // release forgets every element, overflow ones too, and leaves them alive.
    h.values(values);
    h.release();
    EXPECT_EQ(0, h.length());
    EXPECT_EQ(0, h.overflow());
    EXPECT_EQ(nullptr, h.get(S(sameHashKey(1, n - 1))));
    EXPECT_EQ(n, Item::live);
    values.clear();

    // clear deletes them all; the emptied table takes the same keys again.
    for (int i = 0; i < n; ++i)
        h.set(new Item(i), S(sameHashKey(1, i)));
    h.clear();
    EXPECT_EQ(0, h.length());
    EXPECT_EQ(0, Item::live);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(1, h.set(new Item(i), S(sameHashKey(1, i))));
    EXPECT_EQ(n, h.length());
    EXPECT_EQ(n - 1, h.get(S(sameHashKey(1, n - 1)))->v);
}

}  // namespace
