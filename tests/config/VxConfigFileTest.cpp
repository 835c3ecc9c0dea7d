#include "config/VxConfigFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/VxConfigFileTesting.h"
#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

using Tokens = std::vector<std::string>;
using Options = std::vector<std::pair<std::string, std::string>>;
using Sections = std::map<std::string, Options>;

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

Tokens texts(const VxStringList& list) {
    Tokens out;
    for (int i = 0; i < list.length(); ++i)
        out.push_back(str(*list.get(i)));
    return out;
}

Options options(const VxConfig& c) {
    Options out;
    const VxStringList keys = c.optionlist();
    for (int i = 0; i < keys.length(); ++i)
        out.emplace_back(str(*keys.get(i)), str(c.option(*keys.get(i))));
    return out;
}

// Every section with its options in key order.
Sections sections(const VxConfigFile& f) {
    VxStringList names;
    f.keys(names);
    Sections out;
    for (int i = 0; i < names.length(); ++i) {
        const VxConfig* c = f.config(*names.get(i));
        EXPECT_NE(c, nullptr);
        EXPECT_EQ(str(c->name()), str(*names.get(i)));
        out[str(*names.get(i))] = options(*c);
    }
    return out;
}

Sections parsed(const std::string& text, const char* defaultName = nullptr) {
    VxConfigFile f;
    if (defaultName) f.default_section_name(defaultName);
    f.parse(vx(text));
    return sections(f);
}

// Lowered parse caps for one test, restored when it ends.
struct Caps {
    Caps(long long sections, long long stores, long long bytes, long long headerNames = -1) {
        _vx_config_file_caps(sections, stores, bytes, -1, -1, headerNames);
    }
    ~Caps() { _vx_config_file_caps(-1, -1, -1); }
};

TEST(VxConfigFileTest, Tokenizer) {
    const struct {
        const char* label;
        std::string text;
        Tokens tokens;
    } rows[] = {
        {"words and one-byte tokens",
         "a:b[c]d=e\\f}",
         {"a", ":", "b", "[", "c", "]", "d", "=", "e", "\\", "f", "}"}},
        {"blanks make no tokens", "  key \t=\tvalue", {"key", "=", "value"}},
        {"a period does not end a word", "worker.path = x", {"worker.path", "=", "x"}},
        {"line ends", "a\r\nb\n", {"a", "\r", "\n", "b", "\n"}},
        {"comment up to the line end", "a # c = d\r\nb", {"a", "\r", "\n", "b"}},
        {"quotes make three tokens", "\"a b\"", {"\"", "a b", "\""}},
        {"quote escapes", R"("a \"q\" \\ \x")", {"\"", R"(a "q" \ \x)", "\""}},
        {"empty quotes", "k=\"\"", {"k", "=", "\"", "", "\""}},
        {"unclosed quote eats its line end", "\"ab\ncd", {"\"", "ab", "\"", "cd"}},
        {"unclosed quote at the end", "\"ab", {"\"", "ab", "\""}},
        {"braces span lines", "{a\nb = c}d", {"a\nb = c", "d"}},
        {"escaped closing brace", "{a\\}b}", {"a}b"}},
        {"braces do not nest", "{a{b}c}", {"a{b", "c", "}"}},
        {"backslash before other bytes stays", "{a\\b}", {"a\\b"}},
        {"unclosed brace runs to the end", "{a\nb", {"a\nb"}},
        {"a word ends at a brace", "ab{cd}", {"ab", "cd"}},
        {"control bytes removed",
         "a\x01"
         "b\x7f = c\x1b"
         "d",
         {"ab", "=", "cd"}},
        {"UTF-8 bytes kept", "caf\xC3\xA9 = \xE2\x82\xAC", {"caf\xC3\xA9", "=", "\xE2\x82\xAC"}},
        {"trailing blanks leave one empty word", "a = b  ", {"a", "=", "b", ""}},
        {"only blanks", " \t", {""}},
        {"trailing line end leaves none", "a\n", {"a", "\n"}},
        {"empty text", "", {}},
    };
    for (const auto& row : rows) {
        VxStringList list;
        list.pushOwned(new VxString("kept"));
        VxConfigFile::tokenize(vx(row.text), list);
        Tokens want{"kept"};
        want.insert(want.end(), row.tokens.begin(), row.tokens.end());
        EXPECT_EQ(texts(list), want) << row.label;
    }
}

TEST(VxConfigFileTest, ReferenceTokensGiveTheTextBack) {
    const struct {
        std::string text;
        Tokens tokens;
    } rows[] = {
        {"$a.b", {"$", "a", ".", "b"}},
        {"${x}/bin", {"$", "{", "x", "}", "/bin"}},
        {"a  \tb\\c", {"a", "  \t", "b", "\\", "c"}},
        {"x\ny", {"x\ny"}},
        {"a\r\nb", {"a", "\r", "\nb"}},
        {"\r\r", {"\r", "\r"}},
        {"", {}},
    };
    for (const auto& row : rows) {
        VxStringList list;
        VxConfigFile::stringtokenize(vx(row.text), list);
        EXPECT_EQ(texts(list), row.tokens) << row.text;
        EXPECT_EQ(str(list.join("")), row.text);
    }
}

TEST(VxConfigFileTest, ParseEdgeCases) {
    const struct {
        const char* label;
        std::string text;
        Sections expected;
        const char* defaultName = nullptr;
    } rows[] = {
        {"inheritance and a qualified reference",
         "[a]\nx = 1\n[b] : a\ny = $a.x\n",
         {{"a", {{"x", "1"}}}, {"b", {{"x", "1"}, {"y", "1"}}}}},
        {"a range header",
         "[node[1-2]]\np = $_\n",
         {{"node1", {{"p", "node1"}}}, {"node2", {{"p", "node2"}}}}},
        {"a frame-range header and a comma header",
         "[1-2]\nk=v\n[x, y]\nl=w\n",
         {{"1", {{"k", "v"}}}, {"2", {{"k", "v"}}}, {"x", {{"l", "w"}}}, {"y", {{"l", "w"}}}}},
        {"zero padding", "[n[08-10]]", {{"n08", {}}, {"n09", {}}, {"n10", {}}}},
        {"header blanks vanish", "[ Render farm ]\nk=1", {{"Renderfarm", {{"k", "1"}}}}},
        {"before any header: the default section",
         "k = v\n[s]\nl = w",
         {{"default", {{"k", "v"}}}, {"s", {{"l", "w"}}}}},
        {"a file that starts with a header has no default section", "[s]\nk = v", {{"s", {{"k", "v"}}}}},
        {"the default section name",
         "/mnt/proj = P:/proj",
         {{"direct", {{"/mnt/proj", "P:/proj"}}}},
         "direct"},
        {"unquoted values lose their blanks", "k = hello world", {{"default", {{"k", "helloworld"}}}}},
        {"quoted values keep them", "k = \"hello world\"", {{"default", {{"k", "hello world"}}}}},
        {"braced values too", "k = {a b}", {{"default", {{"k", "a b"}}}}},
        {"= and : inside a value", "k = a=b:c", {{"default", {{"k", "a=b:c"}}}}},
        {"quoted keys keep their blanks", "\"my key\" = 1", {{"default", {{"my key", "1"}}}}},
        {"a key set twice keeps its place", "a=1\nb=2\na=3", {{"default", {{"a", "3"}, {"b", "2"}}}}},
        {"an empty value", "k =\nl = 2", {{"default", {{"k", ""}, {"l", "2"}}}}},
        {"a single word ends the parse", "a = 1\nword\nb = 2", {{"default", {{"a", "1"}}}}},
        {"words after a closing quote end the parse", "a = \"x\" y\nb = 2", {{"default", {{"a", "x"}}}}},
        {"parents belong on the header line", "[p]\nk=1\n[c]\n: p\nl=2", {{"p", {{"k", "1"}}}, {"c", {}}}},
        {"= as the last token", "a = 1\nb =", {{"default", {{"a", "1"}}}}},
        {"a key as the last token", "a = 1\nb", {{"default", {{"a", "1"}}}}},
        {"a section qualifier", "[s]\nt {.} k = v\n", {{"s", {}}, {"t", {{"k", "v"}}}}},
        {"a dotted key is an ordinary key", "[s]\nworker.path = v", {{"s", {{"worker.path", "v"}}}}},
        {"an escaped brace", "k = {a\\}b}", {{"default", {{"k", "a}b"}}}}},
        {"an empty header drops the options after it", "[]\nk = 1\n[s]\nl = 2", {{"s", {{"l", "2"}}}}},
        {"a header named twice is one section", "[a,a]\nk=1", {{"a", {{"k", "1"}}}}},
        {"a later parent overwrites",
         "[p]\nk=1\n[q]\nk=2\n[c] : p q\n",
         {{"p", {{"k", "1"}}}, {"q", {{"k", "2"}}}, {"c", {{"k", "2"}}}}},
        {"CRLF lines",
         "[a]\r\nx = 1\r\ny = \"q r\"\r\n[b] : a\r\nz = {m\r\nn}\r\n",
         {{"a", {{"x", "1"}, {"y", "q r"}}}, {"b", {{"x", "1"}, {"y", "q r"}, {"z", "m\r\nn"}}}}},
        {"a byte-order mark at the very start is passed over",
         "\xEF\xBB\xBF[direct]\r\n/mnt/proj = \"P:/proj\"\r\n",
         {{"direct", {{"/mnt/proj", "P:/proj"}}}}},
        {"one mark only", "\xEF\xBB\xBF\xEF\xBB\xBF[s]\nk = 1", {}},
        {"a mark on a later line is a word and ends the parse",
         "k = 1\n\xEF\xBB\xBF[s]\nl = 2",
         {{"default", {{"k", "1"}}}}},
        {"a mark behind a removed control byte is not at the start",
         "\x01\xEF\xBB\xBFk = 1",
         {{"default", {{"\xEF\xBB\xBFk", "1"}}}}},
        {"UTF-8 survives",
         "[caf\xC3\xA9]\np = /m\xC3\xBCnchen\n",
         {{"caf\xC3\xA9", {{"p", "/m\xC3\xBCnchen"}}}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsed(row.text, row.defaultName), row.expected) << row.label;
}

TEST(VxConfigFileTest, LowerCaseFlagAppliesToHeadersAndParents) {
    TempDir dir;
    const std::string path = dir.write("f.conf", "[Base]\nKey = 1\n[Render] : BASE\nOther = 2\n");
    VxConfigFile lower(vx(path), 1);
    EXPECT_EQ(sections(lower),
              (Sections{{"base", {{"Key", "1"}}}, {"render", {{"Key", "1"}, {"Other", "2"}}}}));
    testing::internal::CaptureStderr();
    VxConfigFile kept(vx(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: Render missing parent BASE... skipping.\n");
    EXPECT_EQ(sections(kept), (Sections{{"Base", {{"Key", "1"}}}, {"Render", {{"Other", "2"}}}}));

    VxConfigFile missing(vx(dir / "nosuch"));
    EXPECT_EQ(sections(missing), Sections{});
}

TEST(VxConfigFileTest, MissingParentIsOneWarningLine) {
    testing::internal::CaptureStderr();
    const Sections got = parsed("[c] : nosuch\nk = 1\n[d\ne] : Gone");
    const std::string err = testing::internal::GetCapturedStderr();
    // The line feed splits no name, but it would split the warning line.
    EXPECT_EQ(got, (Sections{{"c", {{"k", "1"}}}, {"de", {}}}));
    EXPECT_EQ(err,
              "WARNING: c missing parent nosuch... skipping.\n"
              "WARNING: d?e missing parent Gone... skipping.\n");
}

TEST(VxConfigFileTest, References) {
    // Section s holds these options, t holds x and y; each row expands one text in s.
    VxConfigFile f;
    f.parse(vx("[t]\nx = tx\n[s]\nx = sx\npath = /p\npath/bin = pb\nself = me\n"));
    // Set after the parse, so it stays unexpanded.
    f.config("t")->option("y", "${x}+$s.path");
    const struct {
        const char* text;
        const char* value;
    } rows[] = {
        {"$path/bin", "pb"},        // a slash does not end a name
        {"${path}/bin", "/p/bin"},  // braces do
        {"$_", "s"},
        {"${_}x", "sx"},
        {"$t.x", "tx"},
        {"${t.x}!", "tx!"},
        {"$t._", "t"},
        {"$t.y", "sx+/p"},  // unqualified inside t still read s
        {"$nosuch.key", ".key"},
        {"${nosuch.key}", ".key}"},
        {"$missing", ""},
        {"$self.path", "/p"},  // self is the section given as self
        {"$this._", "s"},
        {"a$", "a"},
        {"a${", "a"},
        {"$t.", ""},
        {"$t", ""},
        {"100$ \\$", "100\\"},
        {"a\rb$t.x\r", "a\rbtx\r"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(f._value(vx("s"), vx("s"), vx(row.text))), row.value) << row.text;
}

TEST(VxConfigFileTest, SelfIsBoundWhereTheValueIsWritten) {
    const struct {
        const char* text;
        const char* bound;
    } rows[] = {
        {"$self.path", "$a.path"}, {"${this}.x", "${a}.x"}, {"self $ self", "self $ self"},
        {"$myself", "$myself"},    {"$$self", "$$a"},       {"{self}", "{self}"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(str(VxConfigFile::_localvalue(vx("a"), vx(row.text))), row.bound) << row.text;

    // Bound before inheritance: the child reads the parent's option.
    EXPECT_EQ(
        parsed("[a]\npath = /a\nbin = \"${self.path}/bin\"\n[b] : a\npath = /b\n"),
        (Sections{{"a", {{"path", "/a"}, {"bin", "/a/bin"}}}, {"b", {{"path", "/b"}, {"bin", "/a/bin"}}}}));
}

TEST(VxConfigFileTest, ExpansionOrderIsLastCreatedFirst) {
    // b is expanded first: it reads a's value unexpanded, and the unqualified ${y} in
    // it resolves in b, which has none. (Braces in an unquoted value are read by the
    // file grammar, so ${...} is written in quotes.)
    EXPECT_EQ(parsed("[a]\nx = \"${y}!\"\ny = 1\n[b]\nz = $a.x\nw = \"${z}?\"\n"),
              (Sections{{"a", {{"x", "1!"}, {"y", "1"}}}, {"b", {{"z", "!"}, {"w", "!?"}}}}));
    // Within a section, key order: an earlier value seen expanded by a later one.
    EXPECT_EQ(parsed("[s]\na = 1\nb = \"${a}2\"\nc = \"${b}3\"\n"),
              (Sections{{"s", {{"a", "1"}, {"b", "12"}, {"c", "123"}}}}));
}

TEST(VxConfigFileTest, CyclesGiveTheEmptyText) {
    const struct {
        const char* label;
        std::string text;
        Sections expected;
    } rows[] = {
        {"a self cycle", "[a]\nx = \"<${a.x}>\"\n", {{"a", {{"x", "<>"}}}}},
        {"an unqualified self reference", "[a]\nx = \"<${x}>\"\n", {{"a", {{"x", "<>"}}}}},
        // b is expanded first and stops where it meets itself; a then reads b expanded.
        {"a two-section cycle",
         "[a]\nx = a$b.y\n[b]\ny = b$a.x\n",
         {{"a", {{"x", "aba"}}}, {"b", {{"y", "ba"}}}}},
        {"a cycle through a third section",
         "[a]\nx = a$b.x\n[b]\nx = b$c.x\n[c]\nx = c$a.x\n",
         {{"a", {{"x", "abcab"}}}, {"b", {{"x", "bcab"}}}, {"c", {{"x", "cab"}}}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsed(row.text), row.expected) << row.label;

    // Direct calls start with nothing being expanded.
    VxConfigFile f;
    f.parse(vx("[a]\nx = 1\n"));
    EXPECT_EQ(str(f._value(vx("a"), vx("a"), vx("$a.x$x"))), "11");
}

TEST(VxConfigFileTest, QualifiedReferencesNestAtMost64Deep) {
    // s_i.x = "<" and a reference to s_(i+1).x; s99.x = "end". Written from s99 down,
    // so s1 is created last, expanded first, and follows a chain of unexpanded values.
    std::string text = "[s99]\nx = end\n";
    for (int i = 98; i >= 1; --i)
        text += "[s" + std::to_string(i) + "]\nx = <$s" + std::to_string(i + 1) + ".x\n";
    VxConfigFile f;
    f.parse(vx(text));
    // 64 references are followed; the 65th (into s99 from s34, or further from s1)
    // gives nothing.
    EXPECT_EQ(str(f.config("s1")->option("x")), std::string(65, '<'));
    EXPECT_EQ(str(f.config("s34")->option("x")), std::string(65, '<'));
    EXPECT_EQ(str(f.config("s35")->option("x")), std::string(64, '<') + "end");
    EXPECT_EQ(str(f.config("s98")->option("x")), "<end");
}

// Each section doubles the one before, expanded last first, so that every reference
// walks the whole unexpanded chain: 2^40 copies at the library's own budget, 2^16 at a
// budget of a thousand references. The references the parse meets count its work:
// unbounded, or bounded for each value alone, it would meet a hundred times the budget
// and more.
TEST(VxConfigFileTest, DoublingFileStopsAtTheGlobalBudget) {
    const struct {
        int sections;
        long long references;  // the budget; -1 is the library's own
    } rows[] = {{16, 1000}, {40, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sections);
        const long long references = row.references < 0 ? vxlimit::ConfigReferences : row.references;
        std::string text = "[s0]\nx = ab\n";
        for (int i = 1; i <= row.sections; ++i)
            text += "[s" + std::to_string(i) + "]\nx = $s" + std::to_string(i - 1) + ".x$s" +
                    std::to_string(i - 1) + ".x\n";
        _vx_config_file_caps(-1, -1, -1, row.references);
        VxConfigFile f;
        const long long before = _vx_config_file_references();
        f.parse(vx(text));
        const long long met = _vx_config_file_references() - before;
        _vx_config_file_caps(-1, -1, -1);
        // The budget's references; past it, the one left in each value on the way back up
        // the chain and the two of each later value, which give nothing.
        EXPECT_LE(met, references + 3 * row.sections);
        const VxString& top = f.config(vx("s" + std::to_string(row.sections)))->option("x");
        EXPECT_GT(top.length(), 0);
        EXPECT_LE(top.length(), 2 * references);  // two bytes for each reference at most
        // The budget is shared: later sections (expanded after the top one) got nothing
        // from references, the first one keeps its own text.
        EXPECT_EQ(str(f.config("s1")->option("x")), "");
        EXPECT_EQ(str(f.config("s0")->option("x")), "ab");
    }
}

TEST(VxConfigFileTest, HeaderSectionCap) {
    {
        Caps caps(5, -1, -1);
        EXPECT_EQ(parsed("[a[1-6]]\nk=1\n[b[1-5]]\nl=2\n"), (Sections{{"b1", {{"l", "2"}}},
                                                                      {"b2", {{"l", "2"}}},
                                                                      {"b3", {{"l", "2"}}},
                                                                      {"b4", {{"l", "2"}}},
                                                                      {"b5", {{"l", "2"}}}}));
        // Names that exist already are not created again; the sixth new one is refused.
        EXPECT_EQ(parsed("[a1,a2]\nk=1\n[a1,a2,a3,a4]\nl=2\n[a5,a6]\nm=3\n"),
                  (Sections{{"a1", {{"k", "1"}, {"l", "2"}}},
                            {"a2", {{"k", "1"}, {"l", "2"}}},
                            {"a3", {{"l", "2"}}},
                            {"a4", {{"l", "2"}}}}));
        // The default section counts too: a store that cannot create it ends the parse.
        EXPECT_EQ(parsed("[a[1-5]]\n[b]\n"),
                  (Sections{{"a1", {}}, {"a2", {}}, {"a3", {}}, {"a4", {}}, {"a5", {}}}));
    }
    {
        // Names of sections that exist count too: the third header would pass four and
        // ends the parse, so the qualified assignment after it is not read.
        Caps caps(-1, -1, -1, 4);
        EXPECT_EQ(parsed("[a,b]\nk=1\n[a,b]\nl=2\n[a]\nm=3\n"),
                  (Sections{{"a", {{"k", "1"}, {"l", "2"}}}, {"b", {{"k", "1"}, {"l", "2"}}}}));
        EXPECT_EQ(parsed("[a,b]\nk=1\n[a,b,c]\na {.} m = 3\n"),
                  (Sections{{"a", {{"k", "1"}}}, {"b", {{"k", "1"}}}}));
    }
    // At the real bounds. More names than one parse may name end it.
    VxConfigFile over;
    over.parse(vx("[n[1-100001]]\nk = 1\n[m]\n"));
    EXPECT_EQ(sections(over), Sections{});
    // 100,000 sections take more than a parse may build (most of a kilobyte each): the
    // header ends the parse without creating any; 50,000 are created, and then the
    // names of the parse are spent.
    VxConfigFile big;
    big.parse(vx("[1-100000]\n[m]\n"));
    EXPECT_EQ(sections(big), Sections{});
    VxConfigFile at;
    at.parse(vx("[1-50000]\n[1-50000]\n[m]\n"));
    VxStringList names;
    at.keys(names);
    EXPECT_EQ(names.length(), 50000);
    EXPECT_EQ(at.config("m"), nullptr);
}

TEST(VxConfigFileTest, StoreCapsEndTheParseAndKeepWhatWasRead) {
    {
        Caps caps(-1, 5, -1);
        // Two sections, three assignments: the sixth store ends the parse; what was read
        // is expanded.
        EXPECT_EQ(parsed("[a,b]\nx=1\ny=$a.x\nz=3\n"),
                  (Sections{{"a", {{"x", "1"}, {"y", "1"}, {"z", "3"}}}, {"b", {{"x", "1"}, {"y", "1"}}}}));
        // Inherited options count once per section they go to.
        EXPECT_EQ(parsed("[p]\nk=1\nl=2\n[a,b] : p\nm=3\n"), (Sections{{"p", {{"k", "1"}, {"l", "2"}}},
                                                                       {"a", {{"k", "1"}, {"l", "2"}}},
                                                                       {"b", {{"k", "1"}}}}));
    }
    {
        // What a parse builds counts, sections and options by their size: a section and
        // a short option take about a kilobyte of 4 KiB.
        Caps caps(-1, -1, 4096);
        const std::string v3000(3000, 'v');
        EXPECT_EQ(parsed("k = 1\nl = " + v3000 + "\nm = 2\n"), (Sections{{"default", {{"k", "1"}}}}));
        EXPECT_EQ(parsed("k = 1\n[p,q]\nl = " + v3000 + "\n"),
                  (Sections{{"default", {{"k", "1"}}}, {"p", {}}, {"q", {}}}));
        // A header whose new sections would pass it ends the parse, creating none.
        EXPECT_EQ(parsed("[a]\nk=1\n[b[1-10]]\nl=2\n[c]\n"), (Sections{{"a", {{"k", "1"}}}}));
        // A value bound to its section's name counts with its bound length: 450
        // references to self take 2,250 bytes as written and 4,050 bound.
        std::string selves;
        for (int i = 0; i < 450; ++i)
            selves += "$self";
        EXPECT_EQ(parsed("[abcdefghi]\nk = " + selves + "\n"), (Sections{{"abcdefghi", {}}}));
    }
}

// A real file: thousands of sections with parents and references parse as they always
// did, far within the bounds.
TEST(VxConfigFileTest, ThousandsOfSectionsParseWhole) {
    std::string text = "[base]\nroot = /farm\nkind = render\n";
    for (int i = 0; i < 4000; ++i) {
        const std::string n = std::to_string(i);
        text += "[shot" + n + "] : base\npath = \"${root}/shot" + n + "\"\nframes = 1-" + n +
                "\nowner = \"user " + n + "\"\nself = $_\n";
    }
    VxConfigFile f;
    f.parse(vx(text));
    VxStringList names;
    f.keys(names);
    EXPECT_EQ(names.length(), 4001);
    for (int i : {0, 1999, 3999}) {
        const std::string n = std::to_string(i);
        const VxConfig* c = f.config(vx("shot" + n));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(options(*c), (Options{{"root", "/farm"},
                                        {"kind", "render"},
                                        {"path", "/farm/shot" + n},
                                        {"frames", "1-" + n},
                                        {"owner", "user " + n},
                                        {"self", "shot" + n}}));
    }
}

TEST(VxConfigFileTest, KeysExportAndRelease) {
    VxConfigFile f;
    f.parse(vx("[a]\nk = 1\n[b]\nl = 2\n"));
    VxStringList names;
    names.pushOwned(new VxString("kept"));
    f.keys(names);
    ASSERT_EQ(names.length(), 3);
    EXPECT_EQ(str(*names.get(0)), "kept");

    VxConfigHash copy = f.export_hash();
    EXPECT_EQ(copy.length(), 2);
    ASSERT_NE(copy.get("a"), nullptr);
    EXPECT_NE(copy.get("a"), f.config("a"));
    EXPECT_EQ(str(copy.get("a")->option("k")), "1");

    // A second parse adds; sections of the first stay.
    f.parse(vx("[a]\nm = 3\n"));
    EXPECT_EQ(options(*f.config("a")), (Options{{"k", "1"}, {"m", "3"}}));

    VxConfigFile one;
    one.parse(vx("[a]\nk = 1\nl = \"x y\"\n"));
    testing::internal::CaptureStdout();
    one.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[a]\nk = '1'\nl = 'x y'\n");

    // After release the caller owns the sections.
    VxConfig* a = f.config("a");
    VxConfig* b = f.config("b");
    f.release();
    EXPECT_EQ(f.config("b"), nullptr);
    delete a;
    delete b;
    EXPECT_EQ(f.type(), 80);
}

}  // namespace
