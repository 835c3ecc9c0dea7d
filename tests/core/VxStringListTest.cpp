#include "core/VxStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxTypeCodes.h"
#include "tests/support/RecordBytes.h"

namespace {

using Strings = std::vector<std::string>;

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
    VxPack& asRecord = list;
    EXPECT_EQ(asRecord.type(), vxtype::VxStringList);
}

TEST(VxStringListTest, Join) {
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
    list.sort([](const VxString* a, const VxString* b) { return -vx_string_sort_func(a, b); });
    EXPECT_EQ(strings(list), (Strings{"c", "b", "a"}));
}

TEST(VxStringListTest, CopiesAreIndependent) {
    VxStringList a;
    fill(a, {"x", "y"});
    VxStringList copied(a);
    VxStringList assigned;
    fill(assigned, {"old"});
    assigned = a;

    a.get(0)->copy("changed");
    a.pushOwned(new VxString("z"));
    EXPECT_EQ(strings(copied), (Strings{"x", "y"}));
    EXPECT_EQ(strings(assigned), (Strings{"x", "y"}));
    EXPECT_NE(copied.get(0), a.get(0));

    VxStringList& self = assigned;
    assigned = self;
    EXPECT_EQ(strings(assigned), (Strings{"x", "y"}));
}

}  // namespace
