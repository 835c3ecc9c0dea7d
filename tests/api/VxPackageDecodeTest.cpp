#include "api/VxPackageDecode.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxLimits.h"
#include "tests/support/DeepPackage.h"
#include "tests/support/StringBytes.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

TEST(VxPackageDecodeTest, Outline) {
    const struct {
        const char* text;
        const char* outline;
    } rows[] = {
        {"(=(a=1)(b=(=x)(=y)))", "\na: 1\nb: \n   0: x\n   1: y\n"},
        {"", "\n"},
        {"(=)", "\n"},
        {"(n=v)", "v\n"},
        {"(=(=(k=v)))", "\n0: \n   k: v\n"},
        // Only the first child decides hash or array; an absent name prints nothing.
        {"(=(a=1)(=2))", "\na: 1\n: 2\n"},
        {"(=(=1)(b=2))", "\n0: 1\n1: 2\n"},
        {"(=(a=(b=(c=deep))))", "\na: \n   b: \n      c: deep\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(vxdecodepackage(VxString(row.text))), row.outline) << row.text;

    EXPECT_EQ(str(_pack(nullptr, 3)), "\n");
}

TEST(VxPackageDecodeTest, Xml) {
    EXPECT_EQ(str(vxdecodepackagexml(VxString(""))), "");
    EXPECT_EQ(str(vxdecodepackagexml(VxString("(=(a=1))"))),
              "<hash>\n\t<scalar name = \"a\">1</scalar>\n</hash>\n");
    EXPECT_EQ(str(vxdecodepackagexml(VxString("(x=5)"))), "<scalar name = \"x\">5</scalar>\n");
}

TEST(VxPackageDecodeTest, FormsPastTheOutputBudgetAreEmpty) {
    const struct {
        int depth;
        int leaves;
        bool fits;  // the outline fits the budget (the XML form always does then)
    } rows[] = {
        // The bottom line of the outline is about 12 KB: 100,000 of them would be 1.25 GB,
        // 300,000 would pass 2 GiB; the XML form of the first would be 428 MB.
        {4095, 100000, false},
        {4095, 300000, false},
        // Chain and leaves together just under 64 MiB.
        {4095, 3300, true},
    };
    for (const auto& row : rows) {
        const VxString text(deepPackageText(row.depth, row.leaves).c_str());
        VxString outline, xml;
        size_t buffers = 0, bytes = 0;
        {
            StringBytes counted;
            outline = vxdecodepackage(text);
            xml = vxdecodepackagexml(text);
            buffers = StringBytes::buffers();
            bytes = StringBytes::total();
        }
        if (!row.fits) {
            // The writers stop after one counting walk, which builds nothing of the form
            // but the outline's position label of each line it counts: the chain's 4,094
            // and the some 3,400 leaves' that fill the budget. A form built before it was
            // measured would take the budget's 64 MiB, a walk that went on past the budget
            // a label for each leaf.
            EXPECT_LT(bytes, 1u << 20) << row.leaves;
            EXPECT_LT(buffers, 16384u) << row.leaves;
            EXPECT_EQ(outline.length(), 0) << row.leaves;
            EXPECT_EQ(xml.length(), 0) << row.leaves;
            continue;
        }
        // A line feed, then for each chain level below the top its indent, "0: " and a
        // line feed, then for each leaf the bottom indent, its position, ": " and a line
        // feed.
        long long expected = 1;
        for (int level = 0; level < row.depth - 1; ++level)
            expected += 3LL * level + 4;
        for (int i = 0; i < row.leaves; ++i)
            expected += 3LL * (row.depth - 1) + std::to_string(i).size() + 3;
        ASSERT_LE(expected, vxlimit::PackageTextBytes);
        EXPECT_EQ(outline.length(), expected);
        const std::string bottom =
            std::string(3 * (row.depth - 1), ' ') + std::to_string(row.leaves - 1) + ": \n";
        EXPECT_EQ(str(outline).substr(static_cast<size_t>(outline.length()) - bottom.size()), bottom);
        EXPECT_GT(xml.length(), 0);
        EXPECT_EQ(str(xml).substr(static_cast<size_t>(xml.length()) - 9), "</array>\n");
    }
}

}  // namespace
