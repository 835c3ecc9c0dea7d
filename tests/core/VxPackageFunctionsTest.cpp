#include "core/VxPackageFunctions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/VxLimits.h"
#include "core/VxPackage.h"
#include "core/VxPackageParse.h"
#include "tests/support/CpuTime.h"
#include "tests/support/DeepPackage.h"
#include "tests/support/SmallStack.h"

namespace {

// The output buffer is released by the next write or destroy: take a copy at once.
std::string compact(const _vx_package_pack* node) {
    const char* text = vx_package_compact(node);
    return text ? text : "<null>";
}

std::string xml(const _vx_package_pack* node) {
    const char* text = vx_package_xml_compact(node);
    return text ? text : "<null>";
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

int chainDepth(const _vx_package_pack* node) {
    int depth = 1;
    for (; vx_package_list_len(node) > 0; node = vx_package_list_get(node, 0))
        ++depth;
    return depth;
}

// Owns a tree for the length of a test.
struct Tree {
    explicit Tree(_vx_package_pack* node) : node(node) {}
    ~Tree() { vx_package_destroy(node); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    _vx_package_pack* node;
};

_vx_package_pack* scalar(const char* name, const char* value) {
    _vx_package_pack* node = vx_package_new();
    if (name) vx_package_set_name(node, name);
    if (value) vx_package_set_value(node, value);
    return node;
}

TEST(VxPackageFunctionsTest, NodeAccessors) {
    Tree t(vx_package_new());
    EXPECT_EQ(compact(t.node), "(=)");
    EXPECT_EQ(vx_package_get_name(t.node), nullptr);
    EXPECT_EQ(vx_package_set_name(t.node, "first"), 1);
    EXPECT_EQ(vx_package_set_name(t.node, "ab"), 1);
    EXPECT_STREQ(vx_package_get_name(t.node), "ab");
    EXPECT_EQ(vx_package_name_len(t.node), 2);
    EXPECT_EQ(vx_package_set_value(t.node, ""), 1);
    EXPECT_STREQ(vx_package_get_value(t.node), "") << "empty, not absent";
    EXPECT_EQ(vx_package_value_len(t.node), 0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(vx_package_list_push(t.node, scalar(nullptr, std::to_string(i).c_str())), 1);
    EXPECT_EQ(vx_package_list_len(t.node), 100);
    EXPECT_STREQ(vx_package_get_value(vx_package_list_get(t.node, 99)), "99");
    EXPECT_EQ(vx_package_list_get(t.node, vx_package_list_len(t.node)), nullptr);
    EXPECT_EQ(vx_package_list_get(t.node, -1), nullptr);
}

TEST(VxPackageFunctionsTest, NullArguments) {
    _vx_package_pack* node = vx_package_new();
    EXPECT_EQ(vx_package_set_name(nullptr, "x"), 0);
    EXPECT_EQ(vx_package_set_name(node, nullptr), 0);
    EXPECT_EQ(vx_package_set_value(nullptr, "x"), 0);
    EXPECT_EQ(vx_package_set_value(node, nullptr), 0);
    EXPECT_EQ(vx_package_get_name(nullptr), nullptr);
    EXPECT_EQ(vx_package_get_value(nullptr), nullptr);
    EXPECT_EQ(vx_package_name_len(nullptr), 0);
    EXPECT_EQ(vx_package_value_len(nullptr), 0);
    EXPECT_EQ(vx_package_list_len(nullptr), 0);
    EXPECT_EQ(vx_package_list_get(nullptr, 0), nullptr);
    EXPECT_EQ(vx_package_list_push(nullptr, node), 0);
    EXPECT_EQ(vx_package_list_push(node, nullptr), 0);
    EXPECT_EQ(vx_package_destroy(nullptr), 0);
    EXPECT_EQ(vx_package_compact(nullptr), nullptr);
    EXPECT_EQ(vx_package_xml_compact(nullptr), nullptr);
    EXPECT_EQ(vx_package_expand(nullptr), nullptr);
    EXPECT_EQ(vx_package_expand(""), nullptr);
    EXPECT_EQ(vx_package_xml_expand(nullptr), nullptr);
    EXPECT_EQ(vx_package_xml_expand(""), nullptr);
    EXPECT_EQ(vx_package_archive(nullptr, "/tmp/x"), 0);
    EXPECT_EQ(vx_package_archive(node, nullptr), 0);
    EXPECT_EQ(vx_package_recover(nullptr), nullptr);
    EXPECT_EQ(vx_package_destroy(node), 1);
}

TEST(VxPackageFunctionsTest, CompactReaderMatchesTheClass) {
    const struct {
        const char* text;
        const char* compact;
    } rows[] = {
        {"abc", "(=)"},
        {"(=)", "(=)"},
        {"(a\\=b=c)", "(a\\=b=c)"},
        {"(=(x=1)(y=2))", "(=(x=1)(y=2))"},
        {"(a=b(c=d)xy(e=f))", "(a=b(c=d)(e=f))"},
        {"(a=b)(c=d)", "(a=b)"},
        {"(a=b", "(a=b)"},
        {"(abc)", "(abc\\)=)"},
        {"(a=b\\", "(a=b)"},
        {"(=(=(=x", "(=(=(=x)))"},
    };
    for (const auto& row : rows) {
        Tree t(vx_package_expand(row.text));
        ASSERT_NE(t.node, nullptr) << row.text;
        EXPECT_EQ(compact(t.node), row.compact) << row.text;
        VxPackage cls;
        cls.expand(VxString(row.text));
        EXPECT_EQ(std::string(cls.compact().value()), row.compact) << row.text;
    }

    // Empty names and values come back absent.
    Tree t(vx_package_expand("(=(=v)(n=))"));
    EXPECT_EQ(vx_package_get_name(t.node), nullptr);
    EXPECT_EQ(vx_package_get_value(t.node), nullptr);
    EXPECT_EQ(vx_package_get_name(vx_package_list_get(t.node, 0)), nullptr);
    EXPECT_EQ(vx_package_get_value(vx_package_list_get(t.node, 1)), nullptr);
    EXPECT_STREQ(vx_package_get_name(vx_package_list_get(t.node, 1)), "n");
}

TEST(VxPackageFunctionsTest, TreesTravelBetweenClassAndFunctions) {
    VxPackage cls;
    cls.name(VxString("root\\("));
    VxPackage* hash = new VxPackage(VxString("h=1"), VxString());
    hash->push(new VxPackage(VxString("a"), VxString("x)y")));
    hash->push(new VxPackage(VxString("b"), VxString("=")));
    cls.push(hash);
    cls.push(VxString("\\\\"));
    std::string classText = cls.compact().value();

    Tree t(vx_package_expand(classText.c_str()));
    EXPECT_STREQ(vx_package_get_name(t.node), "root\\(");
    _vx_package_pack* h = vx_package_list_get(t.node, 0);
    EXPECT_STREQ(vx_package_get_name(h), "h=1");
    EXPECT_STREQ(vx_package_get_value(vx_package_list_get(h, 0)), "x)y");
    EXPECT_STREQ(vx_package_get_value(vx_package_list_get(t.node, 1)), "\\\\");
    std::string functionText = compact(t.node);
    EXPECT_EQ(functionText, classText);

    VxPackage back;
    ASSERT_TRUE(back.expand(VxString(functionText.c_str())));
    EXPECT_EQ(std::string(back.compact().value()), classText);
}

TEST(VxPackageFunctionsTest, XmlWriter) {
    Tree named(scalar("x", "5"));
    EXPECT_EQ(xml(named.node), "<scalar name = \"x\">5</scalar>\n");
    Tree unnamed(scalar(nullptr, "5"));
    EXPECT_EQ(xml(unnamed.node), "<scalar>5</scalar>\n");
    Tree special(scalar("q\"&<", "a=b"));
    EXPECT_EQ(xml(special.node), "<scalar name = \"q\"&<\">a\\=b</scalar>\n");

    Tree hash(scalar(nullptr, "dropped"));
    vx_package_list_push(hash.node, scalar("a", "1"));
    _vx_package_pack* array = scalar("b", nullptr);
    vx_package_list_push(array, scalar(nullptr, "x"));
    vx_package_list_push(array, scalar("", "y"));
    vx_package_list_push(hash.node, array);
    std::string text = xml(hash.node);
    EXPECT_EQ(text,
              "<hash>\n"
              "\t<scalar name = \"a\">1</scalar>\n"
              "\t<array name = \"b\">\n"
              "\t\t<scalar>x</scalar>\n"
              "\t\t<scalar>y</scalar>\n"
              "\t</array>\n"
              "</hash>\n");

    // Read back: the children come again, the value of a node with children does not.
    Tree back(vx_package_xml_expand(text.c_str()));
    EXPECT_EQ(vx_package_get_value(back.node), nullptr);
    EXPECT_EQ(compact(back.node), "(=(a=1)(b=(=x)(=y)))");
}

TEST(VxPackageFunctionsTest, XmlReader) {
    const struct {
        const char* text;
        const char* compact;
    } rows[] = {
        {"abc", "(=)"},  // no element
        {"<scalar name='a b' other=1 bare>v w </scalar>", "(a b=v w )"},
        {"  <scalar>\n\t x</scalar>", "(=x)"},                     // leading blanks dropped
        {"<scalar name = \"x\">a\\=b</scalar>", "(x=a\\\\\\=b)"},  // backslashes stay
        {"<array><scalar>1</scalar><scalar>2</scalar></array>", "(=(=1)(=2))"},
        {"<hash name=h>junk<scalar name=a>1</scalar></hash>", "(h=(a=1))"},
        // The inner element lacks its end tag: it is dropped with its children. End tag
        // names are not compared, so an inner one may close the outer element.
        {"<array><scalar>1</scalar><array><scalar>2</scalar>", "(=(=1))"},
        {"<array><scalar>1</scalar><scalar>2</array>", "(=(=1)(=2))"},
        {"<array><scalar>1</scalar><array><scalar>2</scalar></array>", "(=(=1)(=(=2)))"},
        // A value holding "<" ends there and the element fails for want of its end tag.
        {"<array><scalar>1</scalar><scalar>a<b</scalar><scalar>3</scalar></array>", "(=(=1))"},
        {"<array><other>x</other><scalar>2</scalar></array>", "(=(=))"},
        {"<scalar>x<", "(=x)"},  // "<" at the very end
        {"<scalar>x</", "(=x)"},
        {"<scalar name=>x</scalar>", "(=x)"},
        {"</scalar>", "(=)"},
    };
    for (const auto& row : rows) {
        Tree t(vx_package_xml_expand(row.text));
        ASSERT_NE(t.node, nullptr) << row.text;
        EXPECT_EQ(compact(t.node), row.compact) << row.text;
    }

    // An empty scalar reads back with a value of length 0, not an absent one.
    const char* empties[] = {"<scalar></scalar>", "<scalar>  \n\t</scalar>"};
    for (const char* text : empties) {
        Tree t(vx_package_xml_expand(text));
        EXPECT_STREQ(vx_package_get_value(t.node), "") << text;
    }
    Tree named(vx_package_xml_expand("<scalar name>v</scalar>"));
    EXPECT_STREQ(vx_package_get_name(named.node), "") << "a name option without value";
}

TEST(VxPackageFunctionsTest, DeepTextIsCappedInBothReaders) {
    runOnSmallStack([&] {
        const int cap = vxlimit::PackageDepth;
        Tree compactDeep(vx_package_expand(repeat("(=", 1000000).c_str()));
        EXPECT_EQ(chainDepth(compactDeep.node), cap);

        Tree parens(vx_package_expand(repeat("(", 1000000).c_str()));
        EXPECT_EQ(vx_package_list_len(parens.node), 0);
        EXPECT_EQ(vx_package_name_len(parens.node), 999999);

        std::string text = repeat("(=", cap) + "(a)b=c)(e=\\)f)" + repeat(")", cap - 1) + "(k=v))";
        Tree after(vx_package_expand(text.c_str()));
        EXPECT_TRUE(compact(after.node) == repeat("(=", cap) + repeat(")", cap - 1) + "(k=v))");

        // Unterminated elements are dropped by their parents, so a million open arrays
        // leave the top node alone; closed ones give the capped tree.
        Tree xmlOpen(vx_package_xml_expand(repeat("<array>", 1000000).c_str()));
        EXPECT_EQ(chainDepth(xmlOpen.node), 1);
        std::string closed = repeat("<array>", 1000000) + repeat("</array>", 1000000);
        Tree xmlDeep(vx_package_xml_expand(closed.c_str()));
        EXPECT_EQ(chainDepth(xmlDeep.node), cap);

        // Beyond the cap the elements are read by the same steps: the deep part succeeds,
        // so the element after it is still read into the top node.
        std::string deepXml = repeat("<array>", cap) + "<scalar name=\"a>b\">x</scalar>" +
                              repeat("</array>", cap - 1) + "<scalar>k</scalar></array>";
        Tree xmlAfter(vx_package_xml_expand(deepXml.c_str()));
        EXPECT_EQ(vx_package_list_len(xmlAfter.node), 2);
        EXPECT_STREQ(vx_package_get_value(vx_package_list_get(xmlAfter.node, 1)), "k");
        EXPECT_EQ(chainDepth(xmlAfter.node), cap);

        // A deep part that fails hands the failure up: the top node keeps only what came
        // before it.
        std::string failing = "<array><scalar>1</scalar>" + repeat("<array>", cap + 10) + "<scalar>x<b>" +
                              repeat("</array>", cap + 10) + "<scalar>k</scalar></array>";
        Tree xmlFailing(vx_package_xml_expand(failing.c_str()));
        EXPECT_TRUE(compact(xmlFailing.node) == "(=(=1))");
    });
}

TEST(VxPackageFunctionsTest, PushedTreesDeeperThanTheStack) {
    runOnSmallStack([&] {
        const int depth = 1000000;
        Tree t(vx_package_new());
        _vx_package_pack* tip = t.node;
        for (int i = 1; i < depth; ++i) {
            _vx_package_pack* child = vx_package_new();
            ASSERT_EQ(vx_package_list_push(tip, child), 1);
            tip = child;
        }
        EXPECT_EQ(compact(t.node).size(), static_cast<size_t>(depth) * 3);
    });
}

TEST(VxPackageFunctionsTest, XmlOfDeepPushedTree) {
    runOnSmallStack([&] {
        // Pushed trees may pass the readers' depth cap; the writer walks them all the same,
        // and reading the text back keeps the capped part.
        const int depth = 5000;
        Tree t(vx_package_new());
        _vx_package_pack* tip = t.node;
        for (int i = 1; i < depth; ++i) {
            _vx_package_pack* child = vx_package_new();
            vx_package_list_push(tip, child);
            tip = child;
        }
        vx_package_set_value(tip, "v");
        std::string text = xml(t.node);
        EXPECT_TRUE(text.compare(0, 8, "<array>\n") == 0);
        // Tabs of both tags of each array level, the tags, the scalar line.
        size_t arrays = depth - 1;
        EXPECT_EQ(text.size(), arrays * (arrays - 1) + arrays * 17 + arrays + 19);
        Tree back(vx_package_xml_expand(text.c_str()));
        EXPECT_EQ(chainDepth(back.node), vxlimit::PackageDepth);
    });
}

TEST(VxPackageFunctionsTest, WritersFailPastTheOutputBudget) {
    // A scalar's compact form is its value and three bytes, its XML form its value and
    // eighteen: the whole budget still fits, one byte more gives null, never a cut text.
    const int budget = vxlimit::PackageTextBytes;
    const struct {
        const char* (*write)(const _vx_package_pack*);
        int overhead;
    } writers[] = {{vx_package_compact, 3}, {vx_package_xml_compact, 18}};
    for (const auto& w : writers) {
        Tree fits(scalar(nullptr, std::string(budget - w.overhead, 'v').c_str()));
        const char* text = w.write(fits.node);
        ASSERT_NE(text, nullptr) << w.overhead;
        EXPECT_EQ(strlen(text), static_cast<size_t>(budget));
        Tree over(scalar(nullptr, std::string(budget - w.overhead + 1, 'v').c_str()));
        EXPECT_EQ(w.write(over.node), nullptr) << w.overhead;
        // A failure leaves nothing behind for the next writer.
        Tree small(scalar("a", "1"));
        EXPECT_EQ(compact(small.node), "(a=1)");
        EXPECT_EQ(xml(small.node), "<scalar name = \"a\">1</scalar>\n");
    }

    // The XML form indents every line by its depth: 100,000 leaves under a chain of 4095
    // nodes would be 428 MB. The compact form of the same tree is its text.
    const std::string text = deepPackageText(4095, 100000);
    Tree deep(vx_package_expand(text.c_str()));
    EXPECT_LT(cpuSecondsOf([&] { EXPECT_EQ(vx_package_xml_compact(deep.node), nullptr); }), 5.0);
    EXPECT_TRUE(compact(deep.node) == text);
}

class VxPackageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vxpackage.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    void write(const std::string& path, const std::string& bytes) {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::string dir_;
};

TEST_F(VxPackageFileTest, ArchiveAndRecover) {
    Tree t(vx_package_expand("(=(a=1)(b=(=x)(=))(c\\(=d))"));
    std::string path = dir_ + "/pkg";
    ASSERT_EQ(vx_package_archive(t.node, path.c_str()), 1);
    Tree back(vx_package_recover(path.c_str()));
    EXPECT_EQ(compact(back.node), "(=(a=1)(b=(=x)(=))(c\\(=d))");

    FILE* f = fopen(path.c_str(), "r");
    char bytes[64] = {0};
    size_t n = fread(bytes, 1, sizeof bytes - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(bytes, n), "(=(a=1)(b=(=x)(=))(c\\(=d))") << "no line end";

    write(path, std::string("(a=b)\0(c=d)", 11));
    Tree cut(vx_package_recover(path.c_str()));
    EXPECT_EQ(compact(cut.node), "(a=b)");

    write(path, "");
    EXPECT_EQ(vx_package_recover(path.c_str()), nullptr);
    EXPECT_EQ(vx_package_recover((dir_ + "/missing").c_str()), nullptr);
    EXPECT_EQ(vx_package_archive(t.node, (dir_ + "/no/such/dir").c_str()), 0);
}

// Recovery reads regular files only, judged on the descriptor, and none longer than any
// writer makes: a pipe would hold the call for ever, /dev/zero would fill memory.
TEST_F(VxPackageFileTest, RecoverReadsOnlyRegularFilesWithinTheBound) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    const std::string link = dir_ + "/to_zero";
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    // Sparse: as long as the bound allows and one byte more, yet costing no disk.
    const std::string huge = dir_ + "/huge";
    write(huge, "(a=b)");
    ASSERT_EQ(truncate(huge.c_str(), vxlimit::PackageArchiveBytes + 1), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), link, dir_, huge}) {
        SCOPED_TRACE(path);
        EXPECT_LT(cpuSecondsOf([&] { EXPECT_EQ(vx_package_recover(path.c_str()), nullptr); }), 1.0);
    }

    // A real archive behind a link reads back as ever; so does one at the bound.
    const std::string real = dir_ + "/real";
    write(real, "(=(a=1)(b=2))");
    const std::string alias = dir_ + "/alias";
    ASSERT_EQ(symlink(real.c_str(), alias.c_str()), 0);
    Tree back(vx_package_recover(alias.c_str()));
    EXPECT_EQ(compact(back.node), "(=(a=1)(b=2))");
    ASSERT_EQ(truncate(real.c_str(), vxlimit::PackageArchiveBytes), 0);  // NUL bytes after the text
    Tree padded(vx_package_recover(real.c_str()));
    EXPECT_EQ(compact(padded.node), "(=(a=1)(b=2))");
}

TEST_F(VxPackageFileTest, FailedWriteIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Tree t(vx_package_expand("(=(a=1))"));
    EXPECT_EQ(vx_package_archive(t.node, "/dev/full"), 0);
    // A tree whose text passes the budget is not stored as a cut text.
    Tree big(scalar(nullptr, std::string(vxlimit::PackageTextBytes, 'v').c_str()));
    EXPECT_EQ(vx_package_archive(big.node, (dir_ + "/big").c_str()), 0);
}

}  // namespace
