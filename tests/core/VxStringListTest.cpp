/*
 * Checks a list of owned strings: its type codes, joining, searching, sorting and copying. Several
 * tests are tables of rows, where fill() turns plain std::string values into list elements and
 * strings() turns the list back, so that whole lists can be compared. Sorting gets the closest
 * look: results are held against the base list's sort and against std::sort, comparator calls are
 * counted, and comparators without a consistent order must still leave the elements complete.
 */
#include "core/VxStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VxTypeCodes.h"
#include "tests/support/RecordBytes.h"

namespace {

using Strings = std::vector<std::string>;

// The list takes ownership of each new string. Passing the size keeps the bytes after an embedded
// NUL, which a C string constructor would cut off.
void fill(VxStringList& list, const Strings& values) {
    for (const std::string& v : values)
        list.pushOwned(new VxString(v.data(), static_cast<int>(v.size())));
}

Strings strings(const VxStringList& list) {
    Strings out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(*list.get(i)));
    return out;
}

TEST(VxStringListTest, TypeAndName) {
    VxStringList list;
    EXPECT_EQ(list.type(), vxtype::VxStringList);
    EXPECT_EQ(str(list.typeXML()), vxxml::VxStringList);
    // Asking through the base reference shows that type() is dispatched to the list and not
    // answered by VxPack itself.
    VxPack& asRecord = list;
    EXPECT_EQ(asRecord.type(), vxtype::VxStringList);
}

TEST(VxStringListTest, Join) {
    // The explicit length makes this one NUL byte; without it the literal would give an empty
    // string.
    const std::string nul("\0", 1);
    struct Row {
        Strings values;
        std::string separator;
        std::string want;
    };
    const std::vector<Row> rows = {
        {{}, ",", ""},
        {{"a"}, ",", "a"},
        {{"a", "b", "c"}, ",", "a,b,c"},
        {{"a", "b", "c"}, "", "abc"},
        {{"a", "", "b"}, ",", "a,,b"},
        {{"a", "b"}, ", ", "a, b"},
        {{"a" + nul + "b", "c"}, nul, "a" + nul + "b" + nul + "c"},
    };
    for (const Row& row : rows) {
        VxStringList list;
        fill(list, row.values);
        VxString sep(row.separator.data(), static_cast<int>(row.separator.size()));
        EXPECT_EQ(str(list.join(sep)), row.want) << "separator '" << row.separator << "'";
    }
}

TEST(VxStringListTest, Find) {
    struct Row {
        Strings values;
        std::string sought;
        int want;
    };
    // The first match wins, so "b" in x, b, b is 1, and the whole string must match, so "a" is not
    // found in "ab".
    const std::vector<Row> rows = {
        {{}, "a", -1},
        {{"a", "b", "a"}, "a", 0},
        {{"x", "b", "b"}, "b", 1},
        {{"a", "", "b", ""}, "", 1},
        {{"a", "b"}, "c", -1},
        {{"ab"}, "a", -1},
    };
    for (const Row& row : rows) {
        VxStringList list;
        fill(list, row.values);
        EXPECT_EQ(list.find(VxString(row.sought.c_str())), row.want) << "'" << row.sought << "'";
    }
}

TEST(VxStringListTest, SortAscendingEmptyFirstThenByteOrder) {
    struct Row {
        Strings values;
        Strings want;
    };
    const std::vector<Row> rows = {
        {{"b", "", "a", "B"}, {"", "B", "a", "b"}},
        {{"z"}, {"z"}},
        {{}, {}},
        {{"ab", "a", "abc", "", "A"}, {"", "A", "a", "ab", "abc"}},
    };
    for (const Row& row : rows) {
        VxStringList list;
        fill(list, row.values);
        list.sort();
        EXPECT_EQ(strings(list), row.want);
    }
}

TEST(VxStringListTest, SortWithOwnComparator) {
    VxStringList list;
    fill(list, {"a", "c", "b"});
    // Negating the standard order turns it into a descending one.
    list.sort([](const VxString* a, const VxString* b) { return -vx_string_sort_func(a, b); });
    EXPECT_EQ(strings(list), (Strings{"c", "b", "a"}));
}

// Equal strings cannot be told apart, so string lists sort with a three-way partition:
// every list comes out as the exact partition of record lists leaves it, and many equal
// strings cost linear time instead of quadratic (100,000 equal strings once took 72 s).
namespace {
long g_comparisons = 0;
int countedCompare(const VxString* a, const VxString* b) {
    ++g_comparisons;
    return vx_string_sort_func(a, b);
}
}  // namespace

TEST(VxStringListTest, SortGivesTheExactPartitionsList) {
    std::srand(777);
    const Strings alphabet = {"", "a", "B", "ab", "b", "abc", "A", "zz", "a b"};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int n = std::rand() % 80;
        // Between 1 and 9 kinds for up to 79 strings gives lists with many equal elements as well
        // as mixed ones.
        const int kinds = 1 + std::rand() % static_cast<int>(alphabet.size());
        Strings values;
        for (int i = 0; i < n; ++i)
            values.push_back(alphabet[static_cast<size_t>(std::rand() % kinds)]);
        VxStringList exact, grouped;
        fill(exact, values);
        fill(grouped, values);
        // The qualified call bypasses the string list's own sort and runs the base one on the same
        // input.
        exact.VxBaseList<VxString>::sort(vx_string_sort_func);
        grouped.sort();
        ASSERT_EQ(strings(exact), strings(grouped));
        Strings want = values;
        std::sort(want.begin(), want.end());  // byte order puts the empty string first too
        ASSERT_EQ(want, strings(grouped));
    }
}

TEST(VxStringListTest, SortOfManyEqualStringsIsLinear) {
    const int n = 100000;
    const struct {
        const char* what;
        Strings kinds;
    } rows[] = {
        {"all equal", {"same"}},
        {"three values", {"b", "a", "c"}},
        {"all empty", {""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VxStringList list;
        for (int i = 0; i < n; ++i) {
            const std::string& v = row.kinds[static_cast<size_t>(i) % row.kinds.size()];
            list.push(new VxString(v.data(), static_cast<int>(v.size())));
        }
        g_comparisons = 0;
        list.sort(countedCompare);
        // For 100,000 strings the bound is 400,000 comparisons; a sort that is quadratic on equal
        // strings would need billions.
        EXPECT_LE(g_comparisons, 4L * n);
        ASSERT_EQ(n, list.length());
        for (int i = 1; i < n; ++i)
            ASSERT_LE(vx_string_sort_func(list.get(i - 1), list.get(i)), 0) << i;
    }
}

// Strings with embedded NULs compare only up to the NUL, so the ordering is not even
// consistent ("ab" and "ab\0x" are each greater than the other). The sort must still end
// and keep every string.
TEST(VxStringListTest, SortEndsWhateverTheComparatorAnswers) {
    Strings values;
    for (int i = 0; i < 500; ++i)
        values.push_back(i % 3 == 0 ? std::string("ab")
                                    : std::string("ab\0", 3) + static_cast<char>('a' + i % 7));
    VxStringList list;
    fill(list, values);
    list.sort();
    Strings got = strings(list);
    // No particular order can be expected here, so both sides are sorted and compared as
    // multisets: nothing lost, doubled or altered.
    std::sort(got.begin(), got.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, got);

    VxStringList coin;
    fill(coin, values);
    std::srand(5);
    // Draws -1, 0 or 1 regardless of its arguments, so even comparing the same pair twice may
    // disagree.
    coin.sort([](const VxString*, const VxString*) { return std::rand() % 3 - 1; });
    got = strings(coin);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(values, got);
}

TEST(VxStringListTest, CopiesAreIndependent) {
    VxStringList a;
    fill(a, {"x", "y"});
    VxStringList copied(a);
    VxStringList assigned;
    fill(assigned, {"old"});
    assigned = a;

    // Changes both an element and the length of the source, so a copy that shared string objects
    // or the array would show it.
    a.get(0)->copy("changed");
    a.pushOwned(new VxString("z"));
    EXPECT_EQ(strings(copied), (Strings{"x", "y"}));
    EXPECT_EQ(strings(assigned), (Strings{"x", "y"}));
    EXPECT_NE(copied.get(0), a.get(0));

    // The reference makes this a self-assignment without naming the variable on both sides;
    // freeing the old elements before copying would lose the text.
    VxStringList& self = assigned;
    assigned = self;
    EXPECT_EQ(strings(assigned), (Strings{"x", "y"}));
}

}  // namespace
