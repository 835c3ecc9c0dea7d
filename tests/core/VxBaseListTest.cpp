#include "core/VxBaseList.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/support/LargestArray.h"
#include "tests/support/SmallStack.h"

namespace {

// An element that counts the live instances, so tests see what the list deleted.
struct Item {
    static int live;
    int key = 0;
    char tag = '?';
    Item() { ++live; }
    Item(int k, char t) : key(k), tag(t) { ++live; }
    virtual ~Item() { --live; }
    void copy(const Item& other) {
        key = other.key;
        tag = other.tag;
    }
};
int Item::live = 0;

// Exposes the slot bookkeeping that callers cannot see.
struct List : VxBaseList<Item> {
    int capacity() const { return _capacity; }
    int first() const { return _first; }
    int last() const { return _last; }
    Item* slot(int s) const { return _slots[s]; }
};

std::string tags(const List& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i)
        out += list.get(i)->tag;
    return out;
}

void fill(List& list, const std::string& letters) {
    for (char c : letters)
        list.pushOwned(new Item(c, c));
}

int byKey(const Item* a, const Item* b) { return a->key < b->key ? -1 : a->key > b->key ? 1 : 0; }

class VxBaseListTest : public ::testing::Test {
protected:
    void SetUp() override { Item::live = 0; }
    void TearDown() override { EXPECT_EQ(Item::live, 0) << "elements leaked or deleted twice"; }
};

TEST_F(VxBaseListTest, EmptyListGivesNothing) {
    List list;
    Item x;
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(list.get(0), nullptr);
    EXPECT_EQ(list.shift(), nullptr);
    EXPECT_EQ(list.pop(), nullptr);
    EXPECT_EQ(list.top(), nullptr);
    EXPECT_EQ(list.remove(0), nullptr);
    EXPECT_EQ(list.set(&x, 0), 0);
    list.sort(byKey);
    EXPECT_EQ(list.capacity(), 0);
}

TEST_F(VxBaseListTest, CapacityGrowsAsTwoToTheKMinusOne) {
    const struct {
        int pushes;
        int capacity;
    } rows[] = {{1, 1}, {2, 3}, {3, 3}, {4, 7}, {7, 7}, {8, 15}, {16, 31}};
    for (const auto& row : rows) {
        List list;
        for (int i = 0; i < row.pushes; ++i)
            ASSERT_EQ(list.pushOwned(new Item(i, 'x')), 1);
        EXPECT_EQ(list.capacity(), row.capacity) << row.pushes << " pushes";
        EXPECT_EQ(list.length(), row.pushes);
    }
}

TEST_F(VxBaseListTest, FrontGapSurvivesGrowthUntilClear) {
    List list;
    fill(list, "abc");
    Item* a = list.shift();
    EXPECT_EQ(a->tag, 'a');
    delete a;
    EXPECT_EQ(list.get(0)->tag, 'b');
    EXPECT_EQ(list.length(), 2);
    EXPECT_EQ(list.first(), 1);

    fill(list, "d");  // slot 3 is past capacity 3: grows to 7, b and c keep slots 1 and 2
    EXPECT_EQ(list.capacity(), 7);
    EXPECT_EQ(list.slot(1)->tag, 'b');
    EXPECT_EQ(list.slot(2)->tag, 'c');
    EXPECT_EQ(list.slot(3)->tag, 'd');
    EXPECT_EQ(tags(list), "bcd");

    for (int i = 0; i < 3; ++i)
        delete list.shift();
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(list.first(), 4);
    EXPECT_EQ(list.last(), 3);
    EXPECT_EQ(list.shift(), nullptr);

    fill(list, "e");
    list.clear();
    EXPECT_EQ(list.first(), 0);
    EXPECT_EQ(list.last(), -1);
    EXPECT_EQ(list.capacity(), 7);
    fill(list, "f");
    EXPECT_EQ(list.slot(0)->tag, 'f');
}

// One row per call: which operation, on which list, what it returns and what stays.
TEST_F(VxBaseListTest, RemoveSetGetPopTable) {
    enum Op { Remove, Set, Get, Pop, Top };
    const struct {
        Op op;
        const char* before;
        int pos;
        const char* result;
        const char* after;
    } rows[] = {
        {Remove, "abc", 1, "b", "ac"}, {Remove, "abc", 0, "a", "bc"}, {Remove, "abc", 2, "c", "ab"},
        {Remove, "ab", 2, "", "ab"},   {Remove, "ab", -1, "", "ab"},  {Set, "ab", 0, "1", "xb"},
        {Set, "ab", 1, "1", "ax"},     {Set, "ab", 2, "0", "ab"},     {Set, "ab", -1, "0", "ab"},
        {Get, "ab", -1, "", "ab"},     {Get, "ab", 2, "", "ab"},      {Get, "ab", 1, "b", "ab"},
        {Pop, "abc", 0, "c", "ab"},    {Top, "abc", 0, "c", "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("op ") + std::to_string(row.op) + " on " + row.before + " at " +
                     std::to_string(row.pos));
        List list;
        fill(list, row.before);
        std::vector<Item*> originals;
        for (int i = 0; i < list.length(); ++i)
            originals.push_back(list.get(i));
        Item* x = new Item('x', 'x');
        std::string result;
        Item* out = nullptr;
        switch (row.op) {
        case Remove: out = list.remove(row.pos); break;
        case Get: out = list.get(row.pos); break;
        case Pop: out = list.pop(); break;
        case Top: out = list.top(); break;
        case Set: result = std::to_string(list.set(x, row.pos)); break;
        }
        if (row.op != Set && out != nullptr) result = std::string(1, out->tag);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(tags(list), row.after);
        // Nothing was deleted: whatever left the list is still alive and ours to delete.
        bool xInList = false;
        for (int i = 0; i < list.length(); ++i)
            xInList |= list.get(i) == x;
        for (Item* item : originals) {
            bool inList = false;
            for (int i = 0; i < list.length(); ++i)
                inList |= list.get(i) == item;
            if (!inList) delete item;
        }
        if (!xInList) delete x;
    }
}

TEST_F(VxBaseListTest, ClearDeletesReleaseForgets) {
    List list;
    fill(list, "abc");
    list.clear();
    EXPECT_EQ(Item::live, 0);
    EXPECT_EQ(list.length(), 0);

    Item* kept = new Item(1, 'k');
    list.push(kept);
    list.release();
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(Item::live, 1);
    delete kept;
}

TEST_F(VxBaseListTest, CopyIsDeepAndStealMovesOwnership) {
    List source;
    fill(source, "abc");
    List copied;
    fill(copied, "zz");
    copied = source;
    EXPECT_EQ(tags(copied), "abc");
    EXPECT_NE(copied.get(0), source.get(0));
    copied.get(0)->tag = 'q';
    EXPECT_EQ(tags(source), "abc");

    List constructed(source);
    EXPECT_EQ(tags(constructed), "abc");
    EXPECT_NE(constructed.get(1), source.get(1));

    List target;
    fill(target, "xy");
    Item* b = source.get(1);
    int capacity = source.capacity();
    target.steal(source);  // x and y are deleted; TearDown's count shows it
    EXPECT_EQ(tags(target), "abc");
    EXPECT_EQ(target.get(1), b);
    EXPECT_EQ(source.length(), 0);
    EXPECT_EQ(source.capacity(), capacity);
}

// A slot array that cannot be allocated fails the push and leaves the list as it was; a
// steal that cannot take an element over leaves it with its owner.
TEST_F(VxBaseListTest, FailedGrowthChangesNothing) {
    List list;
    fill(list, "abc");  // capacity 3: the next push must grow
    Item* d = new Item('d', 'd');
    g_refuseArrays = true;
    EXPECT_EQ(list.push(d), 0);
    List target;
    target.steal(list);
    g_refuseArrays = false;
    EXPECT_EQ(tags(list), "abc");
    EXPECT_EQ(list.capacity(), 3);
    EXPECT_EQ(target.length(), 0);
    EXPECT_EQ(list.push(d), 1);
    EXPECT_EQ(tags(list), "abcd");
    EXPECT_EQ(list.capacity(), 7);
}

// An owned push deletes the element it cannot store, so a caller handing over a fresh
// element never leaks it; TearDown's count shows nothing is left over or deleted twice.
TEST_F(VxBaseListTest, OwnedPushStoresOrDeletes) {
    List list;
    fill(list, "abc");  // capacity 3: the next push must grow
    g_refuseArrays = true;
    EXPECT_EQ(list.pushOwned(new Item('d', 'd')), 0);
    EXPECT_EQ(Item::live, 3);
    List copied;
    copied.copy(list);  // the first copy cannot be stored and is deleted
    EXPECT_EQ(Item::live, 3);
    EXPECT_EQ(copied.length(), 0);
    g_refuseArrays = false;
    EXPECT_EQ(tags(list), "abc");
    EXPECT_EQ(list.pushOwned(new Item('d', 'd')), 1);
    EXPECT_EQ(tags(list), "abcd");
    EXPECT_EQ(Item::live, 4);
}

TEST_F(VxBaseListTest, SelfCopyStealAndAssignKeepTheList) {
    List list;
    fill(list, "abc");
    Item* a = list.get(0);
    list.copy(list);
    list.steal(list);
    List& alias = list;
    list = alias;
    EXPECT_EQ(tags(list), "abc");
    EXPECT_EQ(list.get(0), a);
}

TEST_F(VxBaseListTest, SortOrdersByComparatorWithFixedOrderOfEqualKeys) {
    // Keys are digits and tags letters; equal keys end where the partition steps put them.
    const struct {
        const char* keys;
        const char* expected;
    } rows[] = {
        {"213", "bac"},  // b, a, c by key
        {"111", "bac"},  // the middle pivot goes first, the others keep their order
        {"11111", "cadbe"}, {"21212", "bdace"}, {"5", "a"},
    };
    for (const auto& row : rows) {
        List list;
        std::string keys = row.keys;
        for (size_t i = 0; i < keys.size(); ++i)
            list.pushOwned(new Item(keys[i] - '0', static_cast<char>('a' + i)));
        list.sort(byKey);
        EXPECT_EQ(tags(list), row.expected) << "keys " << row.keys;
    }
}

// Builds keys for which every middle pivot is the largest key of its range: the sort runs
// with a comparator that gives each pivot, the first time it is seen, the largest key not
// yet handed out, and treats every element still without a key as smaller.
std::vector<int> adversarialKeys(int n) {
    static int* assigned;
    static int next;
    std::vector<int> keys(n, -1);
    assigned = keys.data();
    next = n - 1;
    List list;
    for (int i = 0; i < n; ++i)
        list.pushOwned(new Item(i, 'g'));
    auto lazy = [](const Item* a, const Item* b) -> int {
        // The partition always compares an element with the pivot, which is b.
        if (assigned[b->key] < 0) assigned[b->key] = next--;
        if (assigned[a->key] < 0) return -1;
        return assigned[a->key] < assigned[b->key] ? -1 : assigned[a->key] > assigned[b->key] ? 1 : 0;
    };
    list.sort(lazy);
    for (int& k : keys)
        if (k < 0) k = next--;
    return keys;
}

TEST_F(VxBaseListTest, WorstCaseArrangementSortsOnSmallStack) {
    const int n = 5000;
    std::vector<int> keys = adversarialKeys(n);
    List list;
    for (int k : keys)
        list.pushOwned(new Item(k, 'k'));

    runOnSmallStack([&] { list.sort(byKey); }, 64 * 1024);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(list.get(i)->key, i);
}

}  // namespace
