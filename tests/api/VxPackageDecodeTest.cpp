#include "api/VxPackageDecode.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
