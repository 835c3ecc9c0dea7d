#include "config/VxPathMapText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/VxPath.h"
#include "tests/support/HostileConfigText.h"
#include "tests/support/PeakBytes.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TempDir.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// The pairs in key order ("<none>" for a key the table lacks).
Pairs pairs(const VxPathMap& m) {
    Pairs out;
    const VxStringList& keys = m.directmap_keys();
    for (int i = 0; i < keys.length(); ++i) {
        const VxString* to = m.directmap().get(*keys.get(i));
        out.emplace_back(str(*keys.get(i)), to ? str(*to) : "<none>");
    }
    return out;
}

Pairs parsed(const std::string& text) {
    VxPathMap m;
    m.parse(vx(text));
    return pairs(m);
}

TEST(VxPathMapTextTest, ReadsTheSectionDirect) {
    const struct {
        const char* label;
        std::string text;
        Pairs expected;
    } rows[] = {
        {"with a header", "[direct]\n/mnt/proj = P:/proj\n", {{"/mnt/proj", "P:/proj"}}},
        {"a bare list", "/mnt/proj = P:/proj", {{"/mnt/proj", "P:/proj"}}},
        {"other sections add nothing", "[other]\n/a = /b\n", {}},
        {"quoted paths",
         "\"/mnt/My Projects\" = \"P:/My Projects\"",
         {{"/mnt/My Projects", "P:/My Projects"}}},
        {"an unquoted to-path loses its blanks", "/a = P:/My Projects", {{"/a", "P:/MyProjects"}}},
        {"a to-path is expanded", "root = /r\n/a = \"${root}/x\"", {{"root", "/r"}, {"/a", "/r/x"}}},
        // Braces outside quotes are the file grammar's: "$root/x" names the key "root/x".
        {"unquoted braces", "root = /r\n/a = ${root}/x", {{"root", "/r"}, {"/a", ""}}},
        {"UTF-8 paths", "/m\xC3\xBCnchen = M:/m\xC3\xBCnchen", {{"/m\xC3\xBCnchen", "M:/m\xC3\xBCnchen"}}},
        {"a repeated key keeps its first place", "/a=1\n/b=2\n/a=3", {{"/a", "3"}, {"/b", "2"}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsed(row.text), row.expected) << row.label;

    VxPathMap none;
    none.parse(vx("[other]\n/a = /b\n"));
    EXPECT_TRUE(none.is_empty());
}

TEST(VxPathMapTextTest, LoadNeedsTheHeader) {
    TempDir dir;
    const VxPathMap bare(vx(dir.write("bare", "/mnt/proj = P:/proj\n")));
    EXPECT_TRUE(bare.is_empty());
    const VxString headedPath = vx(dir.write("headed", "[direct]\n/mnt/proj = P:/proj\n"));
    const VxPathMap headed(headedPath);
    EXPECT_EQ(pairs(headed), (Pairs{{"/mnt/proj", "P:/proj"}}));
    EXPECT_TRUE(VxPathMap(vx(dir / "missing")).is_empty());

    // Loading into a map adds to what it holds.
    VxPathMap m;
    m.parse(vx("/a = /b\n"));
    m.load(headedPath);
    EXPECT_EQ(pairs(m), (Pairs{{"/a", "/b"}, {"/mnt/proj", "P:/proj"}}));
}

// Reading a second text used to list its keys a second time, so translation applied the
// pair twice and the text form wrote it twice.
TEST(VxPathMapTextTest, ASecondTextListsEachKeyOnce) {
    VxPathMap m;
    m.parse(vx("/a = /a/b\n/c = /d\n"));
    m.revert(vx("/a = /a/b\n/e = /f\n"));
    EXPECT_EQ(pairs(m), (Pairs{{"/a", "/a/b"}, {"/c", "/d"}, {"/e", "/f"}}));
    EXPECT_EQ(str(VxPath(vx("/a/x")).translate(m)), "/a/b/x");
    EXPECT_EQ(str(m.convert()), "[direct]\n/a=/a/b\n/c=/d\n/e=/f\n");

    // A later value replaces the earlier one in place.
    const char more[] = "/c = /g";
    m.revert(more, static_cast<int>(sizeof more - 1));
    EXPECT_EQ(pairs(m), (Pairs{{"/a", "/a/b"}, {"/c", "/g"}, {"/e", "/f"}}));
    m.revert(nullptr, 5);
    m.revert(more, -1);
    EXPECT_EQ(m.directmap().length(), 3);
}

TEST(VxPathMapTextTest, OverlappingPairsApplyInKeyOrder) {
    VxPathMap m;
    m.parse(vx("/mnt/proj = P:/proj\n/mnt = M:\n"));
    EXPECT_EQ(str(VxPath(vx("/mnt/proj/x")).translate(m)), "P:/proj/x");
    VxPathMap reversed;
    reversed.parse(vx("/mnt = M:\n/mnt/proj = P:/proj\n"));
    EXPECT_EQ(str(VxPath(vx("/mnt/proj/x")).translate(reversed)), "M:/proj/x");
}

TEST(VxPathMapTextTest, ConvertWritesKeysWithValuesWithoutBlanks) {
    VxPathMap empty;
    EXPECT_EQ(str(empty.convert()), "[direct]\n");

    VxPathMap m;
    m.addToDirectMap("/mnt/proj", "P:/proj");
    m.addToDirectMap("/gone", "G:");
    m.addToDirectMap("/mnt", "M:");
    delete m.directmap().remove("/gone");  // listed, but without a value
    EXPECT_EQ(str(m.convert()), "[direct]\n/mnt/proj=P:/proj\n/mnt=M:\n");
}

TEST(VxPathMapTextTest, ConvertQuotesWhatWouldNotReadBack) {
    const struct {
        std::string from, to;
        std::string line;
    } rows[] = {
        {"/mnt/proj", "P:/proj", "/mnt/proj=P:/proj"},
        {"/mnt/My Projects", "P:/My Projects", "\"/mnt/My Projects\"=\"P:/My Projects\""},
        {"/a:b", "c:d=e[f]\\g}", "\"/a:b\"=c:d=e[f]\\g}"},  // a to-path keeps ":", "=", "\"...
        {"/q\"x", "say \"hi\"", "\"/q\\\"x\"=\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "D:\\", "\"C:\\\\dir\\\\\"=D:\\"},
        {"/hash#x", "/t#y", "\"/hash#x\"=\"/t#y\""},
        {"[x]", "{y}", "\"[x]\"=\"{y}\""},
        {"/tab\there", "/t\tx", "\"/tab\there\"=\"/t\tx\""},
        {"", "/empty-key", "\"\"=/empty-key"},
        {"/empty-value", "", "/empty-value="},
        {"/m\xC3\xBCnchen", "M:/m\xC3\xBCnchen", "/m\xC3\xBCnchen=M:/m\xC3\xBCnchen"},
        {"/dot.ted", "/x.y", "/dot.ted=/x.y"},
    };
    for (const auto& row : rows) {
        VxPathMap m;
        m.addToDirectMap(vx(row.from), vx(row.to));
        const VxString text = m.convert();
        EXPECT_EQ(str(text), "[direct]\n" + row.line + "\n") << row.from;
        EXPECT_EQ(parsed(str(text)), (Pairs{{row.from, row.to}})) << row.from;
    }
}

// Pairs that no form carries (the reader stops at a line end, removes control bytes,
// expands "$") are written as they always were.
TEST(VxPathMapTextTest, PairsNoFormCarriesKeepTheirBytes) {
    const struct {
        std::string from, to;
    } rows[] = {
        {"/a b", "/cost$5"}, {"/x", "two\nlines"}, {"/ctl\x01", "/y z"}, {"\"", "/quote"}, {"/q", "\""},
    };
    for (const auto& row : rows) {
        VxPathMap m;
        m.addToDirectMap(vx(row.from), vx(row.to));
        EXPECT_EQ(str(m.convert()), "[direct]\n" + row.from + "=" + row.to + "\n") << row.from;
    }
}

// A worker's reply of a few hundred bytes whose headers name a hundred thousand sections,
// once or again and again, ends within a moment and a small multiple of nothing: the
// sections count by what they take and the names by all headers together. The blocks the
// parse allocates count its work: a few for each name of one header, where sections that
// cost nothing would be made a hundred thousand at a time and the options of each stored,
// and names counted by header would be made ten times over.
TEST(VxPathMapTextTest, HostileHeadersEndQuickly) {
    const std::string tenHeaders = repeatedRangeHeaders();
    const std::string fourOptions = rangeHeaderWithOptions() + "/a=/b\n";
    for (const std::string* text : {&tenHeaders, &fourOptions}) {
        VxPathMap map;
        long long blocks = 0;
        const long long peak = peakBytesOf([&] {
            blocks =
                blocksOf([&] { VxPathMapText::revert(map, text->data(), static_cast<int>(text->size())); });
        });
        EXPECT_LT(blocks, 5 * 100000) << text->size();
        EXPECT_LT(peak, 100LL << 20) << text->size();
        EXPECT_EQ(pairs(map), Pairs{});
    }
}

}  // namespace
