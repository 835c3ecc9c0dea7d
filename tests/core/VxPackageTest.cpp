#include "core/VxPackage.h"

#include <gtest/gtest.h>

#include <string>

#include "core/VxLimits.h"
#include "core/VxPackageParse.h"
#include "core/VxStringList.h"
#include "tests/support/CpuTime.h"
#include "tests/support/DeepPackage.h"
#include "tests/support/SmallStack.h"

namespace {

std::string str(const VxString& s) { return std::string(s.value(), s.length()); }

VxString vs(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Levels along the first-child chain, the node itself counted.
int chainDepth(const VxPackage& node) {
    int depth = 1;
    for (const VxPackage* p = &node; p->length() > 0; p = p->get(0))
        ++depth;
    return depth;
}

TEST(VxPackageTest, CompactForm) {
    VxPackage empty;
    EXPECT_EQ(str(empty.compact()), "(=)");

    VxPackage escaped(VxString("a(b"), VxString("c\\d"));
    EXPECT_EQ(str(escaped.compact()), "(a\\(b=c\\\\d)");
    EXPECT_EQ(str(escaped._filter(VxString("(x)=\\y"))), "\\(x\\)\\=\\\\y");

    VxPackage hash;
    hash.push(new VxPackage(VxString("a"), VxString("1")));
    hash.push(new VxPackage(VxString("b"), VxString("x=y")));
    EXPECT_EQ(str(hash.compact()), "(=(a=1)(b=x\\=y))");
    EXPECT_EQ(hash.objtype(), VxPackage::HASH);

    VxPackage value(VxString("v"));
    EXPECT_EQ(str(value.name()), "");
    EXPECT_EQ(str(value.value()), "v");
    EXPECT_EQ(value.objtype(), VxPackage::SCALAR);
    EXPECT_EQ(value.type(), 167);
}

TEST(VxPackageTest, ExpandReadsAsFarAsTheRulesGo) {
    const struct {
        const char* text;
        bool starts;
        const char* compact;  // of the node read into a fresh one
    } rows[] = {
        {"", false, "(=)"},
        {"x(a=b)", false, "(=)"},
        {"(=)", true, "(=)"},
        {"(a\\=b=c)", true, "(a\\=b=c)"},  // escaped "=" in the name
        {"(=(x=1)(y=2))", true, "(=(x=1)(y=2))"},
        {"(a=b(c=d)xy(e=f))", true, "(a=b(c=d)(e=f))"},  // x and y skipped
        {"(a=b)(c=d)", true, "(a=b)"},                   // text after the node ignored
        {"(a=b", true, "(a=b)"},                         // ends early
        {"(abc)", true, "(abc\\)=)"},                    // only "=" ends a name
        {"(a=b=c)", true, "(a=b\\=c)"},                  // "=" is a value byte
        {"(a=b\\", true, "(a=b)"},                       // final backslash dropped
        {"(\\q=\\)", true, "(q=\\))"},                   // any escaped byte is literal
        {"(", true, "(=)"},
        {"((=)", true, "(\\(=)"},
        {"(=(=(=x", true, "(=(=(=x)))"},
    };
    for (const auto& row : rows) {
        VxPackage node;
        EXPECT_EQ(node.expand(VxString(row.text)), row.starts) << row.text;
        EXPECT_EQ(str(node.compact()), row.compact) << row.text;
    }

    VxPackage array;
    ASSERT_TRUE(array.expand(VxString("(=(=1)(=2))")));
    EXPECT_EQ(array.objtype(), VxPackage::ARRAY);
    ASSERT_EQ(array.length(), 2);
    EXPECT_EQ(str(array.get(1)->value()), "2");
    EXPECT_EQ(array.get(2), nullptr);
    EXPECT_EQ(array.get(-1), nullptr);
}

TEST(VxPackageTest, ExpandAppendsToWhatTheNodeHolds) {
    VxPackage node(VxString("n"), VxString("v"));
    node.push(VxString("old"));
    ASSERT_TRUE(node.expand(VxString("(m=w(=new))")));
    EXPECT_EQ(str(node.compact()), "(nm=vw(=old)(=new))");

    // The field readers work at a position and advance it.
    VxPackage fields;
    VxString text("ab\\=c=d(e");
    int pos = 0;
    fields._expand_name(text, pos);
    EXPECT_EQ(str(fields.name()), "ab=c");
    EXPECT_EQ(pos, 5);
    ++pos;
    fields._expand_value(text, pos);
    EXPECT_EQ(str(fields.value()), "d");
    EXPECT_EQ(pos, 7);

    // Positions outside the text read nothing.
    pos = -3;
    EXPECT_FALSE(fields._expand(text, pos));
    fields._expand_name(text, pos);
    EXPECT_EQ(pos, -3);
    pos = 100;
    EXPECT_FALSE(fields._expand(text, pos));
    EXPECT_EQ(str(fields.compact()), "(ab\\=c=d)");

    EXPECT_EQ(fields.push(static_cast<VxPackage*>(nullptr)), 0);
    EXPECT_EQ(fields.set(0, nullptr), 0);
    EXPECT_EQ(fields.length(), 0);
}

TEST(VxPackageTest, EveryByteSurvivesCompactAndExpand) {
    std::string special("a(b)c=d\\e");
    special += '\0';
    special += "\xff(";
    VxPackage tree(vs(special), vs(special + "v"));
    VxPackage* hash = new VxPackage(VxString("h"), VxString());
    hash->push(new VxPackage(VxString("="), VxString(")")));
    hash->push(new VxPackage(VxString("\\"), VxString("\\\\(")));
    tree.push(hash);
    tree.push(VxString("((("));

    VxPackage back;
    ASSERT_TRUE(back.expand(tree.compact()));
    EXPECT_EQ(str(back.compact()), str(tree.compact()));
    EXPECT_EQ(str(back.name()), special);
    ASSERT_EQ(back.length(), 2);
    EXPECT_EQ(str(back.get(0)->get(1)->value()), "\\\\(");
    EXPECT_EQ(str(back.get(1)->value()), "(((");
}

TEST(VxPackageTest, SetByPositionAndByName) {
    auto make = [] {
        VxPackage node;
        node.push(new VxPackage(VxString("j"), VxString("1")));
        node.push(new VxPackage(VxString("k"), VxString("2")));
        node.push(new VxPackage(VxString("k"), VxString("3")));
        return node;
    };

    VxPackage byValue = make();
    byValue.get(1)->push(VxString("child"));
    byValue.set(VxString("k"), VxString("v"));
    EXPECT_EQ(str(byValue.compact()), "(=(j=1)(k=v)(k=3))") << "replacement drops the children";
    byValue.set(VxString("new"), VxString("n"));
    EXPECT_EQ(str(byValue.compact()), "(=(j=1)(k=v)(k=3)(new=n))");

    VxPackage byNode = make();
    EXPECT_EQ(byNode.set(new VxPackage(VxString("j"), VxString("9"))), 1);
    EXPECT_EQ(byNode.set(VxString("z"), new VxPackage(VxString("ignored"), VxString("0"))), 1);
    EXPECT_EQ(str(byNode.compact()), "(=(j=9)(k=2)(k=3)(z=0))");
    EXPECT_EQ(byNode.set(nullptr), 0);

    VxPackage byIndex = make();
    VxPackage* old = byIndex.get(0);
    VxPackage* fresh = new VxPackage(VxString("x"), VxString("y"));
    EXPECT_EQ(byIndex.set(0, fresh), 1);
    delete old;  // the caller keeps the replaced child
    EXPECT_EQ(byIndex.set(3, fresh), 0);
    EXPECT_EQ(byIndex.set(-1, fresh), 0);
    EXPECT_EQ(str(byIndex.compact()), "(=(x=y)(k=2)(k=3))");

    VxPackage* held[] = {byIndex.get(0), byIndex.get(1), byIndex.get(2)};
    byIndex.release();
    EXPECT_EQ(byIndex.length(), 0);
    for (VxPackage* child : held)
        delete child;  // released children belong to the caller again
}

TEST(VxPackageTest, CopiesAreDeepAndIndependent) {
    VxPackage source;
    ASSERT_TRUE(source.expand(VxString("(s=1(a=(=x)(=y))(b=2))")));
    VxPackage copy(source);
    VxPackage assigned;
    assigned.push(VxString("dropped"));
    assigned = source;
    copy.get(0)->get(0)->value(VxString("changed"));
    EXPECT_EQ(str(source.compact()), "(s=1(a=(=x)(=y))(b=2))");
    EXPECT_EQ(str(assigned.compact()), "(s=1(a=(=x)(=y))(b=2))");
    EXPECT_EQ(str(copy.compact()), "(s=1(a=(=changed)(=y))(b=2))");

    // Copying a node's own descendant into it, and a node into itself.
    source.copy(*source.get(0));
    EXPECT_EQ(str(source.compact()), "(a=(=x)(=y))");
    source = source;
    EXPECT_EQ(str(source.compact()), "(a=(=x)(=y))");
}

TEST(VxPackageTest, DeepTextIsCappedAndReadOnWithoutRecursion) {
    runOnSmallStack([&] {
        const int cap = vxlimit::PackageDepth;

        // A million opening nodes: the tree stops at the cap.
        VxPackage deep;
        ASSERT_TRUE(deep.expand(vs(repeat("(=", 1000000))));
        EXPECT_EQ(chainDepth(deep), cap);

        // A million "(" alone is one node whose name is all the rest.
        VxPackage parens;
        ASSERT_TRUE(parens.expand(vs(repeat("(", 1000000))));
        EXPECT_EQ(parens.length(), 0);
        EXPECT_EQ(parens.name().length(), 999999);

        // Below the cap the skipped part is read by the same rules: "(" and ")" inside a name
        // and escaped ones inside a value do not close anything, so the nodes after it land
        // where they belong.
        std::string text = repeat("(=", cap) + "(a)b=c)(e=\\)f)" + repeat(")", cap - 1) + "(k=v))";
        VxPackage after;
        ASSERT_TRUE(after.expand(vs(text)));
        EXPECT_EQ(str(after.compact()), repeat("(=", cap) + repeat(")", cap - 1) + "(k=v))");
        EXPECT_EQ(after.length(), 2);
        EXPECT_EQ(str(after.get(1)->value()), "v");

        // Exactly at the cap nothing is lost.
        std::string full = repeat("(=", cap - 1) + "(x=y)" + repeat(")", cap - 1);
        VxPackage atCap;
        ASSERT_TRUE(atCap.expand(vs(full)));
        EXPECT_EQ(str(atCap.compact()), full);
    });
}

TEST(VxPackageTest, TreesDeeperThanTheStackAreWrittenCopiedAndDestroyed) {
    runOnSmallStack([&] {
        const int depth = 1000000;
        VxPackage* root = new VxPackage();
        VxPackage* tip = root;
        for (int i = 1; i < depth; ++i) {
            VxPackage* child = new VxPackage();
            tip->push(child);
            tip = child;
        }
        tip->value(VxString("end"));
        VxString text = root->compact();
        EXPECT_EQ(text.length(), depth * 3 + 3);
        VxPackage copy(*root);
        EXPECT_EQ(chainDepth(copy), depth);
        delete root;
        copy.clear();
        EXPECT_EQ(copy.length(), 0);
    });
}

TEST(VxPackageTest, DisplayOutline) {
    VxPackage tree;
    ASSERT_TRUE(tree.expand(VxString("(top=(a=1)(b=(=x)))")));
    testing::internal::CaptureStdout();
    tree._display(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " top => \n"
              "{\n"
              "  a => \n"
              "  1\n"
              "  b => \n"
              " (\n"
              "   x\n"
              " )\n"
              "}\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(_vx_space(3), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   ");
}

TEST(VxPackageTest, WritersFailPastTheOutputBudget) {
    // A scalar's compact form is its value and three bytes: the whole budget still fits,
    // one byte more gives the empty failure result, never a cut text.
    const int budget = vxlimit::PackageTextBytes;
    VxPackage fits(vs(std::string(budget - 3, 'v')));
    EXPECT_EQ(fits.compact().length(), budget);
    VxPackage over(vs(std::string(budget - 2, 'v')));
    EXPECT_EQ(over.compact().length(), 0);
    // Escapes count: half the budget of "=" doubles past it.
    VxPackage escaped(vs(std::string(budget / 2, '=')));
    EXPECT_EQ(escaped.compact().length(), 0);

    // The outline indents each leaf's line by its depth: 100,000 leaves under a chain of
    // 4095 nodes would print 400 MB, so nothing is printed. The compact form of the same
    // tree is its text.
    const std::string text = deepPackageText(4095, 100000, "(=x)");
    VxPackage deep;
    ASSERT_TRUE(deep.expand(vs(text)));
    testing::internal::CaptureStdout();
    EXPECT_LT(cpuSecondsOf([&] { deep._display(0); }), 5.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(str(deep.compact()) == text);
}

TEST(VxPackageTest, CollectNamesAndValuesInPreOrder) {
    VxPackage tree;
    ASSERT_TRUE(tree.expand(VxString("(=(a=1)(=x))")));
    VxStringList out;
    out.pushOwned(new VxString("before"));
    tree._collect(out);
    EXPECT_EQ(str(out.join(VxString("|"))), "before|a|1|x");

    VxPackage nested;
    ASSERT_TRUE(nested.expand(VxString("(r=v(h=(k=1)(l=))(=(=p)(q=)))")));
    VxStringList all;
    nested._collect(all);
    EXPECT_EQ(str(all.join(VxString("|"))), "r|v|h|k|1|l|p|q");
}

}  // namespace
